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
 * combination as Linux names ("Super+Alt+N", or "Not set" when cleared), "Change", "Clear" and
 * "Reset", and under it why the combination does nothing when the hot-key service refused it
 * (another program holds it). Change records the next key pressed anywhere in Norv through an
 * application-wide key filter that exists only while recording (one at a time; starting another
 * recording replaces it); meanwhile all of Norv's hot keys are released, so any combination,
 * Norv's own included, reaches the recorder. A combination another enabled action uses shows the
 * conflict text naming that action, and one without Super, Alt or Ctrl is refused with a
 * message; recording goes on in both cases. Any other combination becomes the binding at once.
 * Modifier keys alone are not recorded. Hiding the section ends a recording. Main thread.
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
    void hideEvent(QHideEvent *event) override;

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
    QString stateText(ShortcutAction action) const;

    GlobalShortcutManager &m_manager;
    QLocale m_locale;
    QList<ShortcutBinding> m_bindings;
    std::optional<ShortcutAction> m_recording;
    QPointer<QObject> m_keyMonitor;
    QString m_errorMessage;
    QList<QLabel *> m_comboLabels;
    QList<QLabel *> m_statusLabels;
    QLabel *m_recordingLabel = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_unavailableLabel = nullptr;
};

} // namespace norv
