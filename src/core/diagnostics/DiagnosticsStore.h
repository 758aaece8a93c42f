#pragma once

#include "core/base/NorvLogCategory.h"
#include "core/diagnostics/DiagnosticsEntry.h"
#include "core/diagnostics/DiagnosticsSink.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

namespace norv {

class Clock;

/**
 * The in-app diagnostics log: a short in-memory list of entries, newest first, shown by the
 * diagnostics screen and exported with the report (DiagnosticsReport). Services report to it as
 * their DiagnosticsSink: each event becomes an entry in the interface language and a line in the
 * journal (in English, through the event's log category). Nothing is persisted.
 *
 * The list lives on the store's thread (the application's: the main thread). log() and clear() may
 * be called from any thread: they return at once and apply their change on the store's thread, in
 * the order they were called.
 */
class DiagnosticsStore : public QObject, public DiagnosticsSink
{
    Q_OBJECT
    Q_PROPERTY(QList<norv::DiagnosticsEntry> entries READ entries NOTIFY entriesChanged)

public:
    /** The most entries kept; older ones are dropped. */
    static constexpr int limit = 200;

    /** The longest text argument of an event, in UTF-16 units; longer ones are cut. */
    static constexpr qsizetype argumentLimit = 240;

    /** `interfaceLocale` gives the language of new entries, asked on the store's thread;
     *  English when unset. */
    explicit DiagnosticsStore(Clock &clock, std::function<QLocale()> interfaceLocale = {},
                              QObject *parent = nullptr);

    /** Newest first, at most `limit`. Store's thread. */
    QList<DiagnosticsEntry> entries() const { return m_entries; }

    /** Adds an entry stamped with the current time (taken now, on the calling thread). */
    void log(const QString &level, NorvLogCategory category, const QString &message);
    /** Empties the list. */
    void clear();

    /** The event as an entry (texts in the interface language) and a journal line. */
    void report(DiagnosticsLevel level, NorvLogCategory category, const QString &key,
                const QVariantList &arguments = {}) override;

signals:
    void entriesChanged();

private:
    void insert(const DiagnosticsEntry &entry);
    void removeAll();

    Clock &m_clock;
    std::function<QLocale()> m_interfaceLocale;
    QList<DiagnosticsEntry> m_entries;
};

} // namespace norv
