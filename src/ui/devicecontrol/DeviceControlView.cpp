/*
 * Builds the screen that locks the keyboard or trackpad through InputLockService. It shows one
 * card per mode with a status and a lock or unlock button, an auto-unlock countdown, a checklist
 * of input devices whose ticked ids are stored in AppConfiguration, a permission banner and a
 * failure line. Every service signal leads to refresh(), which rewrites the cards, banner and
 * failure line from the service state and then updates the countdown. Locking from a card first
 * asks for confirmation in a dialog; unlocking does not. Showing the screen starts permission
 * polling and lists the devices in the background, and hiding it stops polling and the timer.
 */
#include "ui/devicecontrol/DeviceControlView.h"

#include "core/base/Clock.h"
#include "core/common/L10n.h"
#include "core/devicecontrol/InputEventTap.h"
#include "core/devicecontrol/InputLockService.h"
#include "core/settings/AppConfiguration.h"
#include "ui/common/BackgroundWork.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace norv {

DeviceControlView::DeviceControlView(InputLockService &service, AppConfiguration &config,
                                     const QLocale &locale, std::function<void()> openSettings,
                                     QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_config(config)
    , m_locale(locale)
    , m_openSettingsAction(std::move(openSettings))
{
    auto *content = ScreenParts::scrollingPage(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    // The window titles the screen already; the screen starts with what it does.
    column->addWidget(ScreenParts::caption(text("device.subtitle"), content, 1.0));

    auto *note = ScreenParts::card(content);
    auto *noteLayout = new QVBoxLayout(note);
    noteLayout->addWidget(ScreenParts::caption(text("device.limitation"), note));
    column->addWidget(note);

    // makeCard fills m_keyboard and m_trackpad's status label and button, which refresh() later
    // rewrites.
    column->addWidget(makeCard(InputLockMode::keyboard, QStringLiteral("⌨"), m_keyboard));
    column->addWidget(makeCard(InputLockMode::trackpad, QStringLiteral("☝"), m_trackpad));

    // Left empty here; updateCountdown fills and shows it only while a timed lock is active.
    m_countdown = new QLabel(content);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    column->addWidget(m_countdown);

    auto *devices = ScreenParts::card(content);
    devices->setObjectName(QStringLiteral("deviceList"));
    auto *devicesLayout = new QVBoxLayout(devices);
    auto *devicesTitle = new QLabel(text("device.devices.title"), devices);
    QFont devicesFont = devicesTitle->font();
    devicesFont.setBold(true);
    devicesTitle->setFont(devicesFont);
    devicesLayout->addWidget(devicesTitle);
    devicesLayout->addWidget(ScreenParts::caption(text("device.devices.hint"), devices));
    // An empty layout between the hint and the "none" caption; showDevices fills it with one check
    // box per device.
    m_deviceRows = new QVBoxLayout;
    devicesLayout->addLayout(m_deviceRows);
    m_noDevices = ScreenParts::caption(text("device.devices.none"), devices);
    devicesLayout->addWidget(m_noDevices);
    column->addWidget(devices);

    m_banner = ScreenParts::card(content);
    m_banner->setObjectName(QStringLiteral("permissionBanner"));
    auto *bannerLayout = new QVBoxLayout(m_banner);
    m_bannerHeading = new QLabel(text("device.permission.banner"), m_banner);
    QFont semibold = m_bannerHeading->font();
    semibold.setWeight(QFont::DemiBold);
    m_bannerHeading->setFont(semibold);
    m_bannerHeading->setWordWrap(true);
    bannerLayout->addWidget(m_bannerHeading);
    m_needAccessibility =
        new QLabel(QStringLiteral("• ") + text("device.permission.needAccessibility"), m_banner);
    m_needInputMonitoring =
        new QLabel(QStringLiteral("• ") + text("device.permission.needInputMonitoring"), m_banner);
    // Wrapped, like every longer text here, so a narrow window needs no sideways scrolling.
    m_needAccessibility->setWordWrap(true);
    m_needInputMonitoring->setWordWrap(true);
    bannerLayout->addWidget(m_needAccessibility);
    bannerLayout->addWidget(m_needInputMonitoring);
    m_restartHint = ScreenParts::caption(text("device.permission.restartHint"), m_banner, 0.8);
    bannerLayout->addWidget(m_restartHint);
    auto *bannerButtons = new QHBoxLayout;
    m_openSettings = new QPushButton(text("device.permission.openSettings"), m_banner);
    m_checkAgain = new QPushButton(text("device.permission.checkAgain"), m_banner);
    bannerButtons->addWidget(m_openSettings);
    bannerButtons->addWidget(m_checkAgain);
    bannerButtons->addStretch();
    bannerLayout->addLayout(bannerButtons);
    column->addWidget(m_banner);
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        // The settings action may be an empty function, so it is called only when it is set.
        if (m_openSettingsAction)
            m_openSettingsAction();
    });
    // This only asks the service to reread; the banner changes when one of the service signals
    // connected below calls refresh.
    connect(m_checkAgain, &QPushButton::clicked, this,
            [this] { m_service.refreshPermissionState(); });

    m_failure = new QLabel(content);
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setWordWrap(true);
    // The failure text is coloured through WindowText, the role QLabel draws its text with.
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, QColor(Qt::red));
    m_failure->setPalette(red);
    column->addWidget(m_failure);

    column->addWidget(ScreenParts::caption(text("device.emergency"), content, 1.0));
    column->addStretch();

    // Drives updateCountdown once a second. Only updateCountdown starts it, and hideEvent and the
    // no-countdown case stop it.
    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &DeviceControlView::updateCountdown);

    // State, lock, device and access changes all rebuild the whole screen through refresh, so the
    // cards and the banner are always redrawn together.
    connect(&m_service, &InputLockService::stateChanged, this, &DeviceControlView::refresh);
    connect(&m_service, &InputLockService::keyboardLockedChanged, this,
            &DeviceControlView::refresh);
    connect(&m_service, &InputLockService::trackpadLockedChanged, this,
            &DeviceControlView::refresh);
    connect(&m_service, &InputLockService::grabbedDevicesChanged, this,
            &DeviceControlView::refresh);
    connect(&m_service, &InputLockService::accessChanged, this, &DeviceControlView::refresh);
    // Only the ticks follow a changed choice: the box being clicked must outlive its signal.
    connect(&m_config, &AppConfiguration::deviceLockDeviceIdsChanged, this, [this] {
        const QStringList locked = lockedDeviceIds(m_devices, m_config.deviceLockDeviceIds());
        for (QCheckBox *check : m_deviceChecks) {
            // Blocking stops setChecked from emitting toggled, which would call storeDeviceChoice
            // and write the setting again while its change is still being reported.
            const QSignalBlocker quiet(check);
            check->setChecked(locked.contains(check->objectName()));
        }
    });
    // Gives the cards and buttons their text before any service signal arrives.
    refresh();
}

QList<QCheckBox *> DeviceControlView::deviceChecks() const
{
    return m_deviceChecks;
}

void DeviceControlView::reloadDevices()
{
    std::shared_ptr<InputEventTapFactory> factory = m_service.devices();
    // Without a factory there is nothing to list, so the list is emptied and shows the "none"
    // caption.
    if (!factory) {
        showDevices({});
        return;
    }
    // Opening every device node may take a moment; the screen does not wait for it.
    runInBackground(
        this, [factory] { return factory->listDevices(); },
        [this](const QList<InputDeviceInfo> &devices) { showDevices(devices); });
}

void DeviceControlView::showDevices(const QList<InputDeviceInfo> &devices)
{
    m_devices = sortedForDisplay(devices);
    // The list is rebuilt from scratch every time; the ticks come from lockedDeviceIds applied to
    // the new list and the stored ids.
    for (QCheckBox *check : m_deviceChecks)
        delete check;
    m_deviceChecks.clear();
    const QStringList locked = lockedDeviceIds(m_devices, m_config.deviceLockDeviceIds());
    for (const InputDeviceInfo &device : m_devices) {
        QStringList parts{device.name};
        if (device.keyboard)
            parts << text("device.devices.keyboard");
        if (device.pointing)
            parts << text("device.devices.pointing");
        if (device.builtIn)
            parts << text("device.devices.builtIn");
        // QCheckBox shows its text as plain text, which device names must stay.
        auto *check = new QCheckBox(parts.join(QStringLiteral(" · ")), m_noDevices->parentWidget());
        // The object name carries the device id, which storeDeviceChoice and the setting-change
        // handler use to map a box back to its device.
        check->setObjectName(device.id);
        check->setChecked(locked.contains(device.id));
        connect(check, &QCheckBox::toggled, this, &DeviceControlView::storeDeviceChoice);
        m_deviceRows->addWidget(check);
        m_deviceChecks << check;
    }
    m_noDevices->setVisible(m_devices.isEmpty());
    // Reports that the rebuild has finished, which happens after the background listing returns.
    emit devicesListed();
}

void DeviceControlView::storeDeviceChoice()
{
    // Every toggle writes the complete set of ticked ids, in list order.
    QStringList ids;
    for (QCheckBox *check : m_deviceChecks) {
        if (check->isChecked())
            ids << check->objectName();
    }
    // Nothing ticked falls back to the built-in devices, which the list then shows ticked.
    m_config.setDeviceLockDeviceIds(ids);
}

DeviceControlView::~DeviceControlView() = default;

QString DeviceControlView::text(const char *key) const
{
    // Keys are Latin-1 and are looked up in the locale fixed at construction.
    return L10n::tr(QString::fromLatin1(key), m_locale);
}

QWidget *DeviceControlView::makeCard(InputLockMode mode, const QString &symbol, Card &card)
{
    const bool keyboard = mode == InputLockMode::keyboard;
    // Created under the view; adding it to the column layout reparents it onto the page.
    auto *frame = ScreenParts::card(this);
    frame->setObjectName(keyboard ? QStringLiteral("keyboardCard")
                                  : QStringLiteral("trackpadCard"));
    auto *row = new QHBoxLayout(frame);
    auto *icon = new QLabel(symbol, frame);
    QFont iconFont = icon->font();
    iconFont.setPointSizeF(iconFont.pointSizeF() * 2.4);
    icon->setFont(iconFont);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *title =
        new QLabel(text(keyboard ? "device.keyboard.lock" : "device.trackpad.lock"), frame);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(ScreenParts::caption(
        text(keyboard ? "device.keyboard.detail" : "device.trackpad.detail"), frame));
    card.status = new QLabel(frame);
    QFont bold = card.status->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 0.9);
    card.status->setFont(bold);
    texts->addWidget(card.status);
    row->addLayout(texts, 1);
    card.button = new QPushButton(frame);
    card.button->setDefault(false);
    row->addWidget(card.button);
    // The mode is captured by value, so each button reports its own card.
    connect(card.button, &QPushButton::clicked, this, [this, mode] { cardPressed(mode); });
    return frame;
}

QPushButton *DeviceControlView::cardButton(InputLockMode mode) const
{
    return mode == InputLockMode::keyboard ? m_keyboard.button : m_trackpad.button;
}

QLabel *DeviceControlView::cardStatus(InputLockMode mode) const
{
    return mode == InputLockMode::keyboard ? m_keyboard.status : m_trackpad.status;
}

void DeviceControlView::cardPressed(InputLockMode mode)
{
    // Pressing a locked card unlocks everything, not just that mode. An unlocked card asks for
    // confirmation first.
    const bool locked =
        mode == InputLockMode::keyboard ? m_service.keyboardLocked() : m_service.trackpadLocked();
    if (locked) {
        m_service.unlockAll();
        return;
    }
    askToConfirm(mode);
}

void DeviceControlView::askToConfirm(InputLockMode mode)
{
    // The old dialog is closed before m_confirmLock is set, so whatever its finished handler
    // clears cannot wipe out the new mode.
    if (m_confirmation)
        m_confirmation->close();
    m_confirmLock = mode;
    auto *dialog = new QMessageBox(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIcon(QMessageBox::Warning);
    const QString title =
        text(mode == InputLockMode::keyboard ? "device.keyboard.lock" : "device.trackpad.lock");
    dialog->setWindowTitle(title);
    dialog->setText(title);
    dialog->setInformativeText(text("device.lock.confirm.message"));
    QPushButton *confirm = dialog->addButton(text("action.confirm"), QMessageBox::AcceptRole);
    QPushButton *cancel = dialog->addButton(text("action.cancel"), QMessageBox::RejectRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Cancel is the default, so pressing Return does not lock the device.
    dialog->setDefaultButton(cancel);
    m_confirmation = dialog;
    // The handler takes the mode from m_confirmLock and clears the shared state only while this
    // dialog is still the current one.
    connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
        const bool confirmed = dialog->clickedButton() == confirm;
        const std::optional<InputLockMode> mode = m_confirmLock;
        if (m_confirmation == dialog) {
            m_confirmation = nullptr;
            m_confirmLock.reset();
        }
        // Any ending other than the confirm button, such as Cancel, Escape or closing the window,
        // locks nothing.
        if (!confirmed || !mode)
            return;
        if (*mode == InputLockMode::keyboard)
            m_service.setKeyboardLock(true);
        else
            m_service.setTrackpadLock(true);
    });
    // open() returns at once; the lock happens later in the finished handler.
    dialog->open();
}

QStringList DeviceControlView::bannerLines() const
{
    // Returns the banner's visible text in display order; the restart hint is included whenever
    // the banner is shown.
    if (m_banner->isHidden())
        return {};
    QStringList lines{m_bannerHeading->text()};
    if (!m_needAccessibility->isHidden())
        lines << m_needAccessibility->text();
    if (!m_needInputMonitoring->isHidden())
        lines << m_needInputMonitoring->text();
    lines << m_restartHint->text();
    return lines;
}

void DeviceControlView::refresh()
{
    const InputLockState state = m_service.state();
    for (const InputLockMode mode : {InputLockMode::keyboard, InputLockMode::trackpad}) {
        const bool keyboard = mode == InputLockMode::keyboard;
        const bool locked = keyboard ? m_service.keyboardLocked() : m_service.trackpadLocked();
        Card &card = keyboard ? m_keyboard : m_trackpad;
        // starting means this mode is locked and the service is active; inForce also needs at
        // least one grabbed device. A lock with nothing grabbed yet reads as waiting for keys.
        const bool starting = locked && state.kind == InputLockState::Kind::active;
        const bool inForce = starting && m_service.grabbedDevices() > 0;
        card.status->setText(text(inForce    ? "status.active"
                                  : starting ? "device.status.waitingForKeys"
                                             : "status.inactive"));
        card.button->setText(
            locked ? text("device.unlock")
                   : text(keyboard ? "device.keyboard.lock" : "device.trackpad.lock"));
        QPalette palette = card.button->palette();
        // Locked buttons are shown in the danger colour, unlocked ones in the palette's Highlight;
        // the text is always white.
        palette.setColor(QPalette::Button,
                         locked ? NorvTheme::danger() : palette.color(QPalette::Highlight));
        palette.setColor(QPalette::ButtonText, QColor(Qt::white));
        card.button->setPalette(palette);
    }

    // A lock that asked shows what it found missing; otherwise the last reading of the access,
    // so that the user learns about it before trying.
    bool missingAccessibility = !m_service.access().accessibility;
    bool missingInputMonitoring = !m_service.access().inputMonitoring;
    // The missing rights reported by a lock request take precedence over the last access reading,
    // and an active lock clears both.
    if (state.kind == InputLockState::Kind::permissionRequired) {
        missingAccessibility = state.missingAccessibility;
        missingInputMonitoring = state.missingInputMonitoring;
    } else if (state.kind == InputLockState::Kind::active) {
        missingAccessibility = missingInputMonitoring = false;
    }
    m_banner->setVisible(missingAccessibility || missingInputMonitoring);
    m_needAccessibility->setVisible(missingAccessibility);
    m_needInputMonitoring->setVisible(missingInputMonitoring);

    const bool failed = state.kind == InputLockState::Kind::unavailable;
    // The state's reason is a translation key, looked up in the view's locale.
    m_failure->setText(failed ? L10n::tr(state.reason, m_locale) : QString());
    m_failure->setVisible(failed);

    updateCountdown();
}

QString DeviceControlView::formatRemaining(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 secs = seconds % 60;
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(secs, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(secs, 2, 10, QLatin1Char('0'));
}

void DeviceControlView::updateCountdown()
{
    const InputLockState state = m_service.state();
    const bool counting = state.kind == InputLockState::Kind::active && state.expiresAt;
    if (!counting) {
        m_countdown->clear();
        m_countdown->hide();
        m_tick->stop();
        return;
    }
    const qint64 msecs = m_service.clock().now().msecsTo(*state.expiresAt);
    // Rounds up to whole seconds, so 1500 ms reads as 2 and 0:00 appears only once the lock has
    // expired.
    const qint64 seconds = (std::max<qint64>(msecs, 0) + 999) / 1000;
    m_countdown->setText(
        L10n::format(text("device.autoUnlock.remaining"), {formatRemaining(seconds)}, m_locale));
    m_countdown->show();
    // The timer runs only while the view is visible; showEvent calls this again to restart it
    // after hideEvent has stopped it.
    if (isVisible() && !m_tick->isActive())
        m_tick->start();
}

void DeviceControlView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Polling runs only while the screen is shown and is paired with stopPermissionPolling in
    // hideEvent.
    m_service.startPermissionPolling();
    m_service.refreshPermissionState();
    updateCountdown();
    // The device list is read again on every show, so devices connected in the meantime appear.
    reloadDevices();
}

void DeviceControlView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_service.stopPermissionPolling();
    m_tick->stop();
}

} // namespace norv
