#pragma once

#include <QPoint>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace norv::bench {

/** Synthetic pointer input through XTest on a connection of its own, like a real device. */
class XTestInput
{
public:
    XTestInput()
        : m_display(XOpenDisplay(nullptr))
    {}
    ~XTestInput()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    void move(QPoint p)
    {
        XTestFakeMotionEvent(m_display, -1, p.x(), p.y(), 0);
        XFlush(m_display);
    }
    void click()
    {
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XFlush(m_display);
    }

private:
    Display *m_display;
};

} // namespace norv::bench
