#pragma once

#include "core/base/NorvLogCategory.h"

#include <QLoggingCategory>
#include <QString>

namespace norv {

/**
 * The application's log: one Qt logging category per NorvLogCategory, named "norv.<raw value>"
 * ("norv.cleaner"). Services keep the reference and log through it with qCDebug/qCInfo/qCWarning/
 * qCCritical; the platform layer routes the messages to the journal with the subsystem and
 * category attached. Debug output is off unless enabled by rule
 * (QT_LOGGING_RULES="norv.*.debug=true"). Any thread.
 */
class NorvLogger
{
public:
    /** The same object for the same category, for the life of the process. */
    static const QLoggingCategory &log(NorvLogCategory category);

    /** The subsystem every Norv message carries: the application id, "org.norv.app". */
    static QString subsystem() { return QStringLiteral("org.norv.app"); }

    /** Prefix of Norv's logging category names: "norv.". */
    static QString categoryPrefix() { return QStringLiteral("norv."); }
};

} // namespace norv
