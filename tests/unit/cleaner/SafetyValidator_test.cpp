#include "core/cleaner/SafetyValidator.h"

#include "unit/cleaner/CleanerTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace norv;
using norv::test::FixtureHome;

namespace {

struct Case
{
    const char *path; // "H" stands for the home folder, "B" for the fixture base
    bool allowed;
    QString reason;
};

QString expand(const char *pattern, const FixtureHome &fixture)
{
    QString path = QString::fromUtf8(pattern);
    if (path.startsWith(QLatin1Char('H')))
        path = fixture.home + path.mid(1);
    else if (path.startsWith(QLatin1Char('B')))
        path = fixture.base + path.mid(1);
    return path;
}

} // namespace

class SafetyValidatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Links used by the rows below.
        QDir().mkpath(fixture.cache() + QStringLiteral("/real"));
        QDir().mkpath(fixture.base + QStringLiteral("/outside"));
        QFile::link(fixture.base + QStringLiteral("/outside"),
                    fixture.cache() + QStringLiteral("/link"));
        QFile::link(fixture.cache() + QStringLiteral("/real"),
                    fixture.home + QStringLiteral("/cachelink"));
        QFile::link(fixture.base + QStringLiteral("/nowhere"),
                    fixture.cache() + QStringLiteral("/dangling"));
        QFile::link(fixture.cache() + QStringLiteral("/real"),
                    fixture.cache() + QStringLiteral("/inside"));
        locations = fixture.locations();
        QFile dirs(test::dataDir() + QStringLiteral("/cleaner/user-dirs/ru.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::ReadOnly));
        validator = SafetyValidator(CleanerLocations::parseUserDirs(dirs.readAll(), fixture.home));
        // The engine's roots: the allowlist, then two custom folders.
        roots = locations.allowlist();
        roots << fixture.home + QStringLiteral("/Downloads/junk")
              << fixture.home + QStringLiteral("/Загрузки")
              << fixture.home + QStringLiteral("/cachelink")
              << fixture.home + QStringLiteral("/projects");
    }

    FixtureHome fixture;
    CleanerLocations locations;
    SafetyValidator validator;
    QStringList roots;
};

TEST_F(SafetyValidatorTest, VerdictTable)
{
    const QString ok = SafetyValidator::reasonAllowed();
    const QString link = SafetyValidator::reasonSymlink();
    const QString place = SafetyValidator::reasonProtectedLocation();
    const QString profile = SafetyValidator::reasonBrowserProfile();
    const QString type = SafetyValidator::reasonProtectedType();
    const QString session = SafetyValidator::reasonBrowserData();
    const QString outside = SafetyValidator::reasonOutsideAllowlist();
    const Case cases[] = {
        // The root itself, and a sibling that only shares its name's beginning.
        {"H/.cache", true, ok},
        {"H/.cache/app/data.bin", true, ok},
        {"H/.cacheOld/x", false, outside},
        {"/etc/passwd", false, outside},
        {"H/notes.txt", false, outside},
        // Browser profiles win over the cache root; session data anywhere in the path.
        {"H/.cache/Google/Chrome/x", false, profile},
        {"H/.cache/google-chrome/Default/Cache/f", false, profile},
        {"H/.cache/chromium/Default/f", false, profile},
        {"H/.cache/mozilla/firefox/abc.default/cache2/f", false, profile},
        {"H/.cache/vivaldi/f", false, profile},
        {"H/.cache/microsoft-edge/f", false, profile},
        {"H/.cache/BraveSoftware/Brave-Browser/f", false, profile},
        {"H/.cache/Firefox", false, profile},
        // Plain substrings, as the markers are: a folder whose name contains "opera" counts.
        {"H/.cache/operations/x", false, profile},
        {"H/.cache/com.example/Cookies", false, session},
        {"H/.cache/com.example/Cookies/deep/file", false, session},
        {"H/.cache/app/Login Data", false, session},
        {"H/.cache/app/Bookmarks.bak", false, session},
        {"H/.cache/app/logins.json", false, session},
        // Suffixes compare in lower case; the profile rule comes first.
        {"H/.cache/app/Store.SQLITE", false, type},
        {"H/.cache/app/x.db", false, type},
        {"H/.cache/app/x.sqlite3", false, type},
        {"H/.cache/app/vault.kdbx", false, type},
        {"H/.cache/app/secret.gpg", false, type},
        {"H/.cache/app/kdewallet.kwl", false, type},
        {"H/.cache/app/cert.PEM", false, type},
        {"H/.cache/app/server.key", false, type},
        {"H/.cache/app/image.dmg", false, type},
        {"H/.cache/app/keyfile", true, ok},
        // Protected folders as whole components, anywhere in the path.
        {"H/.cache/Music", false, place},
        {"H/.cache/Music/a", false, place},
        {"H/.cache/MyDocuments/a", true, ok},
        {"H/.cache/Library/Application Support/x", false, place},
        {"H/.cache/Library/Caches/x", true, ok},
        {"H/Downloads/junk/a", false, place},
        {"H/.ssh/id_ed25519", false, place},
        {"H/.gnupg/pubring.kbx", false, place},
        {"H/.password-store/mail.txt", false, place},
        {"H/.local/share/keyrings/login.keyring", false, place},
        {"H/.local/share/Trash/files/a", false, place},
        {"H/.local/state/.config/x", false, place},
        {"H/.cache/Videos/clip", false, place},
        {"B/tmp/Templates/x", false, place},
        {"B/tmp/Public/x", false, place},
        {"B/tmp/.mozilla/x", false, place},
        {"B/tmp/.thunderbird/x", false, place},
        // The user's own folders from user-dirs.dirs, named in Russian.
        {"H/Загрузки/setup.deb", false, place},
        {"H/Документы/a.txt", false, place},
        {"B/tmp/Рабочий стол/x", false, place},
        {"H/projects/build/out.o", true, ok},
        // "." , ".." and "//" are standardised away before any rule.
        {"H/.cache/./app/x", true, ok},
        {"H/.cache//app//x", true, ok},
        {"H/.cache/app/", true, ok},
        {"H/.cache/../Documents/a", false, place},
        {"H/.cache/app/../../notes.txt", false, outside},
        // Links anywhere in the path are refused first: inside the root, to outside, at the end,
        // dangling, a ".." climbing out of a link's target, and a root that is itself a link.
        {"H/.cache/link/x", false, link},
        {"H/.cache/link", false, link},
        {"H/.cache/inside/x", false, link},
        {"H/.cache/dangling", false, link},
        {"H/.cache/link/../x", false, link},
        {"H/.cache/link/Downloads/x", false, link},
        {"H/cachelink/x", false, link},
        {"H/cachelink", false, link},
    };
    for (const Case &row : cases) {
        const QString path = expand(row.path, fixture);
        SCOPED_TRACE(path.toStdString());
        const SafetyValidator::Verdict verdict = validator.isDeletionCandidateSafe(path, roots);
        EXPECT_EQ(verdict.allowed, row.allowed);
        EXPECT_EQ(verdict.reason, row.reason);
        // The per-folder cache must give the same verdict as a full resolution.
        SafetyValidator::ResolutionCache cache;
        EXPECT_EQ(validator.isDeletionCandidateSafe(path, roots, &cache), verdict);
        EXPECT_EQ(validator.isDeletionCandidateSafe(path, roots, &cache), verdict);
    }
}

TEST_F(SafetyValidatorTest, RootsAreTriedInOrderAndCompareAsStored)
{
    // A root given with a trailing slash is compared as written: nothing matches "root//".
    EXPECT_EQ(validator
                  .judgeResolvedPath(fixture.home + QStringLiteral("/proj/x"),
                                     {fixture.home + QStringLiteral("/proj/")})
                  .reason,
              SafetyValidator::reasonOutsideAllowlist());
    // The filesystem root as a custom folder allows nothing below it.
    EXPECT_FALSE(
        validator.judgeResolvedPath(QStringLiteral("/srv/x"), {QStringLiteral("/")}).allowed);
    EXPECT_TRUE(
        validator.judgeResolvedPath(QStringLiteral("/srv/x"), {QStringLiteral("/srv")}).allowed);
}

TEST_F(SafetyValidatorTest, UserFoldersOutsideTheFixedTableAreProtectedOnlyWhenConfigured)
{
    const QString path = fixture.home + QStringLiteral("/Загрузки/a");
    EXPECT_TRUE(SafetyValidator().judgeResolvedPath(path, {fixture.home}).allowed);
    EXPECT_EQ(validator.judgeResolvedPath(path, {fixture.home}).reason,
              SafetyValidator::reasonProtectedLocation());
}

TEST_F(SafetyValidatorTest, FolderVerdictThenNameAgreesWithTheFullRules)
{
    // Each row is a folder and a file name in it; the per-folder judgement followed by the
    // per-name check must give exactly the full rules' answer for folder + "/" + name, above
    // all where a match straddles the last slash or needs more than the name.
    struct Row
    {
        const char *folder;
        QByteArray name;
    };
    const Row rows[] = {
        {"H/.cache/app", "data.bin"},
        {"H/.cache/Google", "Chrome"}, // profile marker across the slash
        {"H/.cache/deep/folder/nameGoogle", "Chrome"},
        {"H/.cache/Microsoft", "Edge"},
        {"H/.cache/app", "Microsoft Edge"},
        {"H/.cache/app", "chromium-cache"},
        {"H/.cache/app", "operations.txt"},
        {"H/.cache/operations", "x"}, // marker inside the folder: all refused
        {"H/.cache/app", "Login Data"},
        {"H/.cache/Login", "Data"},
        {"H/.cache/app", "Cookies-journal"},
        {"H/.cache/Library", "Mail"}, // component run across the slash
        {"H/.cache/Library", "Mailbox"},
        {"H/.cache/x/.local/share", "keyrings"}, // three-component run
        {"H/.cache/.local", "share"},
        {"H/.cache/app", "Documents"}, // a file named like a protected folder
        {"H/.cache/Documents", "a"},
        {"H/.cache/MyDocuments", "a"},
        {"H/.cache/app", "Store.SQLITE"},
        {"H/.cache/app", "x.db"},
        {"H/.cache/app.db", "x"}, // a suffix on the folder protects nothing
        {"H/.cache/app", "x.db.part"},
        {"H/.cache/app", "cert.Pem"},
        {"H/.cache/app", "x.\xe2\x84\xaa"
                         "ey"}, // Kelvin sign: folds to "k" in the full rules
        {"H/.cache/app",
         "\xd0\x97\xd0\xb0\xd0\xb3\xd1\x80\xd1\x83\xd0\xb7\xd0\xba\xd0\xb8"}, // "Загрузки"
        {"H/.cache/app", "bad\xff.log"},                                      // not UTF-8
        {"H/Загрузки", "setup.deb"},
        {"H/Документы/sub", "a.txt"},
        {"H/.cacheOld", "x"},
        {"H/.cache", "x"},
        {"H", "projects"}, // the file is a root itself
        {"H", "notes.txt"},
        {"H/projects/build", "out.o"},
        {"H/Downloads/junk", "a"},
        {"/", "x"},
        {"/etc", "passwd"},
    };
    for (const QStringList &rootSet : {roots, QStringList{QStringLiteral("/")},
                                       QStringList{fixture.home + QStringLiteral("/.cache/app")}}) {
        for (const Row &row : rows) {
            const QString folder = expand(row.folder, fixture);
            const QString path =
                (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) +
                QFile::decodeName(row.name);
            SCOPED_TRACE(path.toStdString() + " with roots " + rootSet.join(u',').toStdString());
            const SafetyValidator::FolderVerdict verdict = validator.judgeFolder(folder, rootSet);
            EXPECT_EQ(validator.allowsFile(verdict, row.name),
                      validator.judgeResolvedPath(path, rootSet).allowed);
        }
    }
}

TEST(CleanerLocations, ParsesUserDirsRelativeToHome)
{
    const QString home = QStringLiteral("/home/user");
    QFile ru(test::dataDir() + QStringLiteral("/cleaner/user-dirs/ru.dirs"));
    ASSERT_TRUE(ru.open(QIODevice::ReadOnly));
    EXPECT_EQ(CleanerLocations::parseUserDirs(ru.readAll(), home),
              (QStringList{QStringLiteral("Рабочий стол"), QStringLiteral("Загрузки"),
                           QStringLiteral("Шаблоны"), QStringLiteral("Общедоступные"),
                           QStringLiteral("Документы"), QStringLiteral("Музыка"),
                           QStringLiteral("Изображения"), QStringLiteral("Видео")}));
    QFile odd(test::dataDir() + QStringLiteral("/cleaner/user-dirs/odd.dirs"));
    ASSERT_TRUE(odd.open(QIODevice::ReadOnly));
    EXPECT_EQ(CleanerLocations::parseUserDirs(odd.readAll(), home),
              (QStringList{QStringLiteral("Work/Papers"), QStringLiteral("Photo \"Archive\"")}));
}

TEST(CleanerLocations, XdgVariablesAndTheRealHomeDecideTheAllowlist)
{
    FixtureHome fixture;
    const QString linkedHome = fixture.base + QStringLiteral("/homelink");
    ASSERT_TRUE(QFile::link(fixture.home, linkedHome));
    // Relative XDG values are ignored, as the XDG rules say.
    const CleanerLocations locations = CleanerLocations::forHome(
        linkedHome, {{QStringLiteral("TMPDIR"), fixture.tmp()},
                     {QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("relative/cache")},
                     {QStringLiteral("XDG_STATE_HOME"), fixture.base + QStringLiteral("/state")}});
    EXPECT_EQ(locations.home, fixture.home);
    const QStringList expected{fixture.tmp(),
                               fixture.cache(),
                               fixture.base + QStringLiteral("/state"),
                               CleanerLocations::realPath(QStringLiteral("/var/tmp")),
                               fixture.cache() + QStringLiteral("/pip"),
                               fixture.cache() + QStringLiteral("/go-build"),
                               fixture.cache() + QStringLiteral("/yarn"),
                               fixture.home + QStringLiteral("/.npm/_cacache"),
                               fixture.home + QStringLiteral("/.cargo/registry/cache"),
                               fixture.home + QStringLiteral("/.gradle/caches")};
    EXPECT_EQ(locations.allowlist(), expected);
}
