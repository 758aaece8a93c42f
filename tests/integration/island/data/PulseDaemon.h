/*
 * Runs a `pulseaudio` process of its own in a temporary directory, loaded from a generated
 * `default.pa`. It holds `PULSE_SERVER` at that daemon's socket from construction until
 * destruction. The backend under test, `pactl` and `parec` all inherit that variable, so they
 * reach this daemon alone. `stop()` and `start()` can be called repeatedly to simulate a server
 * restart on the same socket path. `Recorder` keeps a `parec` stream open for as long as it
 * exists.
 */
#pragma once

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace norv::test {

/**
 * A private PulseAudio daemon (run as root with -n and its own runtime dir): two null sinks
 * ("speakers", "headset") and a null source ("mic"). PULSE_SERVER points at it while it lives.
 */
class PulseDaemon
{
public:
    PulseDaemon()
    {
        // The socket lives inside the temporary directory, so every daemon instance gets its own
        // path.
        m_socket = m_dir.filePath(QStringLiteral("native"));
        QFile script(m_dir.filePath(QStringLiteral("default.pa")));
        script.open(QIODevice::WriteOnly);
        // Anonymous authentication lets any client connect over the socket. Each null sink also
        // brings a monitor source named after it, such as `speakers.monitor`, which the tests rely
        // on.
        script.write(
            "load-module module-native-protocol-unix auth-anonymous=1 socket=" + m_socket.toUtf8() +
            "\n"
            "load-module module-null-sink sink_name=speakers "
            "sink_properties=\"device.description='Built-in Speakers'\"\n"
            "load-module module-null-sink sink_name=headset "
            "sink_properties=\"device.description='USB Headset' "
            "device.form_factor=headset\"\n"
            "load-module module-null-source source_name=mic description=Microphone\n"
            "set-default-sink speakers\n"
            "set-default-source mic\n");
        script.close();
        // Set in this process so that child processes and the backend all pick it up.
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toUtf8());
        start();
    }
    ~PulseDaemon()
    {
        stop();
        qunsetenv("PULSE_SERVER");
    }

    bool start()
    {
        // `XDG_RUNTIME_DIR` and `HOME` point into the temporary directory, keeping the daemon's
        // state away from any user session. `PULSE_SERVER` is removed for the daemon's own process
        // only.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProgram(QStringLiteral("pulseaudio"));
        // `-n` skips the default script and `-F` loads ours. `--daemonize=no` keeps the daemon as
        // this child process so `QProcess` can kill it. `--exit-idle-time=-1` and
        // `--disallow-exit` stop it from quitting on its own.
        m_daemon.setArguments({QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                               QStringLiteral("--exit-idle-time=-1"),
                               QStringLiteral("--disallow-exit"), QStringLiteral("-F"),
                               m_dir.filePath(QStringLiteral("default.pa"))});
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        // The daemon's error output goes to `log` in the temporary directory.
        m_daemon.setStandardErrorFile(m_dir.filePath(QStringLiteral("log")));
        m_daemon.start();
        // Counts as up only once `pactl info` succeeds, since a started process may not yet accept
        // connections. The value is recomputed on every `start()`.
        m_up = m_daemon.waitForStarted(3000) &&
               processEventsUntil([this] { return pactl({"info"}).first == 0; });
        return m_up;
    }
    void stop()
    {
        // Does nothing when no daemon is running. Otherwise it kills the daemon and deletes the
        // socket file, so a restart binds the same path.
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.kill();
        m_daemon.waitForFinished(3000);
        QFile::remove(m_socket);
    }
    bool isUp() const { return m_up; }

    /** Runs pactl against the daemon: exit code and standard output. */
    std::pair<int, QByteArray> pactl(const QStringList &args) const
    {
        // Reaches the daemon through the inherited `PULSE_SERVER`. On a 5 s timeout it returns -1
        // with empty output, and only standard output is captured.
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(5000))
            return {-1, {}};
        return {p.exitCode(), p.readAllStandardOutput()};
    }

    /** A recorder (parec) from `source` until it is destroyed. */
    class Recorder
    {
    public:
        explicit Recorder(const QString &source)
        {
            // The raw audio is discarded, because the test only needs the stream to exist.
            m_process.setStandardOutputFile(QProcess::nullDevice());
            m_process.start(QStringLiteral("parec"),
                            {QStringLiteral("-d"), source, QStringLiteral("--raw")});
            m_process.waitForStarted(3000);
        }
        ~Recorder() { stop(); }
        void stop()
        {
            // A second call, or the destructor after `stop()`, does nothing.
            if (m_process.state() == QProcess::NotRunning)
                return;
            m_process.kill();
            m_process.waitForFinished(3000);
        }

    private:
        QProcess m_process;
    };

private:
    // The temporary directory and everything in it, including the socket and log, is removed when
    // this object is destroyed.
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_daemon;
    bool m_up = false;
};

} // namespace norv::test
