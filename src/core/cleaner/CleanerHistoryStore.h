#pragma once

#include "core/cleaner/CleanerHistoryRecord.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>

namespace norv {

class Clock;
class PreferencesStore;

/**
 * Remembers across launches what the cleaner last found and freed, as one JSON document stored
 * as data under "cleaner.history". Loaded at construction: a missing, foreign or damaged value
 * counts as no history and stays untouched until the next save. Lives on the main thread; saves
 * are written in order on a worker, so the caller never waits on the disk.
 *
 * A save is a read-modify-write of the stored document in one transaction, so cleans that end
 * at the same time in several processes all add to the total. The record shows the change at
 * once and, when the save has landed, what the store then holds (other processes' cleans
 * included).
 */
class CleanerHistoryStore : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *key = "cleaner.history";

    CleanerHistoryStore(PreferencesStore &defaults, const Clock &clock, QObject *parent = nullptr);
    ~CleanerHistoryStore() override;

    const CleanerHistoryRecord &record() const { return m_record; }

    /** A scan ended having found `foundBytes`: stamps the scan date and saves. */
    void didFinishScan(qint64 foundBytes);
    /** A clean ended: stamps the date, sets the last and adds to the total freed (saturating at
     *  the 64-bit maximum instead of wrapping), keeps the last 20 failures, saves. */
    void didFinishClean(qint64 freedBytes, const QStringList &failures);

    /** Waits until every save so far is written (also behind another process's lock of the
     *  store), then takes the stored record. For tests and the terminal command. */
    void waitForSaved();

Q_SIGNALS:
    void recordChanged();

private:
    using Change = std::function<void(CleanerHistoryRecord &)>;

    void apply(const Change &change);
    void reload();

    PreferencesStore &m_defaults;
    const Clock &m_clock;
    CleanerHistoryRecord m_record;
    QThreadPool m_writer;
    // Set when the latest save failed (a read-only store): the record then keeps what it shows.
    std::atomic_bool m_saveFailed{false};
    // Saves not yet written: until they are, the store holds less than the record shows.
    std::atomic_int m_pendingSaves{0};
};

} // namespace norv
