#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <optional>

namespace norv {

/**
 * What the cleaner last found and freed. Stored as one JSON object: dates as fractional seconds
 * since 2001-01-01 00:00:00 UTC, absent dates left out; the byte counts as integers;
 * "failureMessages" as an array of strings.
 */
struct CleanerHistoryRecord
{
    /** The most failure texts kept. */
    static constexpr int failureLimit = 20;

    std::optional<QDateTime> lastScanDate;
    std::optional<QDateTime> lastCleanDate;
    qint64 totalFreedBytes = 0;
    qint64 lastFreedBytes = 0;
    qint64 lastScanFoundBytes = 0;
    QStringList failureMessages;

    QByteArray toJson() const;
    /** Needs the three counts and "failureMessages" with the right types; the dates may be
     *  missing but, when present, must be numbers. Anything else is no record. */
    static std::optional<CleanerHistoryRecord> fromJson(const QByteArray &json);

    /** Seconds since 2001-01-01 00:00:00 UTC, and back. */
    static double referenceSeconds(const QDateTime &date);
    static QDateTime fromReferenceSeconds(double seconds);

    bool operator==(const CleanerHistoryRecord &) const = default;
};

} // namespace norv
