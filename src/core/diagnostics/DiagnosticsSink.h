#pragma once

#include "core/base/NorvLogCategory.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace norv {

/** How much an event of the diagnostics log matters. */
enum class DiagnosticsLevel { info, warning, error };

/** "INFO", "WARNING" or "ERROR", as the log and the report show it. */
QString toString(DiagnosticsLevel level);

/** An amount of bytes among an event's arguments, written with the byte format of the language
 *  each text is in. */
struct DiagnosticsBytes
{
    qint64 bytes = 0;
};

/** `bytes` as an event argument. */
inline QVariant diagnosticsBytes(qint64 bytes)
{
    return QVariant::fromValue(DiagnosticsBytes{bytes});
}

/** A text of the string tables among an event's arguments (a module's or an action's name),
 *  looked up in the language of each text. */
struct DiagnosticsText
{
    QString key;
};

/** The text of `key` as an event argument. */
inline QVariant diagnosticsText(const QString &key)
{
    return QVariant::fromValue(DiagnosticsText{key});
}

/**
 * Where services report their notable events, warnings and errors: scan and clean results,
 * locks, the island starting and stopping, failures. Services get one through their constructor
 * (the app hands them the diagnostics store); a service given none reports nothing.
 *
 * `key` names the event's text in the string tables; `arguments` fill its placeholders
 * (L10n::format); an amount of bytes goes in as diagnosticsBytes(), a text of the tables as
 * diagnosticsText(). A text argument that comes from outside Norv (a path, a process name) is
 * bounded plain text by the time it is shown: pass it as it is. Any thread.
 */
class DiagnosticsSink
{
public:
    virtual ~DiagnosticsSink() = default;

    virtual void report(DiagnosticsLevel level, NorvLogCategory category, const QString &key,
                        const QVariantList &arguments = {}) = 0;
};

} // namespace norv

Q_DECLARE_METATYPE(norv::DiagnosticsBytes)
Q_DECLARE_METATYPE(norv::DiagnosticsText)
