/*
 * A single shared feed turns posted notifications into delivered signals. These signals are
 * emitted on the thread that owns the feed.
 */
#include "core/island/data/IslandNotificationFeed.h"

#include <QThread>

namespace norv {

IslandNotificationFeed::IslandNotificationFeed(QObject *parent)
    : QObject(parent)
{}

IslandNotificationFeed &IslandNotificationFeed::shared()
{
    static IslandNotificationFeed instance;
    return instance;
}

void IslandNotificationFeed::post(const QString &title, const QString &body)
{
    // On the owning thread, the signal fires before post returns. From other threads, a copy of
    // the title and body is queued to the owning thread's event loop.
    if (QThread::currentThread() == thread()) {
        emit delivered(title, body);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, title, body] { emit delivered(title, body); }, Qt::QueuedConnection);
}

} // namespace norv
