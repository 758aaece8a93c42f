#pragma once

#include "core/shortcuts/ShortcutBinding.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace norv {

class GlobalShortcutManager;

/**
 * The shortcut editor of the settings screen: one row per action with its title, its
 * combination as Linux names ("Super+Shift+M"), "Change" and "Reset". Change records the next
 * key pressed anywhere in Norv through an application-wide key filter that exists only while
 * recording (one at a time; starting another recording replaces it). A combination another
 * enabled action uses shows the conflict text and recording goes on; any other key, Escape
 * included, becomes the binding at once. Modifier keys alone are not recorded. Main thread.
 */
class ShortcutsSettingsSection : public QWidget
{
    Q_OBJECT

public:
    ShortcutsSettingsSection(GlobalShortcutManager &manager, const QLocale &locale,
                             QWidget *parent = nullptr);
    ~ShortcutsSettingsSection() override;

    /** The action being recorded, if any. */
    std::optional<ShortcutAction> recording() const { return m_recording; }
    /** Whether the key filter is installed (exactly while recording). */
    bool isMonitoring() const { return !m_keyMonitor.isNull(); }
    /** The text under the list; empty when there is none. */
    QString errorMessage() const { return m_errorMessage; }

    void startRecording(ShortcutAction action);
    void cancelRecording();

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class ShortcutKeyMonitor;
    /**
     * Handles a key press while recording; true when it was consumed. `nativeScanCode` is the
     * X key code of the press (0 when unknown): a key Qt names by a non-Latin character is
     * taken by its place on the keyboard.
     */
    bool handleKeyPress(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);
    void reload();
    void refreshStatus();

    GlobalShortcutManager &m_manager;
    QLocale m_locale;
    QList<ShortcutBinding> m_bindings;
    std::optional<ShortcutAction> m_recording;
    QPointer<QObject> m_keyMonitor;
    QString m_errorMessage;
    QList<QLabel *> m_comboLabels;
    QLabel *m_recordingLabel = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_unavailableLabel = nullptr;
};

} // namespace norv
