#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

namespace norv {

/** One line of the in-app diagnostics log. An immutable value, identified by `id`. */
struct DiagnosticsEntry
{
    QUuid id;
    /** When the entry was logged. */
    QDateTime date;
    /** Free text chosen by the caller, for example "INFO". */
    QString level;
    /** Raw value of a NorvLogCategory. */
    QString category;
    QString message;

    /**
     * JSON object with exactly the keys id, date, level, category, message. The date is ISO 8601
     * in UTC with milliseconds ("2025-01-31T09:05:00.123Z").
     */
    QJsonObject toJson() const;
    /** The entry encoded by toJson; none when a key is missing, of another type, or invalid. */
    static std::optional<DiagnosticsEntry> fromJson(const QJsonObject &object);

    friend bool operator==(const DiagnosticsEntry &, const DiagnosticsEntry &) = default;
};

} // namespace norv

Q_DECLARE_METATYPE(norv::DiagnosticsEntry)
