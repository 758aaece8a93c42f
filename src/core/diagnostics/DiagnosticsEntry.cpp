/*
 * Converts a diagnostics entry to and from a JSON object of five string fields; fromJson rejects
 * any object whose fields are not all strings, or whose id or date does not parse.
 */
#include "core/diagnostics/DiagnosticsEntry.h"

#include <QJsonValue>

namespace norv {

namespace {
const QString kId = QStringLiteral("id");
const QString kDate = QStringLiteral("date");
const QString kLevel = QStringLiteral("level");
const QString kCategory = QStringLiteral("category");
const QString kMessage = QStringLiteral("message");
} // namespace

QJsonObject DiagnosticsEntry::toJson() const
{
    // The date is written in UTC with milliseconds, the form fromJson reads back.
    return QJsonObject{
        {kId, id.toString(QUuid::WithoutBraces)},
        {kDate, date.toUTC().toString(Qt::ISODateWithMs)},
        {kLevel, level},
        {kCategory, category},
        {kMessage, message},
    };
}

std::optional<DiagnosticsEntry> DiagnosticsEntry::fromJson(const QJsonObject &object)
{
    // A missing key gives an undefined value, which is not a string, so one absent field rejects
    // the whole object.
    for (const QString &key : {kId, kDate, kLevel, kCategory, kMessage}) {
        if (!object.value(key).isString())
            return std::nullopt;
    }
    DiagnosticsEntry entry;
    entry.id = QUuid::fromString(object.value(kId).toString());
    entry.date = QDateTime::fromString(object.value(kDate).toString(), Qt::ISODateWithMs);
    // A null uuid or an invalid date means its text did not parse; no entry is returned with
    // either.
    if (entry.id.isNull() || !entry.date.isValid())
        return std::nullopt;
    entry.level = object.value(kLevel).toString();
    entry.category = object.value(kCategory).toString();
    entry.message = object.value(kMessage).toString();
    return entry;
}

} // namespace norv
