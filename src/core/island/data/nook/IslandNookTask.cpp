/*
 * Converts the task list to a compact JSON array of objects holding id (a uuid without braces),
 * title and isDone, and parses such data back. Decoding accepts the whole list or rejects it: any
 * malformed element makes it return none, so a caller can keep the raw bytes.
 */
#include "core/island/data/nook/IslandNookTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace norv {

QByteArray IslandNookTask::encode(const QList<IslandNookTask> &tasks)
{
    QJsonArray array;
    for (const IslandNookTask &task : tasks) {
        array.append(QJsonObject{{QStringLiteral("id"), task.id.toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("title"), task.title},
                                 {QStringLiteral("isDone"), task.isDone}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<IslandNookTask>> IslandNookTask::decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A parse error or a top level that is not an array rejects the data; an empty array decodes
    // to an empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<IslandNookTask> tasks;
    for (const QJsonValue &value : document.array()) {
        // One bad element rejects the whole list instead of being skipped.
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue title = object.value(QStringLiteral("title"));
        const QJsonValue done = object.value(QStringLiteral("isDone"));
        if (!id.isString() || !title.isString() || !done.isBool())
            return std::nullopt;
        // An id string that does not parse gives a null uuid and rejects the list.
        const QUuid uuid = QUuid::fromString(id.toString());
        if (uuid.isNull())
            return std::nullopt;
        tasks.append(IslandNookTask{uuid, title.toString(), done.toBool()});
    }
    return tasks;
}

} // namespace norv
