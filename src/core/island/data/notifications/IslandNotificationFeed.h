#pragma once

#include <QObject>
#include <QString>

#include <atomic>

namespace norv {

/**
 * Where desktop notifications reach the island: Norv's own notification sender posts each
 * notification here as it sends it, and the session-bus monitor posts other applications'
 * notifications. Any thread; delivered() is always emitted on the feed's thread.
 */
class IslandNotificationFeed : public QObject
{
    Q_OBJECT

public:
    explicit IslandNotificationFeed(QObject *parent = nullptr);

    /**
     * A notification was sent with this summary (plain text) and body (freedesktop body markup).
     * Any thread. Listeners get both bounded, the body as plain text.
     */
    void post(const QString &title, const QString &body);

    /** Whether other applications' notifications reach the feed (the bus monitor runs). */
    bool otherApplicationsVisible() const { return m_otherApplicationsVisible.load(); }
    void setOtherApplicationsVisible(bool visible) { m_otherApplicationsVisible.store(visible); }

signals:
    void delivered(const QString &title, const QString &body);

private:
    std::atomic<bool> m_otherApplicationsVisible{false};
};

} // namespace norv
