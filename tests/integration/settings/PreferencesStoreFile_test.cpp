/*
 * Tests PreferencesStore against real SQLite files in a temporary folder: exact round trips of
 * every value kind, rows it cannot decode, damaged files moved aside, unreadable, foreign or
 * read-only files left untouched, writes queued while another connection holds the lock, and two
 * forked processes writing at once. A fixed clock makes the name of a moved-aside copy
 * predictable. The second fixture also points NORV_CONFIG_HOME at the temporary folder to test
 * named suites, which open read-only and are not created or moved by opening.
 */
#include "core/settings/PreferencesStore.h"
#include "integration/settings/SettingsTestFiles.h"
#include "unit/settings/SettingsTestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace norv {
namespace {

using test::readAll;
using test::sameValue;
using test::SettingsLogCapture;
using test::writeAll;

// Reinterprets a 64-bit pattern as a double, so a test can build a NaN with a chosen payload that
// arithmetic does not give.
double fromBits(quint64 bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Seeded generator, so the same seed gives the same bytes again and a test can regenerate what it
// wrote to compare with a file.
QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(generator() & 0xff);
    return bytes;
}

class PreferencesStoreFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path() const { return dir.filePath(QStringLiteral("preferences.sqlite3")); }
    // Suffix built from the fixed clock's instant, the name a damaged file is expected to be moved
    // to.
    QString asidePath() const { return path() + QStringLiteral(".corrupt-20240305T140709Z"); }

    QTemporaryDir dir;
    // Fixed, so every moved-aside name in these tests is the same.
    test::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC)};
};

TEST_F(PreferencesStoreFileTest, EveryKindRoundTripsExactlyThroughTheFile)
{
    const QString nul(QChar(0));
    // 27 distinct keys covering each kind's edges: extreme integers, signed zero, infinities,
    // NaNs, embedded NULs, empty values, a string that looks like JSON and a 1 MiB blob.
    const std::pair<QString, PreferenceValue> values[] = {
        {"bool.true", true},
        {"bool.false", false},
        {"int.zero", qint64(0)},
        {"int.negative", qint64(-1)},
        {"int.max", std::numeric_limits<qint64>::max()},
        {"int.min", std::numeric_limits<qint64>::min()},
        {"double.zero", 0.0},
        {"double.negativeZero", -0.0},
        {"double.tenth", 0.1},
        {"double.integral", 3.0},
        {"double.max", DBL_MAX},
        {"double.denormal", std::numeric_limits<double>::denorm_min()},
        {"double.infinity", std::numeric_limits<double>::infinity()},
        {"double.negativeInfinity", -std::numeric_limits<double>::infinity()},
        {"double.nan", std::numeric_limits<double>::quiet_NaN()},
        {"double.nanWithPayload", fromBits(0x7ff8000000000123ULL)},
        {"string.empty", QString()},
        {"string.text", QStringLiteral("Привет, мир ✓ 😀 \"quoted\" \\ ,")},
        {"string.nul", QStringLiteral("a") + nul + QStringLiteral("b")},
        {"string.looksLikeAList", QStringLiteral("[\"a\"]")},
        {"list.empty", QStringList()},
        {"list.oneEmptyItem", QStringList{QString()}},
        {"list.items", QStringList{"a,b", "Ж", "\"", nul, "cpu"}},
        {"data.empty", QByteArray()},
        {"data.binary", QByteArray("\0\1\xff\0", 4)},
        {"data.large", randomBytes(1 << 20, 7)},
        {"ключ с пробелом", QStringLiteral("non-ASCII key")},
    };

    {
        PreferencesStore writer(path(), clock);
        ASSERT_FALSE(writer.isInMemory());
        for (const auto &[key, value] : values)
            ASSERT_TRUE(writer.setObject(key, value)) << qPrintable(key);

        // Another connection sees every write at once.
        PreferencesStore reader(path(), clock);
        for (const auto &[key, value] : values) {
            const auto read = reader.object(key);
            ASSERT_TRUE(read.has_value()) << qPrintable(key);
            EXPECT_TRUE(sameValue(*read, value)) << qPrintable(key);
        }
    }

    // Reopened after both connections close, so the values must come from the file itself.
    PreferencesStore reopened(path(), clock);
    for (const auto &[key, value] : values) {
        const auto read = reopened.object(key);
        ASSERT_TRUE(read.has_value()) << qPrintable(key);
        EXPECT_TRUE(sameValue(*read, value)) << qPrintable(key);
    }
    EXPECT_FALSE(reopened.contains(QStringLiteral("never.set")));
    // Equals 27 only when every key was stored and nothing else was added.
    EXPECT_EQ(reopened.allValues().size(), qsizetype(std::size(values)));
}

TEST_F(PreferencesStoreFileTest, RowsThatCannotBeDecodedReadAsAbsent)
{
    PreferencesStore store(path(), clock);
    store.setInteger(QStringLiteral("good"), 1);
    // Bypasses the store to insert rows whose kind and stored value disagree, plus one unknown
    // kind.
    ASSERT_TRUE(test::runSql(path(), R"(INSERT INTO preferences (key, kind, value) VALUES
        ('unknownKind', 'colour', X'00'),
        ('boolSeven', 'bool', 7),
        ('boolText', 'bool', 'true'),
        ('intText', 'int', '5'),
        ('intReal', 'int', 5.0),
        ('doubleShortBlob', 'double', X'0102'),
        ('doubleText', 'double', '1.5'),
        ('stringBlob', 'string', X'41'),
        ('stringNumber', 'string', 5),
        ('stringNull', 'string', NULL),
        ('listBadJson', 'stringList', '["a"'),
        ('listNumbers', 'stringList', '[1, 2]'),
        ('listObject', 'stringList', '{"a": "b"}'),
        ('dataText', 'data', 'abc'))"));

    for (const char *key : {"unknownKind", "boolSeven", "boolText", "intText", "intReal",
                            "doubleShortBlob", "doubleText", "stringBlob", "stringNumber",
                            "stringNull", "listBadJson", "listNumbers", "listObject", "dataText"}) {
        SCOPED_TRACE(key);
        const QString k = QString::fromLatin1(key);
        // Every accessor, generic or typed, must answer absent for each bad row.
        EXPECT_FALSE(store.object(k).has_value());
        EXPECT_FALSE(store.boolValue(k).has_value());
        EXPECT_FALSE(store.intValue(k).has_value());
        EXPECT_FALSE(store.doubleValue(k).has_value());
        EXPECT_FALSE(store.stringValue(k).has_value());
        EXPECT_FALSE(store.stringListValue(k).has_value());
        EXPECT_FALSE(store.dataValue(k).has_value());
    }
    // Bad rows are left out of allValues as well.
    EXPECT_EQ(store.allValues().keys(), QStringList{QStringLiteral("good")});

    // An undecodable row is simply replaced by the next write.
    ASSERT_TRUE(store.setBool(QStringLiteral("boolSeven"), true));
    EXPECT_EQ(store.boolValue(QStringLiteral("boolSeven")), true);
}

// A named way to damage the file at a given path.
struct Damage
{
    const char *name;
    std::function<void(const QString &path)> make;
};

TEST_F(PreferencesStoreFileTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty)
{
    const Damage damages[] = {
        {"random bytes with a stray WAL",
         [](const QString &p) {
             // Neither file is a database; the -wal is expected to travel with the moved copy.
             writeAll(p, randomBytes(8192, 1));
             writeAll(p + QStringLiteral("-wal"), randomBytes(512, 2));
         }},
        {"valid header, damaged pages",
         [this](const QString &p) {
             {
                 PreferencesStore store(p, clock);
                 // 200 strings of 100 characters make the file larger than three 4096-byte pages,
                 // which the replace below needs.
                 for (int i = 0; i < 200; ++i)
                     store.setString(QStringLiteral("key.%1").arg(i), QString(100, QChar('x')));
             }
             QByteArray bytes = readAll(p);
             ASSERT_GT(bytes.size(), 3 * 4096);
             // Overwrites bytes 4096 to 12287, the second and third pages, and keeps the first
             // page with the header.
             bytes.replace(4096, 2 * 4096, QByteArray(2 * 4096, '\x5a'));
             writeAll(p, bytes);
         }},
    };

    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        // A fresh folder per case, so both cases expect the same aside name without colliding.
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath(QStringLiteral("preferences.sqlite3"));
        const QString aside = file + QStringLiteral(".corrupt-20240305T140709Z");
        damage.make(file);
        // Captured before the store opens, to compare with the moved copy.
        const QByteArray damagedBytes = readAll(file);
        const QByteArray damagedWal = readAll(file + QStringLiteral("-wal"));

        SettingsLogCapture log;
        {
            PreferencesStore store(file, clock);
            EXPECT_FALSE(store.isInMemory());
            EXPECT_TRUE(store.allValues().isEmpty());
            EXPECT_TRUE(store.setBool(QStringLiteral("fresh"), true));
        }
        // A second connection sees the write, so the store built a new file and did not fall back
        // to memory.
        EXPECT_EQ(PreferencesStore(file, clock).boolValue(QStringLiteral("fresh")), true)
            << "the new file persists";

        ASSERT_TRUE(QFileInfo::exists(aside));
        EXPECT_EQ(readAll(aside), damagedBytes) << "the damaged file is kept as it was";
        // A -wal is compared only when the damage left one.
        if (!damagedWal.isEmpty()) {
            EXPECT_EQ(readAll(aside + QStringLiteral("-wal")), damagedWal);
        }

        const auto criticals = log.criticals();
        ASSERT_EQ(criticals.size(), 1);
        // The single critical must name the copy's path.
        EXPECT_TRUE(criticals.first().message.contains(aside))
            << qPrintable(criticals.first().message);
    }
}

TEST_F(PreferencesStoreFileTest, UnreadableOrForeignFileIsReportedAndNeverMovedAside)
{
    using Problem = PreferencesStore::SaveProblem;
    // Each case makes a file the store cannot use: one it may not read, a directory, and an SQLite
    // file whose preferences table has another shape; each has its own SaveProblem.
    const struct
    {
        const char *name;
        Problem problem;
        std::function<void(const QString &path)> make;
    } cases[] = {
        {"mode 000", Problem::unreadableFile,
         [this](const QString &p) {
             {
                 PreferencesStore store(p, clock);
                 store.setString(QStringLiteral("kept"), QStringLiteral("value"));
             }
             // Mode 000 after writing, so the file holds a valid store but cannot be opened.
             ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0), 0);
         }},
        {"a directory in the file's place", Problem::notAFile,
         [](const QString &p) {
             ASSERT_TRUE(QDir().mkpath(p));
             writeAll(p + QStringLiteral("/inside.txt"), "kept");
         }},
        {"another program's database", Problem::foreignDatabase,
         [](const QString &p) {
             ASSERT_TRUE(test::runSql(
                 p, "CREATE TABLE preferences (name TEXT); INSERT INTO preferences VALUES ('x')"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath(QStringLiteral("preferences.sqlite3"));
        c.make(file);
        // Listing and stat taken before opening, to show afterwards that nothing was created,
        // moved or replaced.
        const QStringList before =
            QDir(caseDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        struct stat statusBefore
        {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &statusBefore), 0);

        SettingsLogCapture log;
        {
            test::WithoutFileOverride asUser;
            PreferencesStore store(file, clock);
            // The store works in memory and reports why it cannot save.
            EXPECT_TRUE(store.isInMemory());
            EXPECT_EQ(store.saveProblem(), c.problem);
            EXPECT_FALSE(store.saveProblemDetail().isEmpty());
            EXPECT_TRUE(store.setBool(QStringLiteral("fresh"), true)) << "kept in memory";
            EXPECT_EQ(store.boolValue(QStringLiteral("fresh")), true);
        }
        EXPECT_EQ(QDir(caseDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before)
            << "nothing moved aside or created";
        struct stat statusAfter
        {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &statusAfter), 0);
        // Same inode and mode, so the file was neither replaced nor had its permissions changed.
        EXPECT_EQ(statusAfter.st_ino, statusBefore.st_ino);
        EXPECT_EQ(statusAfter.st_mode, statusBefore.st_mode);
        EXPECT_EQ(log.criticals().size(), 1);
        ::chmod(QFile::encodeName(file).constData(), 0700);
    }
}

TEST_F(PreferencesStoreFileTest, FileThatCanBeReadButNotWrittenOpensReadOnlyWithItsValues)
{
    // Two ways to be unwritable: the file itself, or its folder, which blocks creating files
    // beside it.
    const struct
    {
        const char *name;
        mode_t fileMode;
        mode_t folderMode;
    } cases[] = {
        {"a read-only file", 0444, 0700},
        {"a folder this user may not write (left by sudo)", 0644, 0555},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString folder = caseDir.filePath(QStringLiteral("norv"));
        const QString file = folder + QStringLiteral("/preferences.sqlite3");
        {
            PreferencesStore store(file, clock);
            store.setString(QStringLiteral("language"), QStringLiteral("en"));
            store.setInteger(QStringLiteral("monitor.interval"), 5);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const QByteArray bytes = readAll(file);

        SettingsLogCapture log;
        {
            test::WithoutFileOverride asUser;
            PreferencesStore store(file, clock);
            EXPECT_FALSE(store.isInMemory());
            EXPECT_TRUE(store.isReadOnly());
            EXPECT_EQ(store.saveProblem(), PreferencesStore::SaveProblem::readOnlyFile);
            EXPECT_FALSE(store.saveProblemDetail().isEmpty());
            EXPECT_EQ(store.stringValue(QStringLiteral("language")), QStringLiteral("en"));
            EXPECT_EQ(store.intValue(QStringLiteral("monitor.interval")), 5);
            // The refused write returns false and the old value stays visible.
            EXPECT_FALSE(store.setInteger(QStringLiteral("monitor.interval"), 9));
            EXPECT_EQ(store.intValue(QStringLiteral("monitor.interval")), 5);
        }
        EXPECT_EQ(log.criticals().size(), 1);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        // The file's bytes are unchanged after the read-only session.
        EXPECT_EQ(readAll(file), bytes);
        // SQLite may leave its -wal and -shm companions of a reader; nothing is moved aside.
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.corrupt-*")}).isEmpty());
    }
}

TEST_F(PreferencesStoreFileTest, WritesToALockedStoreAreQueuedAndLandInOrderAfterRelease)
{
    {
        PreferencesStore setup(path(), clock);
        setup.setInteger(QStringLiteral("a"), 0);
    }
    PreferencesStore store(path(), clock);
    // Each update appends one character to the current bytes, so the final value shows the order
    // in which updates ran.
    auto append = [](char c) {
        return [c](const std::optional<QByteArray> &current) { return current.value_or("") + c; };
    };
    // Another connection holds the write lock, so each write below has to be queued.
    test::WriteLockHolder other(path());
    ASSERT_TRUE(other.isLocked());

    EXPECT_TRUE(store.setInteger(QStringLiteral("a"), 1));
    EXPECT_TRUE(store.setString(QStringLiteral("b"), QStringLiteral("x")));
    EXPECT_TRUE(store.remove(QStringLiteral("a")));
    EXPECT_TRUE(store.updateData(QStringLiteral("c"), append('1')));
    EXPECT_TRUE(store.setInteger(QStringLiteral("a"), 3));
    EXPECT_TRUE(store.updateData(QStringLiteral("c"), append('2')));
    // All six writes were accepted and queued: set, set, remove, update, set, update.
    EXPECT_EQ(store.pendingWriteCount(), 6);
    // This process reads its own writes at once; the file has none of them yet.
    EXPECT_EQ(store.intValue(QStringLiteral("a")), 3);
    EXPECT_EQ(store.dataValue(QStringLiteral("c")), QByteArray("12"));
    // Three keys: a, b and c.
    EXPECT_EQ(store.allValues().size(), 3);
    // A fresh connection still reads the 0 written before the lock was taken.
    EXPECT_EQ(PreferencesStore(path(), clock).intValue(QStringLiteral("a")), 0);

    other.release();
    // Blocks until the queue is flushed after the lock is released.
    store.waitForPendingWrites();
    EXPECT_EQ(store.pendingWriteCount(), 0);
    PreferencesStore reader(path(), clock);
    // The file matches what was seen in memory; had the remove run after the last set, a would be
    // missing.
    EXPECT_EQ(reader.intValue(QStringLiteral("a")), 3);
    EXPECT_EQ(reader.stringValue(QStringLiteral("b")), QStringLiteral("x"));
    EXPECT_EQ(reader.dataValue(QStringLiteral("c")), QByteArray("12"));
}

TEST_F(PreferencesStoreFileTest, UpdatesFromTwoProcessesAllTakeEffect)
{
    constexpr int kUpdates = 200;
    // Forks before any store is opened in this process, so each side opens its own connection.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    auto count = [&] {
        PreferencesStore store(path(), clock);
        for (int i = 0; i < kUpdates; ++i) {
            // Read-modify-write of a decimal counter; a missing value counts as 0.
            store.updateData(QStringLiteral("count"), [](const std::optional<QByteArray> &now) {
                return QByteArray::number(now.value_or("0").toLongLong() + 1);
            });
        }
    };
    if (child == 0) {
        count();
        // _exit skips atexit handlers and static destructors, so the child does not run the test
        // framework's shutdown.
        _exit(0);
    }
    count();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // 400 only if no increment from either process was lost.
    EXPECT_EQ(PreferencesStore(path(), clock).dataValue(QStringLiteral("count")),
              QByteArray::number(2 * kUpdates));
}

TEST_F(PreferencesStoreFileTest, NewFileIsPrivateToItsOwner)
{
    PreferencesStore store(path(), clock);
    store.setBool(QStringLiteral("k"), true);
    for (const QString &file : {path(), path() + QStringLiteral("-wal")}) {
        struct stat status
        {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0) << qPrintable(file);
        // Masking with 0777 drops the file-type bits; both the database and its -wal must be
        // readable and writable by the owner only.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << qPrintable(file);
    }
}

TEST_F(PreferencesStoreFileTest, SecondDamageAtTheSameInstantDoesNotOverwriteTheFirstCopy)
{
    // Both damaged files are met at the same clock instant.
    writeAll(path(), randomBytes(4096, 3));
    {
        PreferencesStore first(path(), clock);
    }
    writeAll(path(), randomBytes(4096, 4));
    {
        PreferencesStore second(path(), clock);
    }

    EXPECT_EQ(readAll(asidePath()), randomBytes(4096, 3));
    // The second copy takes a -2 suffix and the first copy is kept as it was.
    EXPECT_EQ(readAll(asidePath() + QStringLiteral("-2")), randomBytes(4096, 4));
}

TEST_F(PreferencesStoreFileTest, UnusableLocationFallsBackToMemory)
{
    // A regular file where a folder is needed, so the store cannot create its parent folder.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    writeAll(blocker, "a file");
    const QString file = blocker + QStringLiteral("/norv/preferences.sqlite3");

    SettingsLogCapture log;
    PreferencesStore store(file, clock);
    EXPECT_TRUE(store.isInMemory());
    // Falls back to a writable memory store, not a read-only one.
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_TRUE(store.setString(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(store.stringValue(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(log.criticals().size(), 1);
    EXPECT_EQ(readAll(blocker), "a file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("not-a-folder")});
}

TEST_F(PreferencesStoreFileTest, TwoProcessesWritingTheSameStoreLoseNothing)
{
    constexpr int kWrites = 300;
    // Fork before this process opens the file: a connection must not cross a fork.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // Each side writes 300 keys of its own and overwrites one shared key on every round.
    auto writeMany = [&](const QString &who) {
        PreferencesStore store(path(), clock);
        bool ok = !store.isInMemory();
        for (int i = 0; i < kWrites; ++i) {
            // The call sits left of && so every write still runs after one failed, while ok stays
            // false once false.
            ok = store.setInteger(who + QStringLiteral(".%1").arg(i), i) && ok;
            ok = store.setString(QStringLiteral("shared"), who + QString::number(i)) && ok;
        }
        return ok;
    };
    if (child == 0)
        _exit(writeMany(QStringLiteral("child")) ? 0 : 1);

    const bool parentOk = writeMany(QStringLiteral("parent"));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 0 means each of the child's writes returned true.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "every write of the child succeeded";
    EXPECT_TRUE(parentOk);

    // SQLite's integrity check on the finished file.
    EXPECT_EQ(test::integrityCheck(path()), QStringLiteral("ok"));
    PreferencesStore store(path(), clock);
    const auto all = store.allValues();
    // 300 keys per process plus the shared one: 601.
    EXPECT_EQ(all.size(), 2 * kWrites + 1);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(store.intValue(QStringLiteral("child.%1").arg(i)), i);
        EXPECT_EQ(store.intValue(QStringLiteral("parent.%1").arg(i)), i);
    }
    const QString last = store.stringValue(QStringLiteral("shared")).value_or(QString());
    // Whichever process wrote last, its final value carries number 299.
    EXPECT_TRUE(last == QStringLiteral("child299") || last == QStringLiteral("parent299"))
        << qPrintable(last);
    // No aside copy, so contention was never taken for damage.
    EXPECT_FALSE(QFileInfo::exists(asidePath()));
}

// Named suites, found under NORV_CONFIG_HOME.
class PreferencesSuiteTest : public PreferencesStoreFileTest
{
protected:
    void SetUp() override
    {
        PreferencesStoreFileTest::SetUp();
        // Same save and restore of NORV_CONFIG_HOME as above, so suites resolve under the
        // temporary folder.
        m_savedHome = qgetenv("NORV_CONFIG_HOME");
        m_hadHome = qEnvironmentVariableIsSet("NORV_CONFIG_HOME");
        qputenv("NORV_CONFIG_HOME", QFile::encodeName(dir.path()));
    }
    void TearDown() override
    {
        if (m_hadHome)
            qputenv("NORV_CONFIG_HOME", m_savedHome);
        else
            qunsetenv("NORV_CONFIG_HOME");
    }

    QStringList filesUnder(const QString &folder) const
    {
        // Sorted by name, so two listings compare exactly.
        return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name);
    }

private:
    QByteArray m_savedHome;
    bool m_hadHome = false;
};

TEST_F(PreferencesSuiteTest, MissingSuiteIsNotCreated)
{
    EXPECT_EQ(PreferencesStore::suiteFilePath(QStringLiteral("Norv")),
              dir.path() + QStringLiteral("/norv/suites/Norv.sqlite3"));
    EXPECT_EQ(PreferencesStore::openSuite(QStringLiteral("Norv")), nullptr);
    // Opening a missing suite creates no folder or file.
    EXPECT_TRUE(filesUnder(dir.path()).isEmpty());
}

TEST_F(PreferencesSuiteTest, NamesThatAreNotPlainFileNamesAreRefused)
{
    // A real store one level up, which a traversing name would reach.
    {
        // A temporary store, created and closed in one statement.
        PreferencesStore(dir.filePath(QStringLiteral("norv/preferences.sqlite3")), clock);
    }
    // Each name is empty, a dot path or holds a slash; "../preferences" would resolve to
    // norv/suites/../preferences.sqlite3, the store made above.
    for (const char *name : {"", ".", "..", "../preferences", "a/b", "/etc/passwd"}) {
        EXPECT_TRUE(PreferencesStore::suiteFilePath(QString::fromLatin1(name)).isEmpty()) << name;
        EXPECT_EQ(PreferencesStore::openSuite(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST_F(PreferencesSuiteTest, ExistingSuiteIsReadIncludingWritesNotYetCheckpointed)
{
    const QString suitePath = PreferencesStore::suiteFilePath(QStringLiteral("Norv"));
    {
        PreferencesStore writer(suitePath, clock);
        writer.setBool(QStringLiteral("menubar.cpu"), false);
        writer.setStringList(QStringLiteral("island.list"), {QStringLiteral("a")});

        // The writer is still open, so its writes are in the WAL only.
        const auto suite = PreferencesStore::openSuite(QStringLiteral("Norv"));
        ASSERT_NE(suite, nullptr);
        EXPECT_EQ(suite->boolValue(QStringLiteral("menubar.cpu")), false);
        EXPECT_EQ(suite->allValues().size(), 2);
        // The suite opens read-only; its refused write leaves the writer's value as it was.
        EXPECT_TRUE(suite->isReadOnly());
        EXPECT_FALSE(suite->setBool(QStringLiteral("menubar.cpu"), true));
        EXPECT_EQ(writer.boolValue(QStringLiteral("menubar.cpu")), false);
    }
    // Listing taken once the writer has closed, to show that a read-only open adds no files.
    const QStringList before = filesUnder(QFileInfo(suitePath).path());
    {
        const auto suite = PreferencesStore::openSuite(QStringLiteral("Norv"));
        ASSERT_NE(suite, nullptr);
        EXPECT_EQ(suite->stringListValue(QStringLiteral("island.list")),
                  QStringList{QStringLiteral("a")});
    }
    EXPECT_EQ(filesUnder(QFileInfo(suitePath).path()), before);
}

TEST_F(PreferencesSuiteTest, DamagedSuiteIsRefusedAndLeftInPlace)
{
    const QString suitePath = PreferencesStore::suiteFilePath(QStringLiteral("Norv"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(suitePath).path()));
    writeAll(suitePath, randomBytes(4096, 5));

    SettingsLogCapture log;
    // A damaged suite is refused and logged once, and is neither moved aside nor rewritten.
    EXPECT_EQ(PreferencesStore::openSuite(QStringLiteral("Norv")), nullptr);
    EXPECT_EQ(log.criticals().size(), 1);
    EXPECT_EQ(readAll(suitePath), randomBytes(4096, 5));
    EXPECT_EQ(filesUnder(QFileInfo(suitePath).path()), QStringList{QStringLiteral("Norv.sqlite3")});
}

} // namespace
} // namespace norv
