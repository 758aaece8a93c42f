#include "core/cleaner/CleanerHistoryStore.h"

#include "core/common/Clock.h"
#include "core/settings/PreferencesStore.h"

#include <limits>

namespace norv {

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

CleanerHistoryStore &CleanerHistoryStore::shared()
{
    static CleanerHistoryStore store(PreferencesStore::standard(), Clock::system());
    return store;
}

CleanerHistoryStore::CleanerHistoryStore(PreferencesStore &defaults, const Clock &clock,
                                         QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
{
    m_writer.setMaxThreadCount(1);
    if (const auto data = m_defaults.dataForKey(QString::fromLatin1(key))) {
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
    m_record.lastScanDate = m_clock.now();
    m_record.lastScanFoundBytes = foundBytes;
    save();
    Q_EMIT recordChanged();
}

void CleanerHistoryStore::didFinishClean(qint64 freedBytes, const QStringList &failures)
{
    m_record.lastCleanDate = m_clock.now();
    m_record.lastFreedBytes = freedBytes;
    m_record.totalFreedBytes = saturatingAdd(m_record.totalFreedBytes, freedBytes);
    m_record.failureMessages =
        failures.mid(std::max<qsizetype>(0, failures.size() - CleanerHistoryRecord::failureLimit));
    save();
    Q_EMIT recordChanged();
}

void CleanerHistoryStore::waitForSaved()
{
    m_writer.waitForDone();
}

void CleanerHistoryStore::save()
{
    const QByteArray json = m_record.toJson();
    PreferencesStore *defaults = &m_defaults;
    // One writer thread keeps the saves in order; the store outlives it (the destructor waits).
    m_writer.start([defaults, json] { defaults->setData(QString::fromLatin1(key), json); });
}

} // namespace norv
