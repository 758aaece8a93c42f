#pragma once

#include "core/common/Clock.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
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
 * batched. The file runs in WAL mode with a busy timeout, so several processes (and several
 * stores on the same file) may read and write it at once. A store may be used from any thread.
 *
 * A file that is not a database, is damaged, holds another program's tables or cannot be read
 * is inspected without being changed and moved aside to
 * "<file>.corrupt-<UTC timestamp>" (with its -wal and -shm companions) and the store starts
 * empty on a fresh file; when even that is impossible the store keeps its values in memory for
 * the life of the process. Both cases log one error in "norv.settings"; neither throws.
 */
class PreferencesStore
{
public:
    /** Opens (creating if needed, with its folder) the store at filePath. The clock names the
     *  file moved aside when the existing one is unusable. */
    explicit PreferencesStore(const QString &filePath, const Clock &clock = Clock::system());
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    /** The process-wide store at standardFilePath(), opened on first access. */
    static PreferencesStore &standard();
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
    /** True when setters cannot succeed (an existing suite opened for reading). */
    bool isReadOnly() const;

    /** The stored value, or nullopt when the key is absent or its row cannot be decoded. */
    std::optional<PreferenceValue> object(const QString &key) const;
    bool contains(const QString &key) const { return object(key).has_value(); }

    /** The stored bool; false when absent or of another kind. */
    bool boolForKey(const QString &key) const;
    /** intValue(key), or 0 when it has none. */
    qint64 integerForKey(const QString &key) const;

    /** A stored bool. Numbers are not bools. */
    std::optional<bool> boolValue(const QString &key) const;
    /** A stored integer, or a stored double that is integral and within 64 bits. */
    std::optional<qint64> intValue(const QString &key) const;
    /** A stored double, or a stored integer that a double represents exactly. */
    std::optional<double> doubleValue(const QString &key) const;
    /** A stored string; never a number's text. */
    std::optional<QString> stringForKey(const QString &key) const;
    std::optional<QStringList> stringArrayForKey(const QString &key) const;
    std::optional<QByteArray> dataForKey(const QString &key) const;

    /** Each setter replaces any value of any kind under key. Returns false (and logs) when
     *  the write failed; the previous value then stays. */
    bool setBool(const QString &key, bool value);
    bool setInteger(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool setData(const QString &key, const QByteArray &value);
    bool setObject(const QString &key, const PreferenceValue &value);
    /** Makes key absent. Removing an absent key succeeds. */
    bool removeObjectForKey(const QString &key);

    /** Every decodable key and value. */
    QMap<QString, PreferenceValue> dictionaryRepresentation() const;

private:
    struct Database;
    enum class Access { createFile, existingReadOnly, memory };

    PreferencesStore(const QString &filePath, Access access, const Clock &clock);
    void replaceUnusableFile(const QString &problem, const Clock &clock);
    void fallBackToMemory(const QString &problem);
    bool refuseWrite(const QString &key) const;
    bool write(const QString &key, const PreferenceValue &value);

    QString m_filePath;
    bool m_readOnly = false;
    bool m_inMemory = false;
    mutable std::mutex m_mutex;
    std::unique_ptr<Database> m_db;
};

} // namespace norv
