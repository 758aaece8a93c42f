/*
 * Carries SIGTERM and SIGINT from the signal handler to the main thread through a socket pair. The
 * handler writes the signal number as one byte into g_signalFds[0], and a QSocketNotifier on
 * g_signalFds[1] reads it and emits terminationRequested. The descriptors are file-level globals,
 * so only one bridge may exist at a time.
 */
#include "app/UnixSignalBridge.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace norv {

namespace {
int g_signalFds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // Only write() is called here because it may run inside a signal handler; both handled signal
    // numbers fit in one byte.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t written = ::write(g_signalFds[0], &byte, 1);
}
} // namespace

UnixSignalBridge::UnixSignalBridge(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(g_signalFds[1], &byte, 1) == 1)
            Q_EMIT terminationRequested(byte);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

UnixSignalBridge::~UnixSignalBridge()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    // Each descriptor is reset to -1, so a later bridge starts again from closed sockets.
    for (int &fd : g_signalFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace norv
