/*
 * Converts a CleanerHistoryRecord to and from one compact JSON object. Dates travel as seconds
 * since the reference epoch through referenceSeconds and fromReferenceSeconds, and byte counts
 * pass through integerValue, which accepts only exact whole numbers. fromJson is strict: any
 * missing count, wrong type or non-finite date yields no record rather than a partial one.
 */
#include "core/cleaner/CleanerHistoryRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

namespace norv {

namespace {

constexpr qint64 kReferenceEpochMs = 978307200000LL; // 2001-01-01T00:00:00Z

// Returns a JSON number as a 64-bit integer, or nullopt. A value Qt holds as an integer comes back
// as LongLong through the variant with every bit kept; otherwise a double counts only when finite
// and whole, so 3.0 gives 3, while 1.5, infinity or a string give nullopt.
std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // The bound stays under 2^53, below which every whole number has an exact double, so the cast
    // loses nothing.
    if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15)
        return qint64(number);
    return std::nullopt;
}

} // namespace

double CleanerHistoryRecord::referenceSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

QDateTime CleanerHistoryRecord::fromReferenceSeconds(double seconds)
{
    // Rounds to the nearest millisecond and builds the date in UTC: 1.5 gives the reference moment
    // plus 1500 ms.
    return QDateTime::fromMSecsSinceEpoch(
        kReferenceEpochMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QByteArray CleanerHistoryRecord::toJson() const
{
    QJsonObject object;
    if (lastScanDate)
        object.insert(QStringLiteral("lastScanDate"), referenceSeconds(*lastScanDate));
    if (lastCleanDate)
        object.insert(QStringLiteral("lastCleanDate"), referenceSeconds(*lastCleanDate));
    object.insert(QStringLiteral("totalFreedBytes"), totalFreedBytes);
    object.insert(QStringLiteral("lastFreedBytes"), lastFreedBytes);
    object.insert(QStringLiteral("lastScanFoundBytes"), lastScanFoundBytes);
    object.insert(QStringLiteral("failureMessages"), QJsonArray::fromStringList(failureMessages));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<CleanerHistoryRecord> CleanerHistoryRecord::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    CleanerHistoryRecord record;
    const auto total = integerValue(object.value(QStringLiteral("totalFreedBytes")));
    const auto last = integerValue(object.value(QStringLiteral("lastFreedBytes")));
    const auto found = integerValue(object.value(QStringLiteral("lastScanFoundBytes")));
    const QJsonValue failures = object.value(QStringLiteral("failureMessages"));
    if (!total || !last || !found || !failures.isArray())
        return std::nullopt;
    record.totalFreedBytes = *total;
    record.lastFreedBytes = *last;
    record.lastScanFoundBytes = *found;
    for (const QJsonValue &message : failures.toArray()) {
        if (!message.isString())
            return std::nullopt;
        record.failureMessages.append(message.toString());
    }
    // Each date is written through a pointer into record; a missing key leaves it empty, while a
    // present value that is not a number, or is NaN or infinite, rejects the whole document.
    for (auto [key, field] : {std::pair{QStringLiteral("lastScanDate"), &record.lastScanDate},
                              std::pair{QStringLiteral("lastCleanDate"), &record.lastCleanDate}}) {
        if (!object.contains(key))
            continue;
        const QJsonValue value = object.value(key);
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return std::nullopt;
        *field = fromReferenceSeconds(value.toDouble());
    }
    return record;
}

} // namespace norv
