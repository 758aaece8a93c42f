#pragma once

#include "core/devicecontrol/InputDeviceInfo.h"
#include "core/devicecontrol/InputLockMode.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QMessageBox;
class QVBoxLayout;
class QPushButton;
class QTimer;

namespace norv {

class AppConfiguration;
class InputLockService;

/**
 * The device control screen: header, limitation note, the keyboard and touchpad cards with
 * their lock buttons, the confirmation before a lock, the list of devices a lock takes, the
 * permission banner, the failure text in red, the time left until the automatic unlock (ticking
 * every second) and the emergency hint.
 *
 * A card says "Active" only while its lock holds at least one device; a lock still waiting for
 * keys to be released says so instead. The banner shows whenever access is missing, before
 * any lock is tried. The device list comes from the service's factory on a worker thread each
 * time the screen is shown; ticking a device stores the ticked ids as the lock's choice.
 *
 * Shown, it starts the service's permission poll and refreshes the permission state; hidden,
 * it stops the poll. Locks outlive the screen.
 */
class DeviceControlView : public QWidget
{
    Q_OBJECT

public:
    /** `openSettings` is the banner's "how to grant access" action (the app passes
     *  PermissionManager::openDeviceControlSettings). */
    DeviceControlView(InputLockService &service, AppConfiguration &config, const QLocale &locale,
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
    /** The device list's check boxes, in display order (built-in first). */
    QList<QCheckBox *> deviceChecks() const;
    /** Lists the devices again (on a worker thread); devicesListed() follows. */
    void reloadDevices();
    /** Shows `devices` (any order) in the list. */
    void showDevices(const QList<InputDeviceInfo> &devices);
    /** Re-reads the time left from the service's clock (the one-second tick calls it). */
    void updateCountdown();

    /** "4:59", "1:00:00": the time left, whole seconds rounded up. */
    static QString formatRemaining(qint64 seconds);

signals:
    void devicesListed();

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
    void storeDeviceChoice();
    QString text(const char *key) const;

    InputLockService &m_service;
    AppConfiguration &m_config;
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
    QVBoxLayout *m_deviceRows = nullptr;
    QLabel *m_noDevices = nullptr;
    QList<InputDeviceInfo> m_devices;
    QList<QCheckBox *> m_deviceChecks;
};

} // namespace norv
