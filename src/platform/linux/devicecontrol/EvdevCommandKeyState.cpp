/*
 * Keeps one descriptor open for each node of the input directory that reports a Meta key, and
 * answers whether either Meta key is held on any of them, reading key state through keyHeld.
 * isCommandKeyDown drives everything: it rescans once the last scan is a rescan interval old. If
 * the previous question is that old, it first closes every descriptor, so the rescan reopens every
 * node. rescan keeps the descriptors of nodes still listed, opens new ones, and closes those whose
 * node has gone.
 */
#include "platform/linux/devicecontrol/EvdevCommandKeyState.h"

#include "platform/linux/devicecontrol/EvdevDeviceClass.h"

#include <QDir>
#include <QFile>

#include <libevdev/libevdev.h>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

namespace norv {

EvdevCommandKeyState::EvdevCommandKeyState(QString inputDir,
                                           std::chrono::milliseconds rescanInterval)
    : m_inputDir(std::move(inputDir))
    , m_rescanInterval(rescanInterval)
{}

EvdevCommandKeyState::~EvdevCommandKeyState()
{
    closeAll();
}

void EvdevCommandKeyState::closeAll()
{
    for (const auto &[path, fd] : m_keyboards)
        ::close(fd);
    m_keyboards.clear();
}

void EvdevCommandKeyState::rescan()
{
    m_lastScan = std::chrono::steady_clock::now();
    const QDir dir(m_inputDir);
    // QDir::System is needed because device nodes are character devices, not regular files, and
    // QDir::Files alone would not list them.
    const QStringList nodes = dir.entryList({QStringLiteral("event*")},
                                            QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::map<QString, int> keyboards;
    for (const QString &node : nodes) {
        const QString path = dir.filePath(node);
        // A node already open is moved into the new map unchanged, so it is not reopened. Whatever
        // remains in m_keyboards after the loop is a node that is no longer listed.
        if (auto it = m_keyboards.find(path); it != m_keyboards.end()) {
            keyboards.insert(*it);
            m_keyboards.erase(it);
            continue;
        }
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        libevdev *evdev = nullptr;
        bool keyboard = false;
        if (libevdev_new_from_fd(fd, &evdev) == 0) {
            // Only a node reporting KEY_LEFTMETA or KEY_RIGHTMETA is kept. A node that libevdev
            // cannot read is closed, the same as a non-keyboard.
            keyboard = libevdev_has_event_code(evdev, EV_KEY, KEY_LEFTMETA) ||
                       libevdev_has_event_code(evdev, EV_KEY, KEY_RIGHTMETA);
            libevdev_free(evdev);
        }
        if (keyboard)
            keyboards.emplace(path, fd);
        else
            ::close(fd);
    }
    // What is left was unplugged.
    closeAll();
    m_keyboards = std::move(keyboards);
}

bool EvdevCommandKeyState::isCommandKeyDown()
{
    const auto now = std::chrono::steady_clock::now();
    // Nobody asked for a while (no lock running): start again from a fresh look.
    const bool stale = now - m_lastAsked >= m_rescanInterval;
    m_lastAsked = now;
    if (stale)
        closeAll();
    if (stale || now - m_lastScan >= m_rescanInterval)
        rescan();
    for (const auto &[path, fd] : m_keyboards) {
        if (keyHeld(fd, KEY_LEFTMETA) || keyHeld(fd, KEY_RIGHTMETA))
            return true;
    }
    return false;
}

} // namespace norv
