/*
 * Checks installed::helperProgram and installed::document, which find a helper program and a
 * documentation file relative to a given program folder. Each case builds a throwaway tree in a
 * QTemporaryDir, so search orders and refusals are exercised without touching any real
 * installation.
 */
#include "platform/linux/common/InstalledFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norv;

namespace {

// Creates the parent folders first. It gives owner-only permissions and adds the owner execute bit
// only when asked, so cases can tell runnable files from plain ones. ASSERT_TRUE here returns only
// from this helper.
void writeFile(const QString &path, bool executable)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
}

// One row per layout; name feeds SCOPED_TRACE so a failing row can be identified.
struct HelperCase
{
    const char *name;
    /** Files under the temporary root: "+path" executable, "-path" not. */
    std::vector<const char *> files;
    /** Where the program runs, relative to the root. */
    const char *programDir;
    /** The helper expected, relative to the root; empty for none. */
    const char *expected;
};

} // namespace

// The program finds norv-reclaim wherever its tree was put: installed, beside it, or the build
// tree's tools folder; nothing is compiled in, so a moved tree still works.
TEST(InstalledFiles, FindsHelperProgramsRelativeToTheProgram)
{
    const std::vector<HelperCase> cases{
        {"installed prefix",
         {"+usr/bin/norv", "+usr/libexec/norv/norv-reclaim"},
         "usr/bin",
         "usr/libexec/norv/norv-reclaim"},
        {"beside the program wins",
         {"+opt/norv-reclaim", "+libexec/norv/norv-reclaim"},
         "opt",
         "opt/norv-reclaim"},
        {"build tree",
         {"+build/src/app/norv", "+build/src/tools/norv-reclaim/norv-reclaim"},
         "build/src/app",
         "build/src/tools/norv-reclaim/norv-reclaim"},
        {"not executable is skipped",
         {"-usr/bin/norv-reclaim", "+usr/libexec/norv/norv-reclaim"},
         "usr/bin",
         "usr/libexec/norv/norv-reclaim"},
        {"a folder of that name is not a program", {"+usr/bin/norv-reclaim/x"}, "usr/bin", ""},
        {"missing", {"+usr/bin/norv"}, "usr/bin", ""},
    };
    for (const HelperCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // file + 1 drops the leading marker and file[0] picks the execute bit; for example
        // "-usr/bin/norv-reclaim" is written to usr/bin/norv-reclaim without execute permission.
        for (const char *file : c.files)
            writeFile(root.filePath(QString::fromLatin1(file + 1)), file[0] == '+');
        const QString found = installed::helperProgram(
            QStringLiteral("norv-reclaim"), root.filePath(QString::fromLatin1(c.programDir)));
        // The found path is compared with the canonical form of the expected file, so the lookup
        // must return canonical paths. An empty expected string means no helper, which is compared
        // as a null QString.
        const QString expected =
            *c.expected
                ? QFileInfo(root.filePath(QString::fromLatin1(c.expected))).canonicalFilePath()
                : QString();
        EXPECT_EQ(found, expected);
    }
}

TEST(InstalledFiles, HelperNamesArePlainNames)
{
    QTemporaryDir root;
    // The nested file is executable, so only the name's slash can cause the refusal below.
    writeFile(root.filePath(QStringLiteral("bin/sub/x")), true);
    EXPECT_EQ(
        installed::helperProgram(QStringLiteral("sub/x"), root.filePath(QStringLiteral("bin"))),
        QString());
    // An empty helper name is refused as well.
    EXPECT_EQ(installed::helperProgram(QString(), root.filePath(QStringLiteral("bin"))), QString());
}

TEST(InstalledFiles, FindsDocumentsInTheOverrideThePrefixThenTheDataFolders)
{
    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("prefix/bin"));
    QDir().mkpath(programDir);
    const QString data = root.filePath(QStringLiteral("data"));
    // A relative entry comes before the real data folder. NORV_DOCS_DIR is cleared so a setting
    // from outside the test cannot change the first lookup.
    qputenv("XDG_DATA_DIRS", ("relative/share:" + data).toUtf8());
    qunsetenv("NORV_DOCS_DIR");

    // Each later step adds the document at a place searched earlier and expects the lookup to
    // switch to it. The order is data folder, then prefix/share/doc/norv above the program's bin
    // folder, then the override.
    EXPECT_EQ(installed::document(QStringLiteral("permissions.md"), programDir), QString());

    writeFile(data + QStringLiteral("/doc/norv/permissions.md"), false);
    EXPECT_EQ(installed::document(QStringLiteral("permissions.md"), programDir),
              data + QStringLiteral("/doc/norv/permissions.md"));

    writeFile(root.filePath(QStringLiteral("prefix/share/doc/norv/permissions.md")), false);
    EXPECT_EQ(installed::document(QStringLiteral("permissions.md"), programDir),
              root.filePath(QStringLiteral("prefix/share/doc/norv/permissions.md")));

    writeFile(root.filePath(QStringLiteral("override/permissions.md")), false);
    qputenv("NORV_DOCS_DIR", root.filePath(QStringLiteral("override")).toUtf8());
    EXPECT_EQ(installed::document(QStringLiteral("permissions.md"), programDir),
              root.filePath(QStringLiteral("override/permissions.md")));

    // A name that climbs out with ".." finds nothing, even though the override folder holds that
    // file.
    EXPECT_EQ(installed::document(QStringLiteral("../override/permissions.md"), programDir),
              QString());
    // Both variables are cleared so later tests in this process see neither setting.
    qunsetenv("NORV_DOCS_DIR");
    qunsetenv("XDG_DATA_DIRS");
}
