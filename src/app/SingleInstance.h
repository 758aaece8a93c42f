#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <sys/types.h>

class QSocketNotifier;

namespace norv {

/**
 * One Norv per user and configuration directory, decided by a lock: the process that holds an
 * flock on "<dir>/org.norv.app-<hash>.lock" is the instance, and only it creates (or replaces a
 * stale) "<dir>/org.norv.app-<hash>.socket". <dir> is $XDG_RUNTIME_DIR, or "<config>/run" where
 * that is missing; either must be a directory of the user's own with no access for anyone else,
 * or it is not used at all. A later launch finds the lock taken, connects to the socket, checks
 * that the process at the other end runs as the expected user (SO_PEERCRED) and hands its
 * request over. A live instance's socket is never removed: the lock says it is alive.
 *
 * A request is one line: "open" (bring the main window forward), "open <destination>" (the same,
 * on that screen; an enumerator name of NorvDestination), "quit", or an empty line (nothing: a
 * hidden start only learns that Norv runs). Lines longer than
 * kMaxRequestSize end the connection; unknown ones are logged and ignored.
 */
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        /** This process holds the lock and listens: it is the instance. */
        primary,
        /** Another instance was asked to bring its window forward. */
        handedOver,
        /** Another process holds the lock, but its socket belongs to another user. */
        refused,
        /** Another process holds the lock and did not answer within the patience. */
        unanswered,
        /** No private folder, lock or socket could be set up: this process runs on its own. */
        unavailable,
    };

    /** The longest request line, newline included. */
    static constexpr int kMaxRequestSize = 64;

    /** Whether a peer's uid may receive the hand-over (the product accepts only its own). */
    using PeerCheck = std::function<bool(uid_t peer)>;

    /** The private folder for the current user: $XDG_RUNTIME_DIR when it is private, else
     *  "<config>/run" (created 0700). Empty, with *problem, when neither is private. */
    static QString privateFolder(QString *problem = nullptr);
    /** Whether `folder` is a real directory (no link) owned by `uid` with no group or other
     *  access; *problem says why not. */
    static bool isPrivateFolder(const QString &folder, uid_t uid, QString *problem = nullptr);

    /** `folder` is the private folder; the peer check defaults to "same uid as this process". */
    explicit SingleInstance(const QString &folder, PeerCheck peerCheck = {},
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    /**
     * Becomes the instance or hands over to the one that runs. While another process holds the
     * lock but is not listening yet (it is starting), retries for up to `patienceMs`; when it
     * exits meanwhile, takes its place.
     */
    Role claim(int patienceMs = 10000);

    /** What claim() hands over when another process is the instance: "open" unless set. A
     *  line of the protocol above, without its newline. */
    void setRequest(const QByteArray &request) { m_request = request; }

    QString lockPath() const;
    QString socketPath() const;

Q_SIGNALS:
    /** Another launch asked the running process to bring its main window forward. */
    void openRequested();
    /** The same, on `destination` (the raw name of a NorvDestination, not yet checked). */
    void openDestinationRequested(const QString &destination);
    /** Another launch ("norv --quit") asked the running process to quit. */
    void quitRequested();

private:
    enum class Forward { delivered, refused, unreachable };

    bool tryLock();
    bool listen();
    Forward forward() const;

    QString m_folder;
    QString m_baseName;
    QByteArray m_request = QByteArrayLiteral("open");
    PeerCheck m_peerCheck;
    int m_lockFd = -1;
    class Client;

    int m_listenFd = -1;
    QSocketNotifier *m_listener = nullptr;
};

} // namespace norv
