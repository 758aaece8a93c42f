#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

struct xcb_connection_t;

namespace norv {

/**
 * What the island follows on the X server, read from Qt's own xcb connection without polling:
 * the compositing manager (the owner of the _NET_WM_CM_S<screen> selection, watched through
 * XFixes selection events) and the root window's _NET_CURRENT_DESKTOP and _NET_ACTIVE_WINDOW
 * properties. Signals fire only on real changes (the desktop and active window on every change
 * of the property). Inert (no compositor reported, no signals) outside X11. Main thread.
 */
class X11IslandEnvironment : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11IslandEnvironment(QObject *parent = nullptr);
    ~X11IslandEnvironment() override;

    /** Connected to an X server through Qt. */
    bool isActive() const { return m_connection != nullptr; }
    /** A compositing manager owns the selection now. */
    bool compositorPresent() const { return m_compositor; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void compositorChanged(bool present);
    void currentDesktopChanged();
    void activeWindowChanged();

private:
    bool queryCompositor() const;

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_compositorAtom = 0;
    std::uint32_t m_currentDesktopAtom = 0;
    std::uint32_t m_activeWindowAtom = 0;
    int m_xfixesFirstEvent = -1;
    bool m_compositor = false;
};

} // namespace norv
