/*
 * Collects diagnostics events into an in-memory, newest-first list and into the Qt log. report()
 * bounds outside text arguments and writes an English journal line at once on the caller's thread.
 * It then queues the interface-language entry to the store's thread. log() and clear() queue their
 * change the same way. insert() and removeAll() are reached only from those queued calls, so
 * m_entries changes only on the store's thread, and each change emits entriesChanged.
 */
#include "core/diagnostics/DiagnosticsStore.h"

#include "core/base/ByteCountFormat.h"
#include "core/base/Clock.h"
#include "core/base/ExternalText.h"
#include "core/base/NorvLogger.h"
#include "core/common/L10n.h"

#include <QCoreApplication>
#include <QThread>

namespace norv {

namespace {

// Fixed English locale for the journal text, and for entries when no interface-locale function was
// given.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

/** The arguments with amounts of bytes and texts of the tables in the language of `locale`. */
QVariantList inLanguage(QVariantList arguments, const QLocale &locale)
{
    // Only the two wrapper types are converted; other arguments pass through unchanged. The list
    // is taken by value, so the caller's list keeps its wrappers for rendering in another
    // language.
    for (QVariant &argument : arguments) {
        if (argument.metaType() == QMetaType::fromType<DiagnosticsBytes>())
            argument = ByteCountFormat::string(argument.value<DiagnosticsBytes>().bytes, locale);
        else if (argument.metaType() == QMetaType::fromType<DiagnosticsText>())
            argument = L10n::tr(argument.value<DiagnosticsText>().key, locale);
    }
    return arguments;
}

} // namespace

QString toString(DiagnosticsLevel level)
{
    // The info case and any unnamed value both reach the final return of "INFO".
    switch (level) {
    case DiagnosticsLevel::warning:
        return QStringLiteral("WARNING");
    case DiagnosticsLevel::error:
        return QStringLiteral("ERROR");
    case DiagnosticsLevel::info:
        break;
    }
    return QStringLiteral("INFO");
}

DiagnosticsStore::DiagnosticsStore(Clock &clock, std::function<QLocale()> interfaceLocale,
                                   QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_interfaceLocale(std::move(interfaceLocale))
{}

void DiagnosticsStore::report(DiagnosticsLevel level, NorvLogCategory category, const QString &key,
                              const QVariantList &arguments)
{
    // Names and paths come from outside Norv: one bounded line each, whatever they hold.
    QVariantList bounded;
    bounded.reserve(arguments.size());
    for (const QVariant &argument : arguments) {
        // Wrapped bytes and table texts skip bounding: they become text later, once per language.
        if (argument.metaType() == QMetaType::fromType<DiagnosticsBytes>() ||
            argument.metaType() == QMetaType::fromType<DiagnosticsText>()) {
            bounded.append(argument);
        } else if (argument.typeId() == QMetaType::QString) {
            // Plain strings are bounded to argumentLimit (240) UTF-16 units; newlines and tabs
            // then become spaces, so the journal line and the entry stay on one line.
            QString text = ExternalText::bounded(argument.toString(), argumentLimit);
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            bounded.append(text);
        } else {
            bounded.append(argument);
        }
    }
    // The journal text is always built in English on the calling thread, whatever the interface
    // language.
    const QString journal =
        L10n::format(L10n::tr(key, kEnglish), inLanguage(bounded, kEnglish), kEnglish);
    const QLoggingCategory &logCategory = NorvLogger::log(category);
    // Each level maps to a Qt message type, with error going to critical; the "%s" format keeps
    // percent signs in the text from being read as directives.
    switch (level) {
    case DiagnosticsLevel::info:
        qCInfo(logCategory, "%s", qUtf8Printable(journal));
        break;
    case DiagnosticsLevel::warning:
        qCWarning(logCategory, "%s", qUtf8Printable(journal));
        break;
    case DiagnosticsLevel::error:
        qCCritical(logCategory, "%s", qUtf8Printable(journal));
        break;
    }
    // The time is the call's; the interface language is read on the store's thread, where the
    // configuration that knows it lives.
    DiagnosticsEntry entry{QUuid::createUuid(), m_clock.now(), toString(level), toString(category),
                           QString()};
    // The lambda holds copies of the entry, key and bounded arguments, so they outlive this call;
    // it is queued to the store's thread behind earlier queued calls.
    QMetaObject::invokeMethod(
        this,
        [this, entry, key, bounded]() mutable {
            // The locale is asked at delivery, so an entry takes the language in effect when it
            // reaches the store.
            const QLocale locale = m_interfaceLocale ? m_interfaceLocale() : kEnglish;
            entry.message =
                L10n::format(L10n::tr(key, locale), inLanguage(bounded, locale), locale);
            insert(entry);
        },
        Qt::QueuedConnection);
}

void DiagnosticsStore::log(const QString &level, NorvLogCategory category, const QString &message)
{
    const DiagnosticsEntry entry{QUuid::createUuid(), m_clock.now(), level, toString(category),
                                 message};
    QMetaObject::invokeMethod(
        this, [this, entry] { insert(entry); }, Qt::QueuedConnection);
}

void DiagnosticsStore::clear()
{
    QMetaObject::invokeMethod(
        this, [this] { removeAll(); }, Qt::QueuedConnection);
}

void DiagnosticsStore::insert(const DiagnosticsEntry &entry)
{
    // The newest entry goes first, and trimming to `limit` drops the oldest from the tail; a 201st
    // entry leaves 200.
    m_entries.prepend(entry);
    if (m_entries.size() > limit)
        m_entries.resize(limit);
    emit entriesChanged();
}

void DiagnosticsStore::removeAll()
{
    // No signal when already empty, so clearing an empty log does not refresh any view.
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    emit entriesChanged();
}

} // namespace norv
