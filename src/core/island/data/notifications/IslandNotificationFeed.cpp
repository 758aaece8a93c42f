#include "core/island/data/notifications/IslandNotificationFeed.h"

#include "core/base/ExternalText.h"

#include <QThread>

namespace norv {

namespace {
constexpr qsizetype kMaxTitleChars = 200;
constexpr qsizetype kMaxBodyChars = 1000;
} // namespace

IslandNotificationFeed::IslandNotificationFeed(QObject *parent)
    : QObject(parent)
{}

void IslandNotificationFeed::post(const QString &rawTitle, const QString &rawBody)
{
    // Senders are other programs: their summary is plain text and their body is body markup,
    // and both may be of any length.
    const QString title = ExternalText::bounded(rawTitle, kMaxTitleChars);
    const QString body = ExternalText::notificationBody(rawBody, kMaxBodyChars);
    if (QThread::currentThread() == thread()) {
        emit delivered(title, body);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, title, body] { emit delivered(title, body); }, Qt::QueuedConnection);
}

} // namespace norv
