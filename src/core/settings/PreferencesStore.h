#pragma once

#include "core/base/Clock.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

namespace norv {

/** One stored value with its kind: bool, 64-bit integer, double, string, string list or bytes. */
using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList, QByteArray>;

/**
 * Per-user key-value store of settings and small records, kept in an SQLite file with one row
 * per key and the value's kind beside it, so every kind reads back exactly as written and an
 * absent key stays distinguishable from a stored false, 0 or empty string.
 *
 * Every setter is its own transaction and is visible to the next read; nothing is cached or
 * batched. The file runs in WAL mode, so several processes (and several stores on the same
 * file) may read and write it at once. A write that finds the file locked by another writer
 * does not wait: it joins a queue that a background thread writes, in order, as soon as the
 * lock is free; reads see queued values at once. A store may be used from any thread. A new
 * file is created with mode 0600.
 *
 * Only a file that SQLite says is not a database, or that fails its integrity check, counts as
 * damaged: it is moved aside to "<file>.corrupt-<UTC timestamp>" (with its -wal and -shm
 * companions) and the store starts empty on a fresh file. A file that can be read but not
 * written opens read-only; one that cannot be read, is not a file or holds another program's
 * tables is left where it is and the store keeps its values in memory for the life of the
 * process. saveProblem() says which; each case logs one error in "norv.settings"; none throws.
 */
class PreferencesStore
{
public:
    /** Why changes cannot be saved to the file. */
    enum class SaveProblem {
        none,
        /** The file is read but cannot be written (another owner, a read-only folder). */
        readOnlyFile,
        /** The file cannot be read; it is left untouched and values live in memory. */
        unreadableFile,
        /** Something that is not a regular file stands in its place. */
        notAFile,
        /** The file is another program's database. */
        foreignDatabase,
        /** The folder cannot hold the file (a file in its place, no space, no access). */
        unusableLocation,
    };

    /** Computes a new value of a data key from its current one (nullopt when absent or not
     *  data). Called under the write lock, possibly more than once and on another thread. */
    using DataUpdate = std::function<QByteArray(const std::optional<QByteArray> &current)>;

    /** Opens (creating if needed, with its folder) the store at filePath. The clock names the
     *  file moved aside when the existing one is unusable. */
    explicit PreferencesStore(const QString &filePath, const Clock &clock = Clock::system());
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    /** norvConfigDir()/preferences.sqlite3. */
    static QString standardFilePath();
    /** norvConfigDir()/suites/<name>.sqlite3; empty when name is not a plain file name
     *  (empty, ".", "..", or containing "/" or a NUL). */
    static QString suiteFilePath(const QString &name);

    /** Opens the named suite if its file exists and is a readable store; nullptr otherwise.
     *  Never creates, moves or repairs a file (closing may fold a leftover WAL into it, as any
     *  SQLite reader that closes last does). The store refuses writes: its setters fail. */
    static std::unique_ptr<PreferencesStore> openSuite(const QString &name);
    /** Like openSuite for an explicit path. */
    static std::unique_ptr<PreferencesStore> openExisting(const QString &filePath);
    /** A store that lives only in memory, for tests and as the fallback of last resort. */
    static std::unique_ptr<PreferencesStore> inMemory();

    /** The file this store was opened on; empty for inMemory(). */
    QString filePath() const;
    /** True for inMemory() and for a file store that had to fall back to memory. */
    bool isInMemory() const;
    /** True when setters cannot succeed (an existing suite, or a file this user may not
     *  write). */
    bool isReadOnly() const;
    /** Why the standard store cannot save, with the system's explanation; none for a suite
     *  opened for reading and for inMemory(). */
    SaveProblem saveProblem() const;
    QString saveProblemDetail() const;

    /** The stored value, or nullopt when the key is absent or its row cannot be decoded. */
    std::optional<PreferenceValue> object(const QString &key) const;
    bool contains(const QString &key) const { return object(key).has_value(); }

    /** A stored bool. Numbers are not bools. */
    std::optional<bool> boolValue(const QString &key) const;
    /** A stored integer, or a stored double that is integral and within 64 bits. */
    std::optional<qint64> intValue(const QString &key) const;
    /** A stored double, or a stored integer that a double represents exactly. */
    std::optional<double> doubleValue(const QString &key) const;
    /** A stored string; never a number's text. */
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QByteArray> dataValue(const QString &key) const;

    /** Each setter replaces any value of any kind under key. Returns true when the value is
     *  written or queued behind another process's lock; false (and logs) when the write
     *  failed, and the previous value then stays. */
    bool setBool(const QString &key, bool value);
    bool setInteger(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool setData(const QString &key, const QByteArray &value);
    bool setObject(const QString &key, const PreferenceValue &value);
    /** Makes key absent. Removing an absent key succeeds. */
    bool remove(const QString &key);
    /** Replaces the data under key by update(current) in one transaction, so concurrent
     *  updates from several processes all take effect. Queued like a setter when locked. */
    bool updateData(const QString &key, DataUpdate update);

    /** Writes waiting for another process's lock. */
    qsizetype pendingWriteCount() const;
    /** Blocks until every queued write is in the file. For tests and the terminal commands. */
    void waitForPendingWrites();

    /** Every decodable key and value. */
    QMap<QString, PreferenceValue> allValues() const;

private:
    struct Database;
    /** One queued write: set (value), remove (neither) or update. */
    struct Change
    {
        QString key;
        std::optional<PreferenceValue> value;
        DataUpdate update;
    };
    enum class Access { createFile, existingReadOnly, memory, writer };

    PreferencesStore(const QString &filePath, Access access, const Clock &clock);
    void openForWriting(const Clock &clock);
    bool openReadOnlyFallback(const QString &why);
    void replaceUnusableFile(const QString &problem, const Clock &clock);
    void fallBackToMemory(SaveProblem problem, const QString &detail);
    bool refuseWrite(const QString &key) const;
    bool submit(Change change);
    void writeQueued();

    QString m_filePath;
    bool m_readOnly = false;
    bool m_inMemory = false;
    SaveProblem m_problem = SaveProblem::none;
    QString m_problemDetail;
    // m_mutex guards the connection; m_queueMutex the queue. Taken in that order.
    mutable std::mutex m_mutex;
    std::unique_ptr<Database> m_db;
    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<Change> m_queue;
    bool m_stopping = false;
    std::thread m_writer;
};

} // namespace norv
