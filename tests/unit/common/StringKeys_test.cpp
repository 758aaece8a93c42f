// Keeps the Russian and English string tables complete and in step with the code that looks texts
// up. The source scan runs over everything under src/, so it grows with the code base.

#include "core/common/NorvDestination.h"
#include "core/common/StringTables.h"
#include "core/settings/SettingsEnums.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

using norv::StringTables;

namespace {

// The two language codes whose tables must be complete and agree with each other.
const QString kRu = QStringLiteral("ru");
const QString kEn = QStringLiteral("en");

// Sorting lets the key lists of the two tables be compared without depending on their iteration
// order.
QStringList sortedKeys(const StringTables::Table &table)
{
    QStringList keys = table.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// ---- Source scanner ------------------------------------------------------------------------

struct Literal
{
    // The literal's contents as written between its delimiters; for ordinary strings each
    // backslash escape is kept as its two source characters.
    QString text;
    // Holds at most the last 160 characters. Earlier literals appear there as "" and character
    // literals as ' '.
    QString codeBefore; // the code just before the literal, comments dropped
    // The line on which the literal starts, counting from 1.
    int line = 0;
};

struct ScannedSource
{
    QList<Literal> literals;
    // Line numbers whose // comment contains the marker. Literals on such a line are not reported.
    QSet<int> ignoredLines; // lines whose comment says "not a text key"
};

// Used to walk back over the token before a quote, so the scanner can tell a digit separator from
// a character literal.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

/**
 * Splits C++ source into string literals and the code around them, skipping comments, character
 * literals and digit separators (1'000), and reading raw strings.
 */
ScannedSource scanSource(const QString &source)
{
    // code collects the source with comments and literals replaced. Each literal's codeBefore is
    // cut from it, so the lookup test sees only real code.
    ScannedSource out;
    QString code;
    int line = 1;
    const qsizetype n = source.size();
    auto record = [&](const QString &text, int atLine) {
        out.literals.append({text, code.right(160), atLine});
        // Leaving "" in place of each literal means a second literal in
        // L10n::tr(QStringLiteral("a") + "b") sees `"" + ` before it rather than the tr call.
        code += QStringLiteral("\"\"");
    };

    for (qsizetype i = 0; i < n;) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
        if (c == u'\n') {
            ++line;
            code += c;
            ++i;
        } else if (c == u'/' && next == u'/') {
            // The comment runs up to, but not including, the newline, so the newline branch still
            // counts the line. The marker applies to the line number in force at that point.
            qsizetype end = source.indexOf(u'\n', i);
            if (end < 0)
                end = n;
            if (source.mid(i, end - i).contains(QStringLiteral("not a text key")))
                out.ignoredLines.insert(line);
            i = end;
        } else if (c == u'/' && next == u'*') {
            // An unterminated block comment runs to the end of the source. The newlines inside it
            // are counted, and a single space stands in so the tokens on either side do not join.
            qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            line += int(source.mid(i, end - i).count(u'\n'));
            code += u' ';
            i = end;
        } else if (c == u'R' && next == u'"') {
            const qsizetype open = source.indexOf(u'(', i + 2);
            if (open < 0)
                break;
            // The closing sequence is ')' + delimiter + '"'. For R"x(status.active)x" the
            // delimiter is "x" and the recorded text is status.active.
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            qsizetype end = source.indexOf(close, open + 1);
            if (end < 0)
                end = n;
            // The text is recorded at its opening line, then the line counter moves past any
            // newlines inside it. If the closing sequence is missing, i ends up beyond n and the
            // scan stops.
            const QString text = source.mid(open + 1, end - open - 1);
            record(text, line);
            line += int(text.count(u'\n'));
            i = end + close.size();
        } else if (c == u'"') {
            QString text;
            qsizetype j = i + 1;
            // The string stops at a closing quote or at the end of the line. A backslash and the
            // character after it are both copied, so \" does not end the literal: "escaped \"
            // quote" keeps its backslash.
            for (; j < n && source.at(j) != u'"' && source.at(j) != u'\n'; ++j) {
                if (source.at(j) == u'\\' && j + 1 < n)
                    text += source.at(j++);
                text += source.at(j);
            }
            record(text, line);
            i = j + 1;
        } else if (c == u'\'') {
            qsizetype start = i;
            while (start > 0 && isIdentifierChar(source.at(start - 1)))
                --start;
            // In 1'000'000 the token before each quote begins with a digit, so the quote is a
            // separator and stays in code. In u'"' the token is "u", so the quote opens a
            // character literal and its '"' cannot start a string.
            if (start < i && source.at(start).isDigit()) { // digit separator
                code += c;
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            // Skips to the closing quote, stepping over escaped characters. A single space between
            // quotes then stands in for the character literal.
            for (; j < n && source.at(j) != u'\'' && source.at(j) != u'\n'; ++j) {
                if (source.at(j) == u'\\')
                    ++j;
            }
            code += QStringLiteral("' '");
            i = j + 1;
        } else {
            code += c;
            ++i;
        }
    }
    return out;
}

// A literal given straight to L10n::tr, possibly wrapped (QStringLiteral, u"..."_s, ...).
const QRegularExpression kTrCall(QStringLiteral(
    R"(\bL10n\s*::\s*tr\s*\(\s*(?:(?:QStringLiteral|QString|QString\s*::\s*fromUtf8|QLatin1String(?:View)?|QStringView)\s*\(\s*)?(?:u8|u|U|L)?$)"));

// A literal that has the shape of a text key of one of the text areas.
const QRegularExpression kKeyShape(QStringLiteral(
    R"(^(?:nav|module|status|diag|settings|overview|cleaner|monitor|metric|memory|fan|device|shortcut|menubar|sidebar|island|temp|action|permission|permissions)(?:\.[A-Za-z0-9_]+)+$)"));

// Dotted literals of those areas that name something other than a text: preferences keys, and
// PulseAudio property names used by the audio backends.
const QSet<QString> kNotTextKeys = {
    QStringLiteral("monitor.interval"),
    QStringLiteral("sidebar.monitor.enabled"),
    QStringLiteral("sidebar.monitor.width"),
    QStringLiteral("sidebar.monitor.pinned"),
    QStringLiteral("sidebar.monitor.displayMode"),
    QStringLiteral("sidebar.monitor.displayID"),
    QStringLiteral("device.autoUnlockSeconds"),
    QStringLiteral("device.lockDevices"),
    QStringLiteral("memory.reclaim.intervalMinutes"),
    QStringLiteral("memory.reclaim.thresholdUnit"),
    QStringLiteral("memory.reclaim.thresholdPercent"),
    QStringLiteral("memory.reclaim.thresholdGB"),
    QStringLiteral("island.enabled"),
    QStringLiteral("island.displayMode"),
    QStringLiteral("island.displayID"),
    QStringLiteral("island.verticalOffset"),
    QStringLiteral("island.compactHeight"),
    QStringLiteral("island.expandedHeight"),
    QStringLiteral("island.expandedWidth"),
    QStringLiteral("island.backgroundOpacity"),
    QStringLiteral("island.liquidGlass"),
    QStringLiteral("island.liquidGlassTint"),
    QStringLiteral("island.cornerRadius"),
    QStringLiteral("island.chromeRed"),
    QStringLiteral("island.chromeGreen"),
    QStringLiteral("island.chromeBlue"),
    QStringLiteral("island.accentRed"),
    QStringLiteral("island.accentGreen"),
    QStringLiteral("island.accentBlue"),
    QStringLiteral("island.foregroundRed"),
    QStringLiteral("island.foregroundGreen"),
    QStringLiteral("island.foregroundBlue"),
    QStringLiteral("island.compactWidth"),
    QStringLiteral("island.animationDuration"),
    QStringLiteral("island.autoCollapseSeconds"),
    QStringLiteral("island.hoverDelaySeconds"),
    QStringLiteral("island.notificationDurationSeconds"),
    QStringLiteral("island.maxCompactActivityIcons"),
    QStringLiteral("island.media.expandOnTrackChange"),
    QStringLiteral("island.event.notifications"),
    QStringLiteral("island.widget.order"),
    QStringLiteral("island.settings.liveApply"),
    QStringLiteral("island.nook.section"),
    QStringLiteral("island.nook.focusMode"),
    QStringLiteral("island.nook.focusMinutes"),
    QStringLiteral("island.nook.tasks"),
    QStringLiteral("island.calendar.sources"),
    QStringLiteral("cleaner.customRoots"),
    QStringLiteral("cleaner.exclusions"),
    QStringLiteral("cleaner.tempMinAgeHours"),
    QStringLiteral("device.bus"),
    QStringLiteral("device.bus_path"),
    QStringLiteral("device.class"),
    QStringLiteral("device.description"),
    QStringLiteral("device.form_factor"),
    QStringLiteral("device.icon_name"),
    QStringLiteral("device.string"),
    QStringLiteral("device.api"),
    QStringLiteral("device.product.name"),
    QStringLiteral("device.vendor.name"),
};

// A literal whose last dotted segment is one of these, such as island.pill.svg, is a file name
// rather than a text key.
const QSet<QString> kFileExtensions = {
    QStringLiteral("svg"),  QStringLiteral("png"),     QStringLiteral("json"),
    QStringLiteral("txt"),  QStringLiteral("ics"),     QStringLiteral("desktop"),
    QStringLiteral("ini"),  QStringLiteral("sqlite3"), QStringLiteral("db"),
    QStringLiteral("conf"), QStringLiteral("xml"),
};

struct KeyUse
{
    // The key as written in the literal.
    QString key;
    // "file:line", with the file path relative to the scanned root.
    QString where;
};

/** The keys that a source file looks up, or stores to be looked up later. */
QList<KeyUse> keysUsedIn(const QString &source, const QString &fileName)
{
    // A literal counts if it is passed straight to L10n::tr, whatever its shape, or if it has the
    // key shape and is not on either exclusion list.
    QList<KeyUse> uses;
    const ScannedSource scanned = scanSource(source);
    for (const Literal &literal : scanned.literals) {
        // A literal ending in a dot is a prefix completed at run time; see the expansions below.
        if (literal.text.isEmpty() || literal.text.endsWith(u'.') ||
            scanned.ignoredLines.contains(literal.line))
            continue;
        // Only the literal directly after the call's opening parenthesis matches, because the
        // pattern is anchored at the end of codeBefore.
        const bool lookedUp = kTrCall.match(literal.codeBefore).hasMatch();
        const bool keyShaped = kKeyShape.match(literal.text).hasMatch() &&
                               !kNotTextKeys.contains(literal.text) &&
                               !kFileExtensions.contains(literal.text.section(u'.', -1));
        if (lookedUp || keyShaped)
            uses.append({literal.text, fileName + u':' + QString::number(literal.line)});
    }
    return uses;
}

// ---- Placeholders --------------------------------------------------------------------------

QStringList placeholders(const QString &text)
{
    // Matches "%%", or a conversion with an optional n$ position, flags, width, precision, a
    // length modifier and a conversion letter, where @ counts as a letter. Matches are returned in
    // order with "%%" left out, so "%.1f%%" gives just "%.1f".
    static const QRegularExpression conversion(QStringLiteral(
        R"(%(?:%|(?:\d+\$)?[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|q|z|j|t|L)?[@diuxXoOfFeEgGaAcCsSp]))"));
    QStringList found;
    for (auto it = conversion.globalMatch(text); it.hasNext();) {
        const QString match = it.next().captured();
        if (match != QStringLiteral("%%"))
            found.append(match);
    }
    return found;
}

// ---- Tests ---------------------------------------------------------------------------------

class StringKeysTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so tables is bound before ru and en are taken
    // from it.
    const StringTables &tables = StringTables::builtIn();
    const StringTables::Table &ru = *tables.table(kRu);
    const StringTables::Table &en = *tables.table(kEn);

    // Two separate expectations, so a failure says which language lacks the text and where the key
    // is used.
    void expectKnownInBoth(const QString &key, const QString &where)
    {
        EXPECT_TRUE(ru.contains(key))
            << where.toStdString() << ": " << key.toStdString() << " has no Russian text";
        EXPECT_TRUE(en.contains(key))
            << where.toStdString() << ": " << key.toStdString() << " has no English text";
    }
};

TEST_F(StringKeysTest, BothLanguagesHaveTheSameKeysAndNoEmptyTexts)
{
    // Equal sorted key lists mean neither language has a key the other lacks.
    EXPECT_EQ(sortedKeys(ru), sortedKeys(en));
    for (const StringTables::Table *table : {&ru, &en}) {
        for (auto it = table->begin(); it != table->end(); ++it) {
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
            // A text equal to its key is taken for a missing one by the lookup.
            EXPECT_NE(it.value(), it.key()) << it.key().toStdString();
        }
    }
}

TEST_F(StringKeysTest, CompiledInTablesMatchTheFilesInTheSourceTree)
{
    QString error;
    // NORV_SOURCE_DIR points the test at the JSON files in the source tree. Both the language list
    // and each whole table must equal the compiled-in tables.
    const std::optional<StringTables> onDisk = StringTables::loadDirectory(
        QStringLiteral(NORV_SOURCE_DIR "/resources/i18n"), {kRu, kEn}, &error);
    ASSERT_TRUE(onDisk) << error.toStdString();
    EXPECT_EQ(onDisk->languages(), tables.languages());
    EXPECT_TRUE(*onDisk->table(kRu) == ru);
    EXPECT_TRUE(*onDisk->table(kEn) == en);
}

TEST_F(StringKeysTest, PlaceholdersAgreeBetweenLanguages)
{
    // format fills placeholders in order, so both languages need the same conversions in the same
    // order. "%d–%d" in English needs two %d in Russian too.
    for (auto it = en.begin(); it != en.end(); ++it) {
        // Each English key is compared against the Russian text for that key.
        EXPECT_EQ(placeholders(it.value()), placeholders(ru.value(it.key())))
            << it.key().toStdString();
    }
}

TEST_F(StringKeysTest, EveryKeyTheSourcesUseHasBothTexts)
{
    const QString root = QStringLiteral(NORV_SOURCE_DIR "/src");
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int scannedFiles = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++scannedFiles;
        // Dropping the root and its separator leaves a path relative to src/ for messages.
        const QString relative = path.mid(root.size() + 1);
        for (const KeyUse &use : keysUsedIn(QString::fromUtf8(file.readAll()), relative))
            expectKnownInBoth(use.key, use.where);
    }
    // At least one scanned file guards against a wrong root making the test pass with nothing
    // checked.
    EXPECT_GT(scannedFiles, 0);
}

TEST_F(StringKeysTest, KeysBuiltAtRunTimeHaveBothTexts)
{
    // These keys are built by joining strings at run time, so the scanner cannot see them; each
    // listed suffix is added to its prefix here.
    QStringList keys;
    for (norv::NorvDestination destination : norv::kAllDestinations)
        keys << norv::localizationKey(destination);
    for (norv::NorvModuleID module : norv::kAllModules)
        keys << norv::localizationKey(module);

    const char *const categories[] = {"userTempFiles",  "userCaches",         "appTempFiles",
                                      "diagnosticLogs", "installerLeftovers", "devCaches",
                                      "customLocations"};
    for (const char *category : categories) {
        keys << QStringLiteral("cleaner.cat.%1.title").arg(QLatin1String(category))
             << QStringLiteral("cleaner.cat.%1.summary").arg(QLatin1String(category));
    }
    const char *const actions[] = {"toggleApp",
                                   "openSmartCleaner",
                                   "startCleanerScan",
                                   "openSystemMonitor",
                                   "toggleMonitorSidebar",
                                   "toggleDynamicIsland",
                                   "toggleIslandExpanded",
                                   "openDeviceControl"};
    for (const char *action : actions)
        keys << QStringLiteral("shortcut.") + QLatin1String(action);
    for (const char *section : {"music", "monitor", "focus", "calendar", "tasks"})
        keys << QStringLiteral("island.nook.section.") + QLatin1String(section);
    for (const char *mode : {"idle", "hover", "expanded", "mic", "camera", "headphones", "music",
                             "notification", "multiple"})
        keys << QStringLiteral("island.preview.mode.") + QLatin1String(mode);
    for (const char *source :
         {"systemMetrics", "microphone", "camera", "audioDevice", "media", "notification"}) {
        keys << QStringLiteral("island.event.") + QLatin1String(source)
             << QStringLiteral("island.event.%1.note").arg(QLatin1String(source));
    }
    for (const char *widget :
         {"time", "date", "cpu", "ram", "disk", "battery", "network", "temp", "music"})
        keys << QStringLiteral("island.widget.") + QLatin1String(widget);
    // Counted texts: a base and the plural form the language asks for.
    for (const char *base :
         {"card.failed", "review.failedCount", "count.files", "age.hours", "age.days", "age.months",
          "age.years", "done.deleted", "done.failed", "confirm.question"}) {
        // Each counted base needs its one, few and many forms, e.g. cleaner.age.days.few.
        for (const char *form : {"one", "few", "many"})
            keys << QStringLiteral("cleaner.%1.%2").arg(QLatin1String(base), QLatin1String(form));
    }
    for (const char *problem : {"filesystemRoot", "home", "homeAncestor", "protectedFolder",
                                "systemTree", "symbolicLink"})
        keys << QStringLiteral("cleaner.root.") + QLatin1String(problem);
    // Keys that travel in records (reasons, states) and are looked up where they are shown.
    keys << QStringLiteral("status.active") << QStringLiteral("status.inactive")
         << QStringLiteral("temp.reason.noCpuSensor") << QStringLiteral("fan.reason.noHardware")
         << QStringLiteral("fan.reason.smcUnavailable") << QStringLiteral("device.tap.failed");

    for (const char *trigger : {"user", "auto"})
        keys << QStringLiteral("diag.event.reclaimFinished.") + QLatin1String(trigger);

    // "run-time key" stands in for a file location in the failure message.
    for (const QString &key : keys)
        expectKnownInBoth(key, QStringLiteral("run-time key"));
}

TEST(StringKeyScannerTest, FindsLookedUpAndKeyShapedLiteralsOnly)
{
    // The raw string opens with a newline, so the scanner's line count starts one line above the
    // first comment. The rows cover several cases that are not reported: commented-out literals;
    // QObject::tr, which is not L10n::tr; the excluded preference and property names; the prefix
    // ending in '.'; the .svg name; and the literal on the marked line. The digit separators, the
    // character literal and the raw string must not throw the scan off.
    const QString source = QStringLiteral(R"cpp(
// L10n::tr(QStringLiteral("commented.out"))
/* "nav.inBlockComment" */
auto a = L10n::tr(QStringLiteral("nav.overview"), locale);
auto b = L10n::tr(u"plain.lookup"_s);
auto c = L10n::tr("any text is a key here");
auto d = QObject::tr("Swap: %1");
auto e = QStringLiteral("temp.reason.noCpuSensor");
auto f = QStringLiteral("island.compactHeight");
auto g = L10n::tr(QStringLiteral("island.preview.mode.") + raw);
auto h = 1'000'000; auto i = u'"'; auto j = QStringLiteral("fan.reason.noHardware");
auto k = R"x(status.active)x";
auto l = QStringLiteral("island.pill.svg");
auto m = QStringLiteral("device.form_factor");
auto n = QStringLiteral("settings.unusual"); // not a text key: a file name
auto o = "escaped \" quote"; auto p = "sidebar.edge.left";
)cpp");
    QStringList found;
    for (const KeyUse &use : keysUsedIn(source, QStringLiteral("x.cpp")))
        found << use.key + u'@' + use.where.section(u':', -1);
    EXPECT_EQ(found, QStringList({
                         QStringLiteral("nav.overview@4"),
                         QStringLiteral("plain.lookup@5"),
                         QStringLiteral("any text is a key here@6"),
                         QStringLiteral("temp.reason.noCpuSensor@8"),
                         QStringLiteral("fan.reason.noHardware@11"),
                         QStringLiteral("status.active@12"),
                         QStringLiteral("sidebar.edge.left@16"),
                     }));
}

TEST(StringKeyScannerTest, PlaceholdersAreReadInOrder)
{
    // "%%" is not a placeholder and is left out. The others come back in the order they appear.
    EXPECT_EQ(placeholders(QStringLiteral("Range: %d–%d RPM, 100%% at %.1f and %@")),
              QStringList({QStringLiteral("%d"), QStringLiteral("%d"), QStringLiteral("%.1f"),
                           QStringLiteral("%@")}));
    EXPECT_TRUE(placeholders(QStringLiteral("no placeholders, 100%% sure")).isEmpty());
}

} // namespace
