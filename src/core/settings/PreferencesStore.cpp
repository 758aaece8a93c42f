/*
 * Stores typed preferences in one SQLite table, preferences(key, kind, value), where the kind text
 * says how the value column decodes back into a PreferenceValue. Construction inspects any
 * existing file read-only before opening it read-write. A damaged file is moved aside and
 * replaced; otherwise the store falls back to reading the file, or to an in-memory database, and
 * records a SaveProblem. A write is first tried on the caller's thread without waiting for locks.
 * When the file is busy, or earlier changes are already queued, the change joins a queue that a
 * lazily started thread commits in batches over its own connection. Reads replay queued changes
 * over the stored value, so callers see their writes at once. m_mutex guards the main connection
 * and m_queueMutex the queue; every path that takes both takes m_mutex first.
 */
#include "core/settings/PreferencesStore.h"

#include "core/base/NorvPaths.h"
#include "core/settings/SettingsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <QDeadlineTimer>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace norv {

namespace {

// Reads wait this long for a lock (rare in WAL mode); writes never wait on the caller's thread.
constexpr int kBusyTimeoutMs = 5000;
// The background writer retries a locked file in steps of this length.
constexpr int kWriterBusyTimeoutMs = 1000;
// At exit, queued writes wait this long for another process's lock before they are given up.
constexpr int kShutdownPatienceMs = 10000;
// 2^63 as a double: the smallest positive value beyond qint64, so it serves as an exclusive upper
// bound, while -2^63 is representable and is the lowest valid qint64.
constexpr double kTwoPow63 = 9223372036854775808.0;

// Stored in the "kind" column. A row whose kind is none of these reads as absent.
constexpr std::string_view kKindBool = "bool";
constexpr std::string_view kKindInt = "int";
constexpr std::string_view kKindDouble = "double";
constexpr std::string_view kKindString = "string";
constexpr std::string_view kKindStringList = "stringList";
constexpr std::string_view kKindData = "data";

template <class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};

// Whole doubles inside the qint64 range convert: 3.0 gives 3, while 3.5, 1e19 and the infinities
// give none.
std::optional<qint64> exactInteger(double value)
{
    // The range test also rejects NaN.
    if (!(value >= -kTwoPow63 && value < kTwoPow63) || std::trunc(value) != value)
        return std::nullopt;
    // The checks above keep this cast inside the range where it is defined.
    return static_cast<qint64>(value);
}

// Integers whose double form does not convert back exactly give none: 2^53 + 1 rounds to 2^53 and
// is rejected, while 2^53 itself passes.
std::optional<double> exactDouble(qint64 value)
{
    const double converted = static_cast<double>(value);
    // Values near the top of the range round up to 2^63, which does not convert back.
    if (converted >= kTwoPow63 || static_cast<qint64>(converted) != value)
        return std::nullopt;
    return converted;
}

// Encodes with Qt's file name encoding, so std::filesystem sees the same bytes that QFile and the
// POSIX calls here use.
std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// With the error_code overload, a path whose status cannot be read counts as absent instead of
// throwing.
bool pathExists(const QString &path)
{
    std::error_code error;
    // symlink_status, so a dangling link still counts as something in the way.
    return std::filesystem::exists(std::filesystem::symlink_status(nativePath(path), error));
}

// Accepts only a JSON array whose elements are all strings: ["a","b"] gives two entries, while
// ["a",1], an object or malformed text give none.
std::optional<QStringList> decodeStringList(const char *text, int size)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text, size), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList list;
    const QJsonArray array = document.array();
    list.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

// Each kind requires one storage class. Any mismatch, an unknown kind or a NULL kind yields none,
// which callers treat exactly like an absent key.
std::optional<PreferenceValue> decodeValue(sqlite3_stmt *statement, int kindColumn, int valueColumn)
{
    const auto *kindText =
        reinterpret_cast<const char *>(sqlite3_column_text(statement, kindColumn));
    if (kindText == nullptr)
        return std::nullopt;
    const std::string_view kind(kindText,
                                static_cast<size_t>(sqlite3_column_bytes(statement, kindColumn)));
    // The storage class is read before any accessor, which could convert it.
    const int type = sqlite3_column_type(statement, valueColumn);

    if (kind == kKindBool) {
        if (type != SQLITE_INTEGER)
            return std::nullopt;
        const sqlite3_int64 raw = sqlite3_column_int64(statement, valueColumn);
        // A bool stored as 2 or -1 reads as absent rather than as true.
        if (raw != 0 && raw != 1)
            return std::nullopt;
        return PreferenceValue(raw == 1);
    }
    if (kind == kKindInt) {
        if (type != SQLITE_INTEGER)
            return std::nullopt;
        return PreferenceValue(static_cast<qint64>(sqlite3_column_int64(statement, valueColumn)));
    }
    if (kind == kKindDouble) {
        if (type == SQLITE_FLOAT)
            return PreferenceValue(sqlite3_column_double(statement, valueColumn));
        // Eight-byte blobs are the NaN form that bindValue writes; the bytes are copied back
        // unchanged.
        if (type == SQLITE_BLOB && sqlite3_column_bytes(statement, valueColumn) == 8) {
            double value = 0;
            std::memcpy(&value, sqlite3_column_blob(statement, valueColumn), sizeof value);
            return PreferenceValue(value);
        }
        return std::nullopt;
    }
    if (kind == kKindString || kind == kKindStringList) {
        if (type != SQLITE_TEXT)
            return std::nullopt;
        const auto *text =
            reinterpret_cast<const char *>(sqlite3_column_text(statement, valueColumn));
        const int size = sqlite3_column_bytes(statement, valueColumn);
        if (kind == kKindString)
            return PreferenceValue(QString::fromUtf8(text, size));
        // An unparsable list reads as absent, not as an empty list.
        if (auto list = decodeStringList(text, size))
            return PreferenceValue(std::move(*list));
        return std::nullopt;
    }
    if (kind == kKindData) {
        if (type != SQLITE_BLOB)
            return std::nullopt;
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, valueColumn));
        return PreferenceValue(QByteArray(bytes, sqlite3_column_bytes(statement, valueColumn)));
    }
    return std::nullopt;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because callers pass temporaries
// such as key.toUtf8() that die after the call.
void bindText(sqlite3_stmt *statement, int index, std::string_view text)
{
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

void bindText(sqlite3_stmt *statement, int index, const QByteArray &utf8)
{
    sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

// Binds the kind into parameter 2 and the value into parameter 3 of the upsert.
void bindValue(sqlite3_stmt *statement, const PreferenceValue &value)
{
    std::visit(
        Overloaded{
            [&](bool v) {
                bindText(statement, 2, kKindBool);
                // Written as 0 or 1, the only integers decodeValue accepts for a bool.
                sqlite3_bind_int64(statement, 3, v ? 1 : 0);
            },
            [&](qint64 v) {
                bindText(statement, 2, kKindInt);
                sqlite3_bind_int64(statement, 3, v);
            },
            [&](double v) {
                bindText(statement, 2, kKindDouble);
                // SQLite turns a bound NaN into NULL, so NaN keeps its exact bits as a blob.
                if (std::isnan(v))
                    sqlite3_bind_blob(statement, 3, &v, sizeof v, SQLITE_TRANSIENT);
                else
                    sqlite3_bind_double(statement, 3, v);
            },
            [&](const QString &v) {
                bindText(statement, 2, kKindString);
                bindText(statement, 3, v.toUtf8());
            },
            [&](const QStringList &v) {
                bindText(statement, 2, kKindStringList);
                // Compact JSON text, which decodeStringList parses back, so strings containing
                // commas or any other character survive the round trip.
                bindText(
                    statement, 3,
                    QJsonDocument(QJsonArray::fromStringList(v)).toJson(QJsonDocument::Compact));
            },
            [&](const QByteArray &v) {
                bindText(statement, 2, kKindData);
                // A zero-length blob bound from a pointer may become NULL; zeroblob stays a blob.
                if (v.isEmpty())
                    sqlite3_bind_zeroblob(statement, 3, 0);
                else
                    sqlite3_bind_blob(statement, 3, v.constData(), static_cast<int>(v.size()),
                                      SQLITE_TRANSIENT);
            },
        },
        value);
}

// Result of a failed open: the SQLite result code, possibly extended, and the message shown in
// logs and problem details.
struct OpenFailure
{
    int code = SQLITE_OK;
    QString message;
};

// Outcome of inspectExisting. "undecided" means the read-only look could not judge the contents,
// so only a read-write open can.
enum class Verdict { usable, damaged, unreadable, notAFile, foreign, undecided };

// Extended codes keep their primary code in the low byte, so SQLITE_BUSY_SNAPSHOT, for example,
// still counts as busy.
bool isBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// Creates the file empty with mode 0600 before SQLite opens it, which would use 0644; SQLite
// gives its -wal and -shm companions the mode of the main file.
void createPrivateFile(const QString &path)
{
    // O_EXCL leaves an existing file untouched and O_NOFOLLOW refuses a link. If the call fails,
    // nothing is created and the later SQLite open meets whatever is already there.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
}

// Why this user cannot write the file (or its folder, which must take the WAL files).
QString writeProblem(const QString &path, const QString &fallback)
{
    // access checks the real user. A writable file in a read-only folder reports the folder,
    // because SQLite must create the -wal and -shm files there.
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    // Neither check failed, so the SQLite message passed in is the best reason available.
    return fallback;
}

struct Inspection
{
    Verdict verdict = Verdict::usable;
    QString reason;
};

// Returns the first column of the first row as text and leaves the last result in *rc: SQLITE_ROW
// when a row came back, otherwise an error, or SQLITE_DONE with an empty string.
QString firstRow(sqlite3 *db, const char *sql, int *rc)
{
    sqlite3_stmt *statement = nullptr;
    QString value;
    *rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (*rc == SQLITE_OK) {
        *rc = sqlite3_step(statement);
        if (*rc == SQLITE_ROW)
            value = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return value;
}

// Looks at an existing file without changing it: a read-write connection that fails would
// still delete or checkpoint a WAL on close, and set up its own schema in a foreign database.
Inspection inspectExisting(const QString &path)
{
    {
        // Opening a FIFO would block; a directory or dangling link in the file's place is as
        // unusable as a damaged file.
        if (!QFileInfo(path).isFile())
            return {Verdict::notAFile, QStringLiteral("not a regular file")};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {Verdict::unreadable, file.errorString()};
        // A zero-length file is what createPrivateFile leaves behind, and SQLite treats it as a
        // new, empty database.
        if (file.size() == 0)
            return {Verdict::usable, {}};
        // The 16-byte header every SQLite database file starts with; a file without it cannot be
        // opened as one.
        static const QByteArray magic("SQLite format 3\0", 16);
        if (file.read(magic.size()) != magic)
            return {Verdict::damaged, QStringLiteral("not a database")};
    }

    sqlite3 *db = nullptr;
    // Read-only, so this look can neither roll back a journal, checkpoint a WAL nor create a
    // schema.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Classifies an SQLite failure and closes the connection; only corruption and not-a-database
    // results condemn the file.
    auto verdictFor = [&](int code) {
        const bool bad = (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
        // Anything else (busy, a hot journal a reader may not roll back, an unwritable
        // folder) says nothing about the contents; the read-write open decides.
        Inspection inspection{bad ? Verdict::damaged : Verdict::undecided,
                              QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
        sqlite3_close_v2(db);
        return inspection;
    };
    if (rc != SQLITE_OK)
        return verdictFor(rc);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // quick_check(1) stops at the first problem and answers with the single row "ok" when it finds
    // none.
    const QString check = firstRow(db, "PRAGMA quick_check(1)", &rc);
    if (rc != SQLITE_ROW)
        return verdictFor(rc);
    if (check != QLatin1String("ok")) {
        sqlite3_close_v2(db);
        return {Verdict::damaged, QStringLiteral("integrity check failed: ") + check};
    }

    // One statement, so both counts come from one snapshot: read in two, another launch creating
    // the table between them made a store being created look like someone else's database.
    const QString counts = firstRow(db,
                                    "SELECT (SELECT count(*) FROM pragma_table_info('preferences')"
                                    " WHERE name IN ('key', 'kind', 'value')) || ',' ||"
                                    " (SELECT count(*) FROM sqlite_schema)",
                                    &rc);
    if (rc != SQLITE_ROW)
        return verdictFor(rc);
    sqlite3_close_v2(db);
    // Examples: "3,4" has the table with all three columns and is usable; "0,0" is an empty
    // database and is usable; "0,2" holds other objects and is foreign.
    const QString columns = counts.section(QLatin1Char(','), 0, 0);
    const QString objects = counts.section(QLatin1Char(','), 1, 1);
    if (columns == QLatin1String("3") || objects == QLatin1String("0"))
        return {Verdict::usable, {}};
    return {Verdict::foreign, QStringLiteral("holds no Norv preferences table")};
}

// Whether a failed read-write open means the file itself is bad rather than its surroundings
// being unusable (locked, read-only folder, full disk), in which case the file is left alone.
bool fileIsUnusable(const QString &path, const OpenFailure &failure)
{
    // Masked to the primary code, so extended results such as SQLITE_IOERR_READ match their
    // family.
    switch (failure.code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_AUTH:
        // These codes can come from the surroundings as well as from the file, so the file is
        // condemned only when a fresh read-only inspection calls it damaged.
        return pathExists(path) && inspectExisting(path).verdict == Verdict::damaged;
    default:
        return false;
    }
}

// Renames the file and its -wal and -shm companions to "<file>.corrupt-<stamp>[-n]", never
// over an earlier copy. Returns the new name of the main file, or an empty string with *error.
QString moveAside(const QString &path, const Clock &clock, QString *error)
{
    // The UTC stamp comes from the injected clock and keeps only whole seconds, so two moves
    // within one second are kept apart by the -n suffix below.
    const QString base = path + QStringLiteral(".corrupt-") +
                         clock.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const std::array<QString, 3> suffixes{QString(), QStringLiteral("-wal"),
                                          QStringLiteral("-shm")};
    auto taken = [&](const QString &candidate) {
        for (const QString &suffix : suffixes) {
            if (pathExists(candidate + suffix))
                return true;
        }
        return false;
    };
    QString aside = base;
    // Tries base, then base-2, base-3 and so on, until no candidate exists with any of the three
    // suffixes.
    for (int n = 2; taken(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);

    // The main file goes first: if a companion then stays behind, no fresh file is created
    // next to it (a stale WAL would be replayed into the new database).
    for (const QString &suffix : suffixes) {
        // Missing companions are skipped, but the main file is always renamed, and a failure there
        // ends the move before any companion is touched.
        if (!suffix.isEmpty() && !pathExists(path + suffix))
            continue;
        std::error_code code;
        std::filesystem::rename(nativePath(path + suffix), nativePath(aside + suffix), code);
        if (code) {
            *error = QStringLiteral("cannot rename %1: %2")
                         .arg(path + suffix, QString::fromStdString(code.message()));
            return {};
        }
    }
    return aside;
}

} // namespace

// Owns one connection and its four prepared statements. Copying is deleted because the destructor
// finalizes and closes them.
struct PreferencesStore::Database
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *selectOne = nullptr;
    sqlite3_stmt *selectAll = nullptr;
    sqlite3_stmt *upsert = nullptr;
    sqlite3_stmt *deleteOne = nullptr;

    Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database()
    {
        // Finalizing a null statement is a no-op, so a connection whose opening stopped partway is
        // torn down the same way as a complete one.
        for (sqlite3_stmt *statement : {selectOne, selectAll, upsert, deleteOne})
            sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }

    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(db)); }

    int exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    /** Applies one change; SQLITE_DONE on success. An update needs a transaction around it. */
    int apply(const Change &change);
    /** The same in its own transaction (an update) or statement (a set or removal). */
    int applyAlone(const Change &change);

    static std::unique_ptr<Database> open(const QString &path, Access access, OpenFailure *failure);
    static std::unique_ptr<Database> open(const QByteArray &name, int flags, Access access,
                                          OpenFailure *failure);
};

std::unique_ptr<PreferencesStore::Database>
PreferencesStore::Database::open(const QString &path, Access access, OpenFailure *failure)
{
    // Each store serialises its own use of the connection.
    switch (access) {
    case Access::createFile:
        return open(QFile::encodeName(path),
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, access,
                    failure);
    // Each failed attempt overwrites *failure, so when all three fail the message describes the
    // immutable attempt.
    case Access::existingReadOnly:
        // Read-write without create, so that closing the last connection cleans up the -wal
        // and -shm files that reading a WAL database sets up; the store itself refuses writes.
        // A file or folder this process may not write is still read.
        if (auto database = open(QFile::encodeName(path),
                                 SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE, access, failure))
            return database;
        if (auto database = open(QFile::encodeName(path),
                                 SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READONLY, access, failure))
            return database;
        // A WAL database in a folder this user may not write has no shared-memory file to
        // read through: read the main file alone, as SQLite allows for a file nobody changes.
        return open("file:" + QUrl::toPercentEncoding(path, "/") + "?immutable=1",
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, access, failure);
    // No create flag: the writer thread reopens a file that this store has already set up.
    case Access::writer:
        return open(QFile::encodeName(path), SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE, access,
                    failure);
    case Access::memory:
        break;
    }
    return open(QByteArrayLiteral(":memory:"),
                SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                    SQLITE_OPEN_MEMORY,
                access, failure);
}

namespace {

// Switching a new file to WAL and creating its table take an exclusive lock. When another
// process is doing the same at that moment (two launches creating the store together), SQLite
// may answer SQLITE_BUSY at once instead of waiting in the busy handler, since waiting there
// could deadlock; such a statement is tried again until the busy timeout has passed.
int execWhenFree(sqlite3 *db, const char *sql)
{
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    for (;;) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        const int primary = rc & 0xff;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || deadline.hasExpired())
            return rc;
        sqlite3_sleep(5);
    }
}

} // namespace

std::unique_ptr<PreferencesStore::Database> PreferencesStore::Database::open(const QByteArray &name,
                                                                             int flags,
                                                                             Access access,
                                                                             OpenFailure *failure)
{
    auto database = std::make_unique<Database>();
    auto fail = [&](int code, const QString &message) -> std::unique_ptr<Database> {
        failure->code = code;
        failure->message = message;
        return nullptr;
    };
    auto failWithDb = [&](int code) { return fail(code, database->lastError()); };

    int rc = sqlite3_open_v2(name.constData(), &database->db, flags, nullptr);
    // SQLite may hand back a connection even when opening fails; its message is then more specific
    // than the generic text for the code.
    if (rc != SQLITE_OK)
        return database->db ? failWithDb(rc) : fail(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    // The writer thread retries its whole batch on a busy result, so each attempt waits about a
    // second before the loop rechecks the shutdown deadline.
    sqlite3_busy_timeout(database->db,
                         access == Access::writer ? kWriterBusyTimeoutMs : kBusyTimeoutMs);

    if (access == Access::createFile) {
        // WAL lets another process read while this one writes; NORMAL sync in WAL mode can
        // lose the last commits on power loss but never corrupts, and spares one fsync per set.
        for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
            rc = execWhenFree(database->db, pragma);
            if (rc != SQLITE_OK)
                return failWithDb(rc);
        }
    } else if (access == Access::writer) {
        // The file and its table exist already; this needs no lock.
        rc = sqlite3_exec(database->db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return failWithDb(rc);
    }
    // Only these two accesses create the table. The others depend on it existing, and the
    // statements below fail to prepare without it.
    if (access == Access::createFile || access == Access::memory) {
        rc = execWhenFree(database->db, "CREATE TABLE IF NOT EXISTS preferences ("
                                        " key TEXT PRIMARY KEY NOT NULL,"
                                        " kind TEXT NOT NULL,"
                                        " value) WITHOUT ROWID");
        if (rc != SQLITE_OK)
            return failWithDb(rc);
    }

    // Prepared once and reused; every caller binds, steps and then resets them.
    const std::pair<sqlite3_stmt **, const char *> statements[] = {
        {&database->selectOne, "SELECT kind, value FROM preferences WHERE key = ?1"},
        {&database->selectAll, "SELECT key, kind, value FROM preferences ORDER BY key"},
        {&database->upsert,
         "INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)"},
        {&database->deleteOne, "DELETE FROM preferences WHERE key = ?1"},
    };
    for (const auto &[statement, sql] : statements) {
        rc = sqlite3_prepare_v3(database->db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement,
                                nullptr);
        if (rc != SQLITE_OK)
            return failWithDb(rc);
    }

    // SQLite quietly opens a write-protected file read-only even when read-write was asked for.
    // This turns that into an explicit failure, which openForWriting can fall back from.
    if ((access == Access::createFile || access == Access::writer) &&
        sqlite3_db_readonly(database->db, "main") == 1)
        return fail(SQLITE_READONLY, QStringLiteral("the file is read-only"));
    return database;
}

PreferencesStore::PreferencesStore(const QString &filePath, const Clock &clock)
    : PreferencesStore(filePath, Access::createFile, clock)
{}

// Removes the key when the change has neither a value nor an update. Otherwise the value is either
// given or computed by the update from the stored data, and is then upserted.
int PreferencesStore::Database::apply(const Change &change)
{
    if (!change.value && !change.update) {
        bindText(deleteOne, 1, change.key.toUtf8());
        const int rc = sqlite3_step(deleteOne);
        sqlite3_reset(deleteOne);
        return rc;
    }
    PreferenceValue value;
    if (change.update) {
        bindText(selectOne, 1, change.key.toUtf8());
        int rc = sqlite3_step(selectOne);
        std::optional<QByteArray> current;
        // A stored value of another kind, or one that fails to decode, reaches the update as no
        // data, just like an absent key.
        if (rc == SQLITE_ROW) {
            if (auto stored = decodeValue(selectOne, 0, 1)) {
                if (QByteArray *data = std::get_if<QByteArray>(&*stored))
                    current = std::move(*data);
            }
            // A found row counts as a successful read; any result other than SQLITE_DONE aborts
            // the change.
            rc = SQLITE_DONE;
        }
        sqlite3_reset(selectOne);
        if (rc != SQLITE_DONE)
            return rc;
        // Whatever the update returns replaces the stored value.
        value = change.update(current);
    } else {
        value = *change.value;
    }
    bindText(upsert, 1, change.key.toUtf8());
    bindValue(upsert, value);
    const int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    return rc;
}

int PreferencesStore::Database::applyAlone(const Change &change)
{
    if (!change.update)
        return apply(change);
    // IMMEDIATE takes the write lock before the read, so no other writer slips in between.
    int rc = exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return rc;
    rc = apply(change);
    if (rc == SQLITE_DONE) {
        rc = exec("COMMIT");
        if (rc == SQLITE_OK)
            return SQLITE_DONE;
    }
    // Reached after a failed change or a failed COMMIT; the rollback leaves the key as it was.
    exec("ROLLBACK");
    return rc;
}

// For memory access the path is dropped, so filePath() reports an empty string.
PreferencesStore::PreferencesStore(const QString &filePath, Access access, const Clock &clock)
    : m_filePath(access == Access::memory ? QString() : filePath)
    , m_readOnly(access == Access::existingReadOnly)
    , m_inMemory(access == Access::memory)
{
    OpenFailure failure;
    switch (access) {
    case Access::memory:
        m_db = Database::open(QString(), access, &failure);
        return;
    case Access::existingReadOnly: {
        // A missing file leaves m_db null without logging, which openExisting turns into a null
        // store.
        if (!QFileInfo(filePath).isFile())
            return;
        const Inspection inspection = inspectExisting(filePath);
        // Damaged, unreadable, foreign or non-file paths are never opened here; the log then gives
        // the inspection's reason instead of an open failure.
        const bool readable =
            inspection.verdict == Verdict::usable || inspection.verdict == Verdict::undecided;
        if (readable)
            m_db = Database::open(filePath, access, &failure);
        if (!m_db)
            qCCritical(settingsLog, "Cannot read preferences %s: %s", qUtf8Printable(filePath),
                       qUtf8Printable(readable ? failure.message : inspection.reason));
        return;
    }
    case Access::createFile:
    case Access::writer:
        break;
    }
    openForWriting(clock);
}

void PreferencesStore::openForWriting(const Clock &clock)
{
    // The result of mkpath is not checked; a folder that cannot be made shows up as the open below
    // failing.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // An existing file is judged before any read-write open touches it. Only a damaged file is
    // replaced; the other bad verdicts leave it alone and use memory.
    if (pathExists(m_filePath)) {
        const Inspection inspection = inspectExisting(m_filePath);
        switch (inspection.verdict) {
        case Verdict::damaged:
            replaceUnusableFile(inspection.reason, clock);
            return;
        case Verdict::unreadable:
            fallBackToMemory(SaveProblem::unreadableFile, inspection.reason);
            return;
        case Verdict::notAFile:
            fallBackToMemory(SaveProblem::notAFile, inspection.reason);
            return;
        case Verdict::foreign:
            fallBackToMemory(SaveProblem::foreignDatabase, inspection.reason);
            return;
        case Verdict::usable:
        case Verdict::undecided:
            break;
        }
    } else {
        createPrivateFile(m_filePath);
    }
    OpenFailure failure;
    m_db = Database::open(m_filePath, Access::createFile, &failure);
    if (m_db)
        return;
    // A read-write failure that proves the file itself bad is handled like a damaged inspection.
    if (fileIsUnusable(m_filePath, failure)) {
        replaceUnusableFile(failure.message, clock);
        return;
    }
    // Otherwise the surroundings are at fault: reading the file still beats starting from nothing,
    // and memory is the last resort.
    if (pathExists(m_filePath) && openReadOnlyFallback(failure.message))
        return;
    fallBackToMemory(SaveProblem::unusableLocation, failure.message);
}

bool PreferencesStore::openReadOnlyFallback(const QString &why)
{
    OpenFailure failure;
    m_db = Database::open(m_filePath, Access::existingReadOnly, &failure);
    if (!m_db)
        return false;
    // With m_readOnly set, refuseWrite makes each later set, removal or update return false.
    m_readOnly = true;
    m_problem = SaveProblem::readOnlyFile;
    m_problemDetail = writeProblem(m_filePath, why);
    qCCritical(settingsLog,
               "Preferences store %s cannot be written (%s); settings are read from it, but "
               "changes are kept in memory only",
               qUtf8Printable(m_filePath), qUtf8Printable(m_problemDetail));
    return true;
}

// Moves the file and its companions aside, then creates a private empty file and opens it. If
// either step fails, the store falls back to memory with both reasons in the detail.
void PreferencesStore::replaceUnusableFile(const QString &problem, const Clock &clock)
{
    QString moveError;
    const QString aside = moveAside(m_filePath, clock, &moveError);
    if (aside.isEmpty()) {
        fallBackToMemory(SaveProblem::unusableLocation,
                         QStringLiteral("%1; %2").arg(problem, moveError));
        return;
    }
    createPrivateFile(m_filePath);
    OpenFailure fresh;
    m_db = Database::open(m_filePath, Access::createFile, &fresh);
    if (!m_db) {
        fallBackToMemory(SaveProblem::unusableLocation,
                         QStringLiteral("%1; moved it aside to %2, but a new file failed too: %3")
                             .arg(problem, aside, fresh.message));
        return;
    }
    qCCritical(settingsLog,
               "Preferences store %s could not be read (%s); moved it aside to %s and started "
               "with empty preferences",
               qUtf8Printable(m_filePath), qUtf8Printable(problem), qUtf8Printable(aside));
}

// The file is not touched. The in-memory database starts empty and its open is not checked;
// without it, every read gives none and every write returns false.
void PreferencesStore::fallBackToMemory(SaveProblem problem, const QString &detail)
{
    OpenFailure failure;
    m_db = Database::open(QString(), Access::memory, &failure);
    m_inMemory = true;
    m_problem = problem;
    m_problemDetail = detail;
    qCCritical(settingsLog,
               "Preferences store %s cannot be used (%s); it is left as it is and settings are "
               "kept in memory until exit",
               qUtf8Printable(m_filePath), qUtf8Printable(detail));
}

// Wakes the writer with m_stopping set. It keeps trying queued changes for up to
// kShutdownPatienceMs before dropping them, and the join waits for that, so destruction can block
// while another process holds the file.
PreferencesStore::~PreferencesStore()
{
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

QString PreferencesStore::standardFilePath()
{
    return paths::norvConfigDir() + QStringLiteral("/preferences.sqlite3");
}

QString PreferencesStore::suiteFilePath(const QString &name)
{
    // Rejects names that are empty, are a dot entry, or contain a slash or a NUL, so the result
    // stays directly inside the suites folder: "work" gives suites/work.sqlite3, while "a/b" gives
    // an empty path.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return {};
    return paths::norvConfigDir() + QStringLiteral("/suites/") + name + QStringLiteral(".sqlite3");
}

// Null for a rejected name, or for a suite file that cannot be opened for reading.
std::unique_ptr<PreferencesStore> PreferencesStore::openSuite(const QString &name)
{
    const QString path = suiteFilePath(name);
    return path.isEmpty() ? nullptr : openExisting(path);
}

std::unique_ptr<PreferencesStore> PreferencesStore::openExisting(const QString &filePath)
{
    std::unique_ptr<PreferencesStore> store(
        new PreferencesStore(filePath, Access::existingReadOnly, Clock::system()));
    // A store without a connection, because of a missing or unusable file, is discarded rather
    // than returned.
    return store->m_db ? std::move(store) : nullptr;
}

std::unique_ptr<PreferencesStore> PreferencesStore::inMemory()
{
    return std::unique_ptr<PreferencesStore>(
        new PreferencesStore(QString(), Access::memory, Clock::system()));
}

QString PreferencesStore::filePath() const
{
    return m_filePath;
}

bool PreferencesStore::isInMemory() const
{
    return m_inMemory;
}

bool PreferencesStore::isReadOnly() const
{
    return m_readOnly;
}

PreferencesStore::SaveProblem PreferencesStore::saveProblem() const
{
    return m_problem;
}

QString PreferencesStore::saveProblemDetail() const
{
    return m_problemDetail;
}

namespace {

// What a queued change makes of the value before it.
std::optional<PreferenceValue> changed(const std::optional<PreferenceValue> &before,
                                       const std::optional<PreferenceValue> &value,
                                       const PreferencesStore::DataUpdate &update)
{
    // Mirrors Database::apply: an update sees the earlier value only when it holds data, and a
    // change with no value and no update yields none, a removal.
    if (update) {
        const QByteArray *data = before ? std::get_if<QByteArray>(&*before) : nullptr;
        return PreferenceValue(update(data ? std::optional<QByteArray>(*data) : std::nullopt));
    }
    return value;
}

} // namespace

// Reads the committed value, then replays in order every queued change for this key, so the last
// queued set, removal or update decides the result.
std::optional<PreferenceValue> PreferencesStore::object(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    // Also covers an in-memory fallback that failed to open.
    if (!m_db)
        return std::nullopt;
    // The queue is held across the read, so a change the writer commits is never counted twice.
    std::lock_guard queueLock(m_queueMutex);
    sqlite3_stmt *statement = m_db->selectOne;
    bindText(statement, 1, key.toUtf8());
    std::optional<PreferenceValue> result;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        result = decodeValue(statement, 0, 1);
    else if (rc != SQLITE_DONE)
        qCWarning(settingsLog, "Cannot read preference %s: %s", qUtf8Printable(key),
                  qUtf8Printable(m_db->lastError()));
    sqlite3_reset(statement);
    for (const Change &change : m_queue) {
        if (change.key == key)
            result = changed(result, change.value, change.update);
    }
    return result;
}

// Only a stored bool counts; an integer 1 reads as none.
std::optional<bool> PreferencesStore::boolValue(const QString &key) const
{
    const auto value = object(key);
    if (const bool *b = value ? std::get_if<bool>(&*value) : nullptr)
        return *b;
    return std::nullopt;
}

// Accepts an int, or a double with no fraction inside the qint64 range: 3.0 gives 3, while 3.5 or
// the string "3" give none.
std::optional<qint64> PreferencesStore::intValue(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    if (const qint64 *i = std::get_if<qint64>(&*value))
        return *i;
    if (const double *d = std::get_if<double>(&*value))
        return exactInteger(*d);
    return std::nullopt;
}

// An int converts only when the conversion is exact, so 2^53 + 1 gives none.
std::optional<double> PreferencesStore::doubleValue(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    if (const double *d = std::get_if<double>(&*value))
        return *d;
    if (const qint64 *i = std::get_if<qint64>(&*value))
        return exactDouble(*i);
    return std::nullopt;
}

// The value is a local copy, so its string can be moved out.
std::optional<QString> PreferencesStore::stringValue(const QString &key) const
{
    auto value = object(key);
    if (QString *s = value ? std::get_if<QString>(&*value) : nullptr)
        return std::move(*s);
    return std::nullopt;
}

std::optional<QStringList> PreferencesStore::stringListValue(const QString &key) const
{
    auto value = object(key);
    if (QStringList *list = value ? std::get_if<QStringList>(&*value) : nullptr)
        return std::move(*list);
    return std::nullopt;
}

std::optional<QByteArray> PreferencesStore::dataValue(const QString &key) const
{
    auto value = object(key);
    if (QByteArray *data = value ? std::get_if<QByteArray>(&*value) : nullptr)
        return std::move(*data);
    return std::nullopt;
}

// Every setter builds a change with a value and no update, and hands it to submit.
bool PreferencesStore::setBool(const QString &key, bool value)
{
    return submit({key, PreferenceValue(value), {}});
}

bool PreferencesStore::setInteger(const QString &key, qint64 value)
{
    return submit({key, PreferenceValue(value), {}});
}

bool PreferencesStore::setDouble(const QString &key, double value)
{
    return submit({key, PreferenceValue(value), {}});
}

bool PreferencesStore::setString(const QString &key, const QString &value)
{
    return submit({key, PreferenceValue(value), {}});
}

bool PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    return submit({key, PreferenceValue(value), {}});
}

bool PreferencesStore::setData(const QString &key, const QByteArray &value)
{
    return submit({key, PreferenceValue(value), {}});
}

bool PreferencesStore::setObject(const QString &key, const PreferenceValue &value)
{
    return submit({key, value, {}});
}

// A change with neither a value nor an update is what apply and changed treat as a removal.
bool PreferencesStore::remove(const QString &key)
{
    return submit({key, std::nullopt, {}});
}

bool PreferencesStore::updateData(const QString &key, DataUpdate update)
{
    // An empty function is refused, since a change with no value and no update would otherwise be
    // taken for a removal.
    if (!update)
        return false;
    return submit({key, std::nullopt, std::move(update)});
}

bool PreferencesStore::refuseWrite(const QString &key) const
{
    if (!m_readOnly)
        return false;
    qCWarning(settingsLog, "Preferences %s are opened for reading; %s was not changed",
              qUtf8Printable(m_filePath), qUtf8Printable(key));
    return true;
}

// Applies the change at once when nothing is queued. When the file is locked, or older changes are
// still waiting, it queues the change and returns true, though the write itself happens later.
bool PreferencesStore::submit(Change change)
{
    if (refuseWrite(change.key))
        return false;
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return false;
    std::unique_lock queueLock(m_queueMutex);
    if (m_queue.empty()) {
        // Never wait for another process here: this is often the UI thread.
        sqlite3_busy_timeout(m_db->db, 0);
        const int rc = m_db->applyAlone(change);
        // Restored so that reads on this connection wait for locks again.
        sqlite3_busy_timeout(m_db->db, kBusyTimeoutMs);
        if (rc == SQLITE_DONE)
            return true;
        // Errors other than a lock are final: the change is neither stored nor queued.
        if (!isBusy(rc)) {
            qCWarning(settingsLog, "Cannot store preference %s: %s", qUtf8Printable(change.key),
                      qUtf8Printable(m_db->lastError()));
            return false;
        }
        qCInfo(settingsLog, "Preferences %s are locked by another process; changes are queued",
               qUtf8Printable(m_filePath));
    }
    // Behind a queued change, even an unlocked file must wait its turn to keep the order.
    m_queue.push_back(std::move(change));
    // The first queued change starts the writer thread, which runs until the destructor stops it.
    if (!m_writer.joinable())
        m_writer = std::thread([this] { writeQueued(); });
    m_queueChanged.notify_all();
    return true;
}

// Runs on the writer thread with its own connection, opened lazily and kept between batches. Each
// round copies the whole queue, releases the lock so callers can keep reading and queuing, and
// commits the copy in one IMMEDIATE transaction. A lock anywhere makes it roll back and retry the
// same batch. A change that fails for another reason is logged and skipped while the rest commit.
// Changes queued meanwhile wait behind the batch for the next round.
void PreferencesStore::writeQueued()
{
    std::unique_ptr<Database> connection;
    std::optional<QDeadlineTimer> giveUp;
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // Woken with an empty queue only while stopping, so the thread ends.
        if (m_queue.empty())
            return;
        // The shutdown deadline starts once, in the first round after stopping is seen.
        if (m_stopping && !giveUp)
            giveUp = QDeadlineTimer(kShutdownPatienceMs);
        if (giveUp && giveUp->hasExpired()) {
            qCCritical(settingsLog, "Preferences %s stayed locked; %d queued changes are lost",
                       qUtf8Printable(m_filePath), int(m_queue.size()));
            m_queue.clear();
            m_queueChanged.notify_all();
            return;
        }
        const std::vector<Change> batch(m_queue.begin(), m_queue.end());
        lock.unlock();

        OpenFailure failure;
        if (!connection)
            connection = Database::open(m_filePath, Access::writer, &failure);
        // Without a connection, the open's failure code stands in for the transaction result, so a
        // busy open is retried like a busy write.
        int rc = connection ? connection->exec("BEGIN IMMEDIATE") : failure.code;
        std::vector<QString> failed;
        if (rc == SQLITE_OK) {
            for (const Change &change : batch) {
                rc = connection->apply(change);
                // A lock mid-batch abandons the whole batch; it is rolled back below and retried
                // with the same changes.
                if (isBusy(rc))
                    break;
                if (rc != SQLITE_DONE)
                    failed.push_back(change.key + QStringLiteral(": ") + connection->lastError());
                // Other failures affect only that change, so the rest of the batch still commits.
                rc = SQLITE_OK;
            }
        }
        // COMMIT and the erase below both happen under the queue lock, which object() and
        // allValues() hold across their read. A reader therefore never sees a change that is both
        // committed and still queued, so it never applies an update twice.
        lock.lock();
        if (rc == SQLITE_OK)
            rc = connection->exec("COMMIT");
        if (isBusy(rc) || (!connection && isBusy(failure.code))) {
            if (connection)
                connection->exec("ROLLBACK");
            continue; // the busy timeout has waited; try again
        }
        // A failed commit or open drops the connection, so the next round reopens it. The batch is
        // still erased below, so its changes are lost.
        if (rc != SQLITE_OK) {
            const QString why = connection ? connection->lastError() : failure.message;
            if (connection)
                connection->exec("ROLLBACK");
            qCCritical(settingsLog, "Cannot store %d queued preferences in %s: %s",
                       int(batch.size()), qUtf8Printable(m_filePath), qUtf8Printable(why));
            connection.reset();
        }
        for (const QString &problem : failed)
            qCWarning(settingsLog, "Cannot store preference %s", qUtf8Printable(problem));
        // Only the copied batch is removed; changes queued while it was written stay at the front.
        m_queue.erase(m_queue.begin(), m_queue.begin() + qsizetype(batch.size()));
        // Wakes waitForPendingWrites and the wait at the top of this loop.
        m_queueChanged.notify_all();
    }
}

qsizetype PreferencesStore::pendingWriteCount() const
{
    std::lock_guard lock(m_queueMutex);
    return qsizetype(m_queue.size());
}

// Returns once the queue is empty, whether its changes were committed or dropped at shutdown.
void PreferencesStore::waitForPendingWrites()
{
    std::unique_lock lock(m_queueMutex);
    m_queueChanged.wait(lock, [this] { return m_queue.empty(); });
}

// Lists committed rows, skipping any that fail to decode, then replays the queue over them exactly
// as object() does for one key.
QMap<QString, PreferenceValue> PreferencesStore::allValues() const
{
    std::lock_guard lock(m_mutex);
    std::lock_guard queueLock(m_queueMutex);
    QMap<QString, PreferenceValue> all;
    if (!m_db)
        return all;
    sqlite3_stmt *statement = m_db->selectAll;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        // A row with a NULL key is skipped.
        if (key == nullptr)
            continue;
        if (auto value = decodeValue(statement, 1, 2))
            all.insert(QString::fromUtf8(key, sqlite3_column_bytes(statement, 0)),
                       std::move(*value));
    }
    if (rc != SQLITE_DONE)
        qCWarning(settingsLog, "Cannot list preferences: %s", qUtf8Printable(m_db->lastError()));
    sqlite3_reset(statement);
    for (const Change &change : m_queue) {
        const auto before = all.constFind(change.key);
        const auto after =
            changed(before == all.cend() ? std::nullopt : std::optional<PreferenceValue>(*before),
                    change.value, change.update);
        if (after)
            all.insert(change.key, *after);
        else
            all.remove(change.key);
    }
    return all;
}

} // namespace norv
