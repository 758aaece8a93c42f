/*
 * Builds a frameless, always-on-top tool window that names the locked device, counts down to the
 * automatic unlock and shows how to unlock. Everything goes through refresh(): the service's
 * stateChanged and grabbedDevicesChanged signals and the one-second timer all call it. It hides
 * the window and stops the timer unless the lock is active and holds at least one device. The
 * timer runs only while the lock has an expiry time, and the window is sized and placed only at
 * the moment it becomes visible.
 */
#include "ui/devicecontrol/InputLockOverlay.h"

#include "core/base/Clock.h"
#include "core/common/L10n.h"
#include "core/devicecontrol/InputLockService.h"
#include "ui/devicecontrol/DeviceControlView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace norv {

InputLockOverlay::InputLockOverlay(InputLockService &service, const QLocale &locale,
                                   QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus)
    , m_service(service)
    , m_locale(locale)
{
    setObjectName(QStringLiteral("inputLockOverlay"));
    // Together with WindowDoesNotAcceptFocus, showing the overlay does not take the focus from
    // whatever window is active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x1C, 0x1C, 0x1E));
    dark.setColor(QPalette::WindowText, QColor(Qt::white));
    setPalette(dark);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 12, 18, 12);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_countdown = new QLabel(this);
    QFont large = m_countdown->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    m_countdown->setFont(large);
    m_hint = new QLabel(text("device.overlay.hint"), this);
    for (QLabel *label : {m_title, m_countdown, m_hint}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }

    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &InputLockOverlay::refresh);
    connect(&m_service, &InputLockService::stateChanged, this, &InputLockOverlay::refresh);
    connect(&m_service, &InputLockService::grabbedDevicesChanged, this, &InputLockOverlay::refresh);
    // The first refresh shows the overlay at once if a lock is already in force when it is built;
    // otherwise it stays hidden.
    refresh();
}

InputLockOverlay::~InputLockOverlay() = default;

QString InputLockOverlay::text(const char *key) const
{
    return L10n::tr(QString::fromLatin1(key), m_locale);
}

void InputLockOverlay::refresh()
{
    const InputLockState state = m_service.state();
    // An active lock that has grabbed no device counts as not in force, so the overlay hides.
    const bool inForce =
        state.kind == InputLockState::Kind::active && m_service.grabbedDevices() > 0;
    if (!inForce) {
        m_tick->stop();
        hide();
        return;
    }
    m_title->setText(text(state.mode == InputLockMode::keyboard ? "device.overlay.keyboard"
                                                                : "device.overlay.trackpad"));
    if (state.expiresAt) {
        const qint64 msecs = m_service.clock().now().msecsTo(*state.expiresAt);
        m_countdown->setText(
            DeviceControlView::formatRemaining((std::max<qint64>(msecs, 0) + 999) / 1000));
        m_countdown->show();
        // Starting only when idle matters because start() restarts a running timer, and every
        // stateChanged would otherwise shift the tick.
        if (!m_tick->isActive())
            m_tick->start();
    } else {
        m_countdown->hide();
        m_tick->stop();
    }
    // Size and position are set only when the window first appears, so a new title while it is
    // visible neither resizes nor moves it.
    if (!isVisible()) {
        adjustSize();
        place();
        show();
    }
}

void InputLockOverlay::place()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Centres the window horizontally and puts it 48 px below the top of the available area; this
    // uses the width from adjustSize().
    move(area.center().x() - width() / 2, area.top() + 48);
}

} // namespace norv
