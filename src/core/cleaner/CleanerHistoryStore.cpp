/*
 * Keeps the cleaner history in memory and mirrors each change to the preferences store. apply
 * changes the in-memory record at once and emits, then replays the same change on the writer
 * thread against whatever is stored, so concurrent processes add to one total. After a successful
 * save, a queued reload takes the stored record back on the main thread.
 */
#include "core/cleaner/CleanerHistoryStore.h"

#include "core/base/Clock.h"
#include "core/settings/PreferencesStore.h"

#include <limits>

namespace norv {

namespace {

// Adds without wrapping: on overflow the sign of b picks the bound, so max plus 1 gives max and
// min plus -1 gives min.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

CleanerHistoryStore::CleanerHistoryStore(PreferencesStore &defaults, const Clock &clock,
                                         QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
{
    m_writer.setMaxThreadCount(1);
    if (const auto data = m_defaults.dataValue(QString::fromLatin1(key))) {
        if (auto record = CleanerHistoryRecord::fromJson(*data))
            m_record = std::move(*record);
    }
}

CleanerHistoryStore::~CleanerHistoryStore()
{
    m_writer.waitForDone();
}

void CleanerHistoryStore::didFinishScan(qint64 foundBytes)
{
    const QDateTime now = m_clock.now();
    apply([now, foundBytes](CleanerHistoryRecord &record) {
        record.lastScanDate = now;
        record.lastScanFoundBytes = foundBytes;
    });
}

void CleanerHistoryStore::didFinishClean(qint64 freedBytes, const QStringList &failures)
{
    const QDateTime now = m_clock.now();
    // Keeps the last failureLimit entries: 25 failures give mid(5), the last 20; 3 failures give
    // mid(0), all of them.
    const QStringList kept =
        failures.mid(std::max<qsizetype>(0, failures.size() - CleanerHistoryRecord::failureLimit));
    apply([now, freedBytes, kept](CleanerHistoryRecord &record) {
        record.lastCleanDate = now;
        record.lastFreedBytes = freedBytes;
        record.totalFreedBytes = saturatingAdd(record.totalFreedBytes, freedBytes);
        record.failureMessages = kept;
    });
}

void CleanerHistoryStore::waitForSaved()
{
    m_writer.waitForDone();
    m_defaults.waitForPendingWrites();
    reload();
}

void CleanerHistoryStore::apply(const Change &change)
{
    change(m_record);
    Q_EMIT recordChanged();

    PreferencesStore *defaults = &m_defaults;
    // One writer thread keeps the saves in order; the store outlives it (the destructor waits).
    // The change is applied again to what is stored at that moment, under the store's lock.
    ++m_pendingSaves;
    m_writer.start([this, defaults, change] {
        const bool saved = defaults->updateData(
            QString::fromLatin1(key), [change](const std::optional<QByteArray> &stored) {
                CleanerHistoryRecord record;
                // A stored value that is missing or undecodable is replaced by a fresh record
                // holding only this change.
                if (stored) {
                    if (auto decoded = CleanerHistoryRecord::fromJson(*stored))
                        record = std::move(*decoded);
                }
                change(record);
                return record.toJson();
            });
        // Written from the worker; each save overwrites the flag, so one success after a failure
        // lets reload take the stored record again.
        m_saveFailed = !saved;
        --m_pendingSaves;
        if (saved)
            QMetaObject::invokeMethod(
                this, [this] { reload(); }, Qt::QueuedConnection);
    });
}

void CleanerHistoryStore::reload()
{
    // While saves are pending, the store still lacks changes the record already shows, and after a
    // failure it may never get them, so replacing the record would roll it back.
    if (m_saveFailed || m_pendingSaves > 0)
        return;
    const auto data = m_defaults.dataValue(QString::fromLatin1(key));
    auto stored = data ? CleanerHistoryRecord::fromJson(*data) : std::nullopt;
    if (!stored || *stored == m_record)
        return;
    m_record = std::move(*stored);
    Q_EMIT recordChanged();
}

} // namespace norv
