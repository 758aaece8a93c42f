/*
 * Checks the tree model behind a cleaner category's review list, and the CleanerText helpers it
 * formats with. Each test builds a CleanerCategoryResult from File rows through resultOf, hands it
 * over with setResult, and reads it back through the standard item-model API: folders at the top
 * level, their files below. The fixture's tick handler logs every tick request and, in place of
 * the engine, writes the ticks into the result's unticked bits and sets the result again. A check
 * box click therefore comes back through setResult before the test reads the new state. The last
 * test calls CleanerText directly in English and Russian.
 */
#include "ui/cleaner/CleanerReviewModel.h"

#include "ui/cleaner/CleanerText.h"

#include <QPersistentModelIndex>
#include <QTreeView>

#include "ui/cleaner/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace norv;

namespace {

// Two locales cover the formatting rules the tests rely on: English groups thousands as 1,234 and
// has two plural forms, while Russian writes a decimal comma and picks among three forms, as in 1
// файл, 2 файла, 5 файлов.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kRussian(QLocale::Russian, QLocale::Russia);
// A fixed now, shared by every model and by resultOf, so that ages come out exact: a file with
// ageDays 40 is given a time 40 × 86400 seconds before it and shows as 40 days.
const QDateTime kNow(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
constexpr qint64 kDay = 86400;

// One scanned file for resultOf. Folder and name are raw bytes, so a test can pass bytes that are
// not valid UTF-8. When shared is set, deleting the file frees nothing, and it is left out of its
// folder's size (the hard-link case in NotesSayWhyAFileStaysOrFreesNothing).
struct File
{
    QByteArray folder;
    QByteArray name;
    qint64 size;
    double ageDays;
    bool shared = false;
};

// Builds a selected userCaches result with one item per file, in the given order. Item indexes
// therefore equal list positions, which is what the tick handler's entries and the failures map
// refer to. Each item gets its own inode, 101 upward, and a time ageDays before kNow; fractions of
// a second are dropped, so 0.01 days becomes 864 seconds.
CleanerCategoryResult resultOf(const QList<File> &files)
{
    CleanerCategoryResult result;
    result.category = CleanerCategory::userCaches;
    result.isSelected = true;
    quint64 inode = 100;
    for (const File &file : files) {
        result.items.append(file.folder, file.name, CleanerCategory::userCaches, file.size, 1,
                            ++inode, kNow.toSecsSinceEpoch() - qint64(file.ageDays * kDay),
                            file.shared);
    }
    return result;
}

/** The names of the rows under `parent`, in view order. */
QStringList names(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList out;
    for (int row = 0; row < model.rowCount(parent); ++row)
        out << model.index(row, 0, parent).data().toString();
    return out;
}

class ReviewModelTest : public ::testing::Test
{
protected:
    ReviewModelTest()
    {
        // Three roots, one nested inside another, and /home/u as home. Folder labels are made
        // relative to the closest root, and the home prefix is shortened to ~, as the first test
        // checks.
        model.setRoots({QStringLiteral("/home/u/.cache"), QStringLiteral("/home/u/.cache/app"),
                        QStringLiteral("/tmp")},
                       QStringLiteral("/home/u"));
        model.setTickHandler([this](const QList<qsizetype> &entries, bool ticked) {
            asked.append({entries, ticked});
            // Stand in for the engine: apply the ticks and hand the result back.
            CleanerCategoryResult next = model.result();
            // resultOf never fills unticked, so it is grown to the item count before any bit is
            // set. A set bit means the item is left out of the clean.
            next.unticked.resize(next.items.size());
            for (qsizetype entry : entries)
                next.unticked.setBit(entry, !ticked);
            // Setting the result again is what refreshes the check states that the tests then
            // read.
            model.setResult(next);
        });
    }

    // Locale and clock are both fixed, so sizes and ages format the same on every run.
    CleanerReviewModel model{kEnglish, [] { return kNow; }};
    QList<std::pair<QList<qsizetype>, bool>> asked;
};

} // namespace

TEST_F(ReviewModelTest, FoldersAreShownRelativeToTheirClosestRoot)
{
    model.setResult(resultOf({
        {"/home/u/.cache/app", "direct", 1, 1},
        {"/home/u/.cache/app/deep/er", "nested", 1, 1},
        {"/home/u/.cache/other", "x", 1, 1},
        {"/home/u/.cache", "top", 1, 1},
        {"/tmp", "t", 1, 1},
        {"/srv/elsewhere", "e", 1, 1},
    }));
    model.sort(CleanerReviewModel::nameColumn, Qt::AscendingOrder);
    // A root keeps its full path, with the home prefix written as ~. A folder below a root is
    // shown relative to the deepest root that holds it, so .../app/deep/er becomes deep/er rather
    // than app/deep/er. /srv/elsewhere lies under no root and stays whole. In ascending name order
    // the leading / sorts first and ~ sorts last.
    EXPECT_EQ(names(model),
              (QStringList{QStringLiteral("/srv/elsewhere"), QStringLiteral("/tmp"),
                           QStringLiteral("deep/er"), QStringLiteral("other"),
                           QStringLiteral("~/.cache"), QStringLiteral("~/.cache/app")}));
    // The whole path stays in the tool tip and in what a row stands for.
    const QModelIndex deep = model.index(2, 0);
    // path() gives the full path of a folder row, and for a file row the folder's path joined with
    // the file name.
    EXPECT_EQ(model.path(deep), QStringLiteral("/home/u/.cache/app/deep/er"));
    EXPECT_EQ(model.path(model.index(0, 0, deep)),
              QStringLiteral("/home/u/.cache/app/deep/er/nested"));
    EXPECT_TRUE(deep.data(Qt::ToolTipRole).toString().contains(QStringLiteral("app/deep/er")));
}

TEST_F(ReviewModelTest, FoldersOfSeveralRunsAreOneRow)
{
    model.setResult(resultOf({
        {"/tmp/a", "1", 10, 1},
        {"/tmp/b", "2", 10, 1},
        {"/tmp/a", "3", 10, 1},
    }));
    // Items 0 and 2 share /tmp/a even though an item of /tmp/b lies between them. They still make
    // a single folder row, so the top level has two rows in all.
    ASSERT_EQ(model.rowCount(), 2);
    model.sort(CleanerReviewModel::nameColumn, Qt::AscendingOrder);
    EXPECT_EQ(names(model, model.index(0, 0)),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(model.index(0, CleanerReviewModel::noteColumn).data().toString(),
              QStringLiteral("2 files"));
}

TEST_F(ReviewModelTest, SortingBySizeAndAgeBothWaysKeepsTheViewsRows)
{
    model.setResult(resultOf({
        {"/tmp/small", "old", 10, 300},
        {"/tmp/small", "new", 20, 2},
        {"/tmp/big", "mid", 5000, 40},
        {"/tmp/big", "young", 1, 0.01},
    }));
    const auto folderOf = [&](const char *name) {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == QLatin1String(name))
                return model.index(row, 0);
        }
        return QModelIndex();
    };
    // Opened, the list shows the largest first.
    EXPECT_EQ(names(model), (QStringList{QStringLiteral("big"), QStringLiteral("small")}));
    // Inside a folder the default order is also largest first: new (20 B) comes before old (10 B).
    EXPECT_EQ(names(model, folderOf("small")),
              (QStringList{QStringLiteral("new"), QStringLiteral("old")}));

    // A persistent index survives a layout change but not a model reset. Keeping one on old
    // therefore checks that each sort moves rows instead of rebuilding the model.
    const QPersistentModelIndex old = model.index(1, 0, folderOf("small"));
    ASSERT_EQ(old.data().toString(), QStringLiteral("old"));
    struct Case
    {
        int column;
        Qt::SortOrder order;
        QStringList folders;
        QStringList small;
    };
    // The folder totals decide the folder order: small holds 10 + 20 = 30 B and big holds 5000 + 1
    // = 5001 B. By age, the ascending order puts big before small, and inside small the younger
    // file new (2 days) comes before old (300 days).
    const Case cases[] = {
        {CleanerReviewModel::sizeColumn,
         Qt::AscendingOrder,
         {QStringLiteral("small"), QStringLiteral("big")},
         {QStringLiteral("old"), QStringLiteral("new")}},
        {CleanerReviewModel::ageColumn,
         Qt::AscendingOrder,
         {QStringLiteral("big"), QStringLiteral("small")},
         {QStringLiteral("new"), QStringLiteral("old")}},
        {CleanerReviewModel::ageColumn,
         Qt::DescendingOrder,
         {QStringLiteral("small"), QStringLiteral("big")},
         {QStringLiteral("old"), QStringLiteral("new")}},
        {CleanerReviewModel::sizeColumn,
         Qt::DescendingOrder,
         {QStringLiteral("big"), QStringLiteral("small")},
         {QStringLiteral("new"), QStringLiteral("old")}},
    };
    for (const Case &c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(names(model), c.folders) << c.column << ' ' << c.order;
        EXPECT_EQ(names(model, folderOf("small")), c.small) << c.column << ' ' << c.order;
        // A row the view holds on to follows its file.
        EXPECT_EQ(old.data().toString(), QStringLiteral("old"));
        EXPECT_EQ(old.parent(), folderOf("small"));
    }
    // After the last case, which is size descending, row 0 of big is mid, 40 days old, and row 0
    // of small is new, 2 days old. The top folder row is big, whose 5001 B round to 5 KB.
    EXPECT_EQ(model.index(0, CleanerReviewModel::ageColumn, folderOf("big")).data().toString(),
              QStringLiteral("40 days"));
    EXPECT_EQ(model.index(0, CleanerReviewModel::ageColumn, folderOf("small")).data().toString(),
              QStringLiteral("2 days"));
    EXPECT_EQ(model.index(0, CleanerReviewModel::sizeColumn).data().toString(),
              QStringLiteral("5 KB"));
}

TEST_F(ReviewModelTest, AFolderCheckBoxFollowsItsFilesAndTicksThemAll)
{
    model.setResult(
        resultOf({{"/tmp/a", "1", 10, 1}, {"/tmp/a", "2", 10, 1}, {"/tmp/b", "3", 10, 1}}));
    model.sort(CleanerReviewModel::nameColumn, Qt::AscendingOrder);
    const QModelIndex a = model.index(0, 0);
    const auto state = [&](const QModelIndex &index) {
        return Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    };
    EXPECT_EQ(state(a), Qt::Checked);
    // Unticking one of a's two files leaves the folder partly checked. The fixture's handler has
    // already applied the tick when setData returns.
    ASSERT_TRUE(model.setData(model.index(1, 0, a), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(state(a), Qt::PartiallyChecked);
    EXPECT_EQ(state(model.index(1, 0)), Qt::Checked); // the other folder is untouched
    // A click on a partly checked folder ticks all its files.
    ASSERT_TRUE(model.setData(a, Qt::Checked, Qt::CheckStateRole));
    // Ticking the folder asks for every item under it, here items 0 and 1, and not only the item
    // that was unticked.
    EXPECT_EQ(asked.last(), (std::pair<QList<qsizetype>, bool>{{0, 1}, true}));
    EXPECT_EQ(state(a), Qt::Checked);
    ASSERT_TRUE(model.setData(a, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(state(a), Qt::Unchecked);
    EXPECT_EQ(state(model.index(0, 0, a)), Qt::Unchecked);
    // Only column 0 carries a check box; the other columns of the same row do not.
    EXPECT_TRUE(model.flags(a).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(a.siblingAtColumn(1)).testFlag(Qt::ItemIsUserCheckable));
}

TEST_F(ReviewModelTest, NotesSayWhyAFileStaysOrFreesNothing)
{
    CleanerCategoryResult result = resultOf({
        {"/tmp/a", "linked", 4000, 1, true},
        {"/tmp/a", "denied", 10, 1},
        {"/tmp/a", "busy", 10, 1},
        {"/tmp/a", "odd", 10, 1},
    });
    // Failures map item indexes to reasons. The strerror text for EACCES and the known in-use
    // phrase are shown translated, while an unknown reason (item 3) is shown exactly as given, the
    // same in both locales.
    result.failures = {{1, QString::fromLocal8Bit(std::strerror(EACCES))},
                       {2, QStringLiteral("in use by a running program")},
                       {3, QStringLiteral("something new")}};
    // A fresh model for each locale; the fixture's own model stays English.
    for (const QLocale &locale : {kEnglish, kRussian}) {
        CleanerReviewModel review(locale, [] { return kNow; });
        review.setResult(result);
        const QModelIndex folder = review.index(0, 0);
        QHash<QString, QString> notes;
        for (int row = 0; row < review.rowCount(folder); ++row) {
            notes.insert(
                review.index(row, 0, folder).data().toString(),
                review.index(row, CleanerReviewModel::noteColumn, folder).data().toString());
        }
        const bool russian = locale == kRussian;
        EXPECT_EQ(notes.value(QStringLiteral("linked")),
                  russian ? QStringLiteral("Жёсткая ссылка: удаление не освободит места")
                          : QStringLiteral("Hard link: deleting it frees no space"));
        EXPECT_EQ(notes.value(QStringLiteral("denied")), russian
                                                             ? QStringLiteral("Нет прав доступа")
                                                             : QStringLiteral("Permission denied"));
        EXPECT_EQ(notes.value(QStringLiteral("busy")),
                  russian ? QStringLiteral("Используется запущенной программой")
                          : QStringLiteral("In use by a running program"));
        EXPECT_EQ(notes.value(QStringLiteral("odd")), QStringLiteral("something new"));
        // The folder frees what its unshared files hold, and counts what failed.
        EXPECT_EQ(review.index(0, CleanerReviewModel::sizeColumn).data().toString(),
                  russian ? QStringLiteral("30 Б") : QStringLiteral("30 B"));
        // The folder's 30 B are the three unshared 10 B files, without the linked file's 4000 B.
        // The note still counts all 4 files, and its 3 not deleted are items 1 to 3 from the
        // failures map.
        EXPECT_EQ(review.index(0, CleanerReviewModel::noteColumn).data().toString(),
                  russian ? QStringLiteral("4 файла · 3 не удалены")
                          : QStringLiteral("4 files · 3 not deleted"));
        // failedRole on the folder row reports that some file under it failed.
        EXPECT_TRUE(review.index(0, 0).data(CleanerReviewModel::failedRole).toBool());
    }
}

TEST_F(ReviewModelTest, NamesFromTheDiskArePlainSingleLines)
{
    model.setResult(resultOf({
        {"/tmp/<b>dir</b>", QByteArray("bad\xff\xfe") + "name", 1, 1},
        {"/tmp/<b>dir</b>", "two\nlines\tand<i>tags</i>", 1, 1},
    }));
    model.sort(CleanerReviewModel::nameColumn, Qt::AscendingOrder);
    const QModelIndex folder = model.index(0, 0);
    // Markup in a folder name is shown as literal text in the display role, and it is escaped in
    // the tool tip so that it cannot render there.
    EXPECT_EQ(folder.data().toString(), QStringLiteral("<b>dir</b>"));
    EXPECT_TRUE(folder.data(Qt::ToolTipRole).toString().contains(QStringLiteral("&lt;b&gt;")));
    const QStringList files = names(model, folder);
    // Each invalid byte becomes one U+FFFD. Newline and tab become spaces, so the name stays on a
    // single line, and tags stay as plain text.
    EXPECT_EQ(files.at(0), QStringLiteral("bad\ufffd\ufffdname"));
    EXPECT_EQ(files.at(1), QStringLiteral("two lines and<i>tags</i>"));
    EXPECT_TRUE(model.index(1, 0, folder)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("&lt;i&gt;")));
}

TEST(CleanerTextTest, AgesAndCountsFollowEachLanguagesPlurals)
{
    struct Case
    {
        double days;
        QString english;
        QString russian;
    };
    // Boundaries shown here: under an hour, then hours, then days up to at least 59, months from
    // 61 days, and years from 400 days.
    const Case ages[] = {
        {0.01, QStringLiteral("under an hour"), QStringLiteral("меньше часа")},
        {1.0 / 24, QStringLiteral("1 hour"), QStringLiteral("1 час")},
        {3.0 / 24, QStringLiteral("3 hours"), QStringLiteral("3 часа")},
        {1, QStringLiteral("1 day"), QStringLiteral("1 день")},
        {22, QStringLiteral("22 days"), QStringLiteral("22 дня")},
        {59, QStringLiteral("59 days"), QStringLiteral("59 дней")},
        {61, QStringLiteral("2 months"), QStringLiteral("2 месяца")},
        {400, QStringLiteral("1 year"), QStringLiteral("1 год")},
        {365 * 5 + 2, QStringLiteral("5 years"), QStringLiteral("5 лет")},
    };
    for (const Case &c : ages) {
        const qint64 modified = kNow.toSecsSinceEpoch() - qint64(c.days * kDay);
        EXPECT_EQ(CleanerText::age(modified, kNow, kEnglish), c.english);
        EXPECT_EQ(CleanerText::age(modified, kNow, kRussian), c.russian);
    }
    // Russian picks the form from the last two digits: 1 and 21 take файл; 2 and 104 take файла;
    // 0, 5, 11 and 112 take файлов.
    const std::pair<qint64, QString> russianFiles[] = {
        {1, QStringLiteral("1 файл")},      {2, QStringLiteral("2 файла")},
        {5, QStringLiteral("5 файлов")},    {11, QStringLiteral("11 файлов")},
        {21, QStringLiteral("21 файл")},    {112, QStringLiteral("112 файлов")},
        {104, QStringLiteral("104 файла")}, {0, QStringLiteral("0 файлов")},
    };
    for (const auto &[count, text] : russianFiles)
        EXPECT_EQ(CleanerText::files(count, kRussian), text);
    EXPECT_EQ(CleanerText::files(1, kEnglish), QStringLiteral("1 file"));
    // English groups thousands with commas, even in a count of files.
    EXPECT_EQ(CleanerText::files(1234567, kEnglish), QStringLiteral("1,234,567 files"));
    EXPECT_EQ(CleanerText::bytes(0, kEnglish), QStringLiteral("0 B"));
    EXPECT_EQ(CleanerText::bytes(0, kRussian), QStringLiteral("0 Б"));
    // 38,200,000 B is 38.2 MB in units of 1000 B, written here with the Russian decimal comma;
    // binary units would give 36.4.
    EXPECT_EQ(CleanerText::bytes(38'200'000, kRussian), QStringLiteral("38,2 МБ"));
}
