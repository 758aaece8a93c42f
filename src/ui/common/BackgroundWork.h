#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace norv {

/**
 * Runs `work` on Qt's thread pool and hands its result to `done` on `receiver`'s thread, unless
 * `receiver` is gone by then (a screen closed while a slow read ran): the result travels through
 * a QFutureWatcher that `receiver` owns, so nothing is delivered to a destroyed object and nothing
 * waits for the work. (QFuture::then with a context object asserts in Qt 6.4 when the context is
 * destroyed first.)
 */
template <class Work, class Done> void runInBackground(QObject *receiver, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    auto *watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace norv
