/*
 * Tests L10n lookup, formatting and language choice, and the loading of string tables from JSON
 * files. tr is driven with a hand-made three-language table through a fallback chain. It tries the
 * locale's language, then the desktop language passed as a code, then English, and finally returns
 * the key itself. systemLanguage chooses that desktop code from a preference list, limited to
 * shipped languages. format fills printf-style placeholders in order, using the locale's number
 * format. The last test shows that loadDirectory reports the file that is missing or broken.
 */
#include "core/common/L10n.h"
#include "core/common/StringTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using norv::L10n;
using norv::StringTables;

namespace {

// A third shipped language lets the desktop-chosen step be told apart from the English step.
StringTables sampleTables()
{
    // Russian holds an empty text and a text equal to its key, German holds keys that Russian
    // lacks, and English overlaps both, so every fallback step can be reached by some row.
    return StringTables({
        {QStringLiteral("ru"),
         {{QStringLiteral("both"), QStringLiteral("ru:both")},
          {QStringLiteral("emptyInRussian"), QString()},
          {QStringLiteral("keyAsText"), QStringLiteral("keyAsText")},
          {QStringLiteral("russianOnly"), QStringLiteral("ru:russianOnly")}}},
        {QStringLiteral("en"),
         {{QStringLiteral("both"), QStringLiteral("en:both")},
          {QStringLiteral("emptyInRussian"), QStringLiteral("en:emptyInRussian")},
          {QStringLiteral("keyAsText"), QStringLiteral("en:keyAsText")},
          {QStringLiteral("englishOnly"), QStringLiteral("en:englishOnly")},
          {QStringLiteral("germanAndEnglish"), QStringLiteral("en:germanAndEnglish")}}},
        {QStringLiteral("de"),
         {{QStringLiteral("germanOnly"), QStringLiteral("de:germanOnly")},
          {QStringLiteral("germanAndEnglish"), QStringLiteral("de:germanAndEnglish")},
          {QStringLiteral("emptyInGerman"), QString()}}},
    });
}

// One lookup row: name labels a failure, locale is the chosen language, systemLanguage is the
// desktop language code, and expected is what tr must return.
struct LookupCase
{
    const char *name;
    QLocale locale;
    const char *systemLanguage;
    const char *key;
    const char *expected;
};

TEST(L10nTest, FallsBackFromChosenLanguageToDesktopLanguageToEnglishToKey)
{
    const StringTables tables = sampleTables();
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // An empty text is skipped in the chosen table but accepted from the desktop table. So with
    // Russian both chosen and desktop, the empty Russian text is returned. A text equal to its key
    // is still skipped in that case, which is why keyAsText reaches English. The C locale and
    // AnyLanguage both behave as Russian.
    const LookupCase cases[] = {
        {"chosen language wins", ru, "de", "both", "ru:both"},
        {"English chosen", en, "ru", "both", "en:both"},
        {"key only in English, Russian chosen", ru, "ru", "englishOnly", "en:englishOnly"},
        {"key in no table shows the key", ru, "ru", "nowhere", "nowhere"},
        {"key in no table, English chosen", en, "en", "nowhere", "nowhere"},
        {"C locale has no language: Russian", QLocale::c(), "en", "both", "ru:both"},
        {"AnyLanguage has no language: Russian", QLocale(QLocale::AnyLanguage), "en", "both",
         "ru:both"},
        {"key only in the desktop table", ru, "de", "germanOnly", "de:germanOnly"},
        {"desktop table comes before English", ru, "de", "germanAndEnglish", "de:germanAndEnglish"},
        {"empty chosen text falls through to English", ru, "en", "emptyInRussian",
         "en:emptyInRussian"},
        {"empty chosen text falls through past a desktop table without the key", ru, "de",
         "emptyInRussian", "en:emptyInRussian"},
        {"empty text in the desktop table is an answer", ru, "de", "emptyInGerman", ""},
        {"desktop table is the chosen one: its empty text is an answer", ru, "ru", "emptyInRussian",
         ""},
        {"text equal to its key counts as missing", ru, "ru", "keyAsText", "en:keyAsText"},
        {"English chosen: Russian-only key via the desktop table", en, "ru", "russianOnly",
         "ru:russianOnly"},
        {"English chosen: no step back to English", en, "en", "russianOnly", "russianOnly"},
        {"unshipped language goes to the desktop table", QLocale(QLocale::French), "ru", "both",
         "ru:both"},
    };
    for (const LookupCase &c : cases) {
        // The desktop language goes in as a plain code, so these rows do not depend on the
        // machine's real locale settings.
        EXPECT_EQ(L10n::tr(QString::fromUtf8(c.key), c.locale, tables,
                           QString::fromUtf8(c.systemLanguage)),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(L10nTest, LanguageCodeOfALocaleWithoutLanguageIsRussian)
{
    EXPECT_EQ(L10n::languageCode(QLocale(QStringLiteral("ru_RU"))), QStringLiteral("ru"));
    EXPECT_EQ(L10n::languageCode(QLocale(QStringLiteral("en_US"))), QStringLiteral("en"));
    EXPECT_EQ(L10n::languageCode(QLocale(QStringLiteral("de_AT"))), QStringLiteral("de"));
    // A locale without a language maps to "ru", the same default that tr applies to the C locale.
    EXPECT_EQ(L10n::languageCode(QLocale::c()), QStringLiteral("ru"));
}

TEST(L10nTest, DesktopLanguageIsTheFirstPreferredShippedLanguageElseEnglish)
{
    // Only the language list of these tables matters here, so both tables are empty.
    const StringTables shipped({{QStringLiteral("ru"), {}}, {QStringLiteral("en"), {}}});
    struct Case
    {
        QStringList uiLanguages;
        const char *expected;
    } const cases[] = {
        {{QStringLiteral("ru-RU")}, "ru"},
        {{QStringLiteral("de-DE"), QStringLiteral("ru-RU"), QStringLiteral("en-US")}, "ru"},
        {{QStringLiteral("en-GB"), QStringLiteral("ru")}, "en"},
        {{QStringLiteral("fr-FR")}, "en"},
        {{QStringLiteral("C")}, "en"},
        {{}, "en"},
    };
    // The first entry in preference order whose language is shipped wins, and the region is
    // ignored. For "de-DE, ru-RU, en-US" German is skipped and "ru" is chosen, while "en-GB, ru"
    // gives "en". With no shipped match, or an empty list, the result is "en".
    for (const Case &c : cases) {
        EXPECT_EQ(L10n::systemLanguage(shipped, c.uiLanguages), QString::fromUtf8(c.expected))
            << c.uiLanguages.join(u',').toStdString();
    }
}

TEST(L10nTest, BuiltInTablesAnswerInTheLocaleLanguage)
{
    // These calls read the built-in tables, and a key that is in none of them comes back
    // unchanged.
    EXPECT_EQ(L10n::tr(QStringLiteral("nav.systemMonitor"), QLocale(QStringLiteral("en_US"))),
              QStringLiteral("System Monitor"));
    EXPECT_EQ(L10n::tr(QStringLiteral("nav.systemMonitor"), QLocale(QStringLiteral("ru_RU"))),
              QStringLiteral("Системный монитор"));
    EXPECT_EQ(L10n::tr(QStringLiteral("no.such.key"), QLocale(QStringLiteral("en_US"))),
              QStringLiteral("no.such.key"));
}

TEST(L10nTest, FormatFillsPrintfStylePlaceholdersInOrder)
{
    const QLocale ru(QStringLiteral("ru_RU"));
    // %@ and %s take strings, while %d, %ld, %lld and %u take integers. Flags, width and precision
    // apply as in printf, so %02d of 5 gives "05". The Russian locale uses a decimal comma
    // ("12,7") and adds no grouping to "12345". A placeholder with no argument left, an unknown
    // conversion and a lone trailing '%' are all copied unchanged, and "%%" becomes "%".
    struct Case
    {
        const char *pattern;
        QVariantList arguments;
        QLocale locale;
        const char *expected;
    } const cases[] = {
        {"Освобождено: %@", {QStringLiteral("1,5 ГБ")}, QLocale::c(), "Освобождено: 1,5 ГБ"},
        {"Range: %d–%d RPM", {1200, 6000}, QLocale::c(), "Range: 1200–6000 RPM"},
        {"%d s", {qint64(-5)}, QLocale::c(), "-5 s"},
        {"%ld and %lld and %u", {7, 8, 9u}, QLocale::c(), "7 and 8 and 9"},
        {"%.1f%%", {12.6}, QLocale::c(), "12.6%"},
        {"%.1f%%", {12.65}, ru, "12,7%"},
        {"%.0f GB", {12345.0}, ru, "12345 GB"},
        {"%02d:%02d", {2, 5}, QLocale::c(), "02:05"},
        {"%s then %@", {QStringLiteral("a"), QStringLiteral("b")}, QLocale::c(), "a then b"},
        {"missing %d and %@", {1}, QLocale::c(), "missing 1 and %@"},
        {"unknown %q stays", {1}, QLocale::c(), "unknown %q stays"},
        {"trailing %", {}, QLocale::c(), "trailing %"},
        {"100%% sure", {}, QLocale::c(), "100% sure"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(L10n::format(QString::fromUtf8(c.pattern), c.arguments, c.locale),
                  QString::fromUtf8(c.expected))
            << c.pattern;
    }
}

TEST(StringTablesTest, LoadingFailsNamingTheMissingOrBrokenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QIODevice::WriteOnly truncates the file, so each call replaces the file's earlier content. A
    // failed ASSERT_TRUE inside the lambda returns only from the lambda, not from the test.
    auto write = [&](const char *name, const QByteArray &content) {
        QFile file(QDir(dir.path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    const QStringList required{QStringLiteral("ru"), QStringLiteral("en")};
    QString error;

    // "b" holds a number, not text, yet the file still loads; the last check of this test covers
    // that value.
    write("en.json", R"({"a": "A", "b": 1})");
    // Only en.json exists, so loading fails and the error holds the full path of the missing
    // ru.json.
    EXPECT_FALSE(StringTables::loadDirectory(dir.path(), required, &error));
    EXPECT_TRUE(error.contains(QDir(dir.path()).filePath(QStringLiteral("ru.json"))))
        << error.toStdString();

    // A top-level array instead of an object is rejected, and the error names that file.
    write("ru.json", R"(["not", "an", "object"])");
    EXPECT_FALSE(StringTables::loadDirectory(dir.path(), required, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ru.json"))) << error.toStdString();

    write("ru.json", R"({"a": "А"})");
    const std::optional<StringTables> loaded =
        StringTables::loadDirectory(dir.path(), required, &error);
    ASSERT_TRUE(loaded);
    // languages() lists "en" before "ru" even though required names Russian first.
    EXPECT_EQ(loaded->languages(), QStringList({QStringLiteral("en"), QStringLiteral("ru")}));
    EXPECT_EQ(loaded->text(QStringLiteral("ru"), QStringLiteral("a")), QStringLiteral("А"));
    // A value that is not text is skipped, not taken as an empty text.
    EXPECT_FALSE(loaded->text(QStringLiteral("en"), QStringLiteral("b")));
}

} // namespace
