#pragma once

#include <QString>

#include <chrono>
#include <map>

namespace norv {

/**
 * Whether Super (left or right) is held on any keyboard under the input directory, read with
 * EVIOCGKEY, so grabbed keyboards count as well as free ones. Keyboards are opened
 * O_RDONLY | O_NONBLOCK | O_CLOEXEC and never read; the directory is looked at again every
 * rescan interval, and descriptors not asked about for that long are closed first. One thread
 * at a time (the tap thread of the lock that owns it).
 */
class EvdevCommandKeyState final
{
public:
    explicit EvdevCommandKeyState(
        QString inputDir = QStringLiteral("/dev/input"),
        std::chrono::milliseconds rescanInterval = std::chrono::seconds(1));
    ~EvdevCommandKeyState();

    EvdevCommandKeyState(const EvdevCommandKeyState &) = delete;
    EvdevCommandKeyState &operator=(const EvdevCommandKeyState &) = delete;

    bool isCommandKeyDown();
    /** Keyboards open now. */
    int openKeyboards() const { return static_cast<int>(m_keyboards.size()); }

private:
    void rescan();
    void closeAll();

    QString m_inputDir;
    std::chrono::milliseconds m_rescanInterval;
    std::map<QString, int> m_keyboards;
    std::chrono::steady_clock::time_point m_lastScan;
    std::chrono::steady_clock::time_point m_lastAsked;
};

} // namespace norv
