#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace norv {

/** One entry of the nook's task list; compared field by field. */
struct IslandNookTask
{
    QUuid id;
    QString title;
    bool isDone = false;

    friend bool operator==(const IslandNookTask &, const IslandNookTask &) = default;

    /** A JSON array of {"id": hyphenated UUID, "title", "isDone"}. */
    static QByteArray encode(const QList<IslandNookTask> &tasks);
    /** None when the data is not such an array (any element of the wrong shape included). */
    static std::optional<QList<IslandNookTask>> decode(const QByteArray &data);
};

} // namespace norv
