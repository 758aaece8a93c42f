#pragma once

#include "core/devicecontrol/InputLockMode.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;

namespace norv {

class InputLockService;

/**
 * The device control screen: header, limitation note, the keyboard and touchpad cards with
 * their lock buttons, the confirmation before a lock, the permission banner, the failure text in
 * red, the time left until the automatic unlock (ticking every second) and the emergency hint.
 * Shown, it starts the service's permission poll and refreshes the permission state; hidden,
 * it stops the poll. Locks outlive the screen.
 */
class DeviceControlView : public QWidget
{
    Q_OBJECT

public:
    /** `openSettings` is the banner's "how to grant access" action (the app passes
     *  PermissionManager::openDeviceControlSettings). */
    DeviceControlView(InputLockService &service, const QLocale &locale,
                      std::function<void()> openSettings, QWidget *parent = nullptr);
    ~DeviceControlView() override;

    /** The card of `mode`: its button (for tests and keyboard navigation). */
    QPushButton *cardButton(InputLockMode mode) const;
    QLabel *cardStatus(InputLockMode mode) const;
    /** The confirmation waiting for an answer; nullptr when none. */
    QMessageBox *confirmationDialog() const { return m_confirmation; }
    std::optional<InputLockMode> pendingConfirmation() const { return m_confirmLock; }
    QWidget *permissionBanner() const { return m_banner; }
    /** The banner's lines: the heading, the missing permissions and the hint. */
    QStringList bannerLines() const;
    QPushButton *openSettingsButton() const { return m_openSettings; }
    QPushButton *checkAgainButton() const { return m_checkAgain; }
    QLabel *failureLabel() const { return m_failure; }
    QLabel *countdownLabel() const { return m_countdown; }
    /** Re-reads the time left from the service's clock (the one-second tick calls it). */
    void updateCountdown();

    /** "4:59", "1:00:00": the time left, whole seconds rounded up. */
    static QString formatRemaining(qint64 seconds);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Card
    {
        QLabel *status = nullptr;
        QPushButton *button = nullptr;
    };
    QWidget *makeCard(InputLockMode mode, const QString &symbol, Card &card);
    void cardPressed(InputLockMode mode);
    void askToConfirm(InputLockMode mode);
    void refresh();
    QString text(const char *key) const;

    InputLockService &m_service;
    QLocale m_locale;
    std::function<void()> m_openSettingsAction;
    std::optional<InputLockMode> m_confirmLock;
    QMessageBox *m_confirmation = nullptr;
    Card m_keyboard;
    Card m_trackpad;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerHeading = nullptr;
    QLabel *m_needAccessibility = nullptr;
    QLabel *m_needInputMonitoring = nullptr;
    QLabel *m_restartHint = nullptr;
    QPushButton *m_openSettings = nullptr;
    QPushButton *m_checkAgain = nullptr;
    QLabel *m_failure = nullptr;
    QLabel *m_countdown = nullptr;
    QTimer *m_tick = nullptr;
};

} // namespace norv
