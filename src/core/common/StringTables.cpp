/*
 * Holds per-language key-to-text tables as shared Language records, each either filled up front or
 * filled lazily by a load callback that runs once under std::call_once. builtIn lists the resource
 * directory and registers one loader per JSON file without parsing anything; the parse happens on
 * the first lookup of that language, and a failure then stops the process. loadDirectory instead
 * parses every file at once and reports failure through an empty optional and an error string.
 * table and text both go through Language::get, so reading is what triggers a lazy parse.
 */
#include "core/common/StringTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtGlobal>

#include <algorithm>

namespace norv {

// Given tables get no load function, so get() hands them back as they are; the once_flag still
// fires but does nothing.
StringTables::StringTables(QHash<QString, Table> tablesByLanguage)
{
    for (auto it = tablesByLanguage.begin(); it != tablesByLanguage.end(); ++it) {
        auto language = std::make_shared<Language>();
        language->table = std::move(it.value());
        m_tables.insert(it.key(), std::move(language));
    }
}

// Concurrent first readers block until the one parse finishes and then all see the same table; a
// Language without load just returns what table already holds.
const StringTables::Table &StringTables::Language::get()
{
    std::call_once(once, [this] {
        if (load)
            table = load();
    });
    return table;
}

namespace {

/** Reads and parses one "<language>.json"; on failure says "<path> (<why>)" in `error`. */
std::optional<StringTables::Table> readTableFile(const QString &path, QString *error)
{
    // An open failure and a parse failure produce the same "<path> (<why>)" message; error is
    // written only on failure and only when it is non-null.
    QFile file(path);
    QString why;
    std::optional<StringTables::Table> table;
    if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else
        table = StringTables::parseTable(file.readAll(), &why);
    if (!table && error)
        *error = path + QStringLiteral(" (") + why + u')';
    return table;
}

/** "<dir>/ru.json or <dir>/en.json (missing)" for the required languages `has` lacks, or empty. */
QString missingLanguages(const QDir &dir, const QStringList &required,
                         const std::function<bool(const QString &)> &has)
{
    // Example: required ru and en with only en present gives "<dir>/ru.json (missing)"; with both
    // absent the two paths are joined by " or ".
    QStringList missing;
    for (const QString &language : required) {
        if (!has(language))
            missing.append(dir.filePath(language + QStringLiteral(".json")));
    }
    return missing.isEmpty() ? QString()
                             : missing.join(QStringLiteral(" or ")) + QStringLiteral(" (missing)");
}

} // namespace

const StringTables &StringTables::builtIn()
{
    // Built once per process by static local initialisation. Each Language sits behind a
    // shared_ptr because its once_flag can be neither copied nor moved, which would otherwise keep
    // found from being stored in the hash and returned.
    static const StringTables tables = [] {
        const QDir dir(kResourceDirectory);
        const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
        StringTables found;
        for (const QString &fileName : files) {
            auto language = std::make_shared<Language>();
            // The loader captures only the file path; a table that fails to read or parse on first
            // lookup stops the process with qFatal instead of leaving an empty table behind.
            language->load = [path = dir.filePath(fileName)] {
                QString error;
                std::optional<Table> table = readTableFile(path, &error);
                if (!table)
                    qFatal("could not load resource bundle: from %s", qUtf8Printable(error));
                return std::move(*table);
            };
            // completeBaseName drops only the last suffix, so "en.json" registers as "en".
            found.m_tables.insert(QFileInfo(fileName).completeBaseName(), std::move(language));
        }
        // Only the presence of ru and en files is checked here; whether they parse is known only
        // when each is first read.
        const QString missing =
            missingLanguages(dir, {QStringLiteral("ru"), QStringLiteral("en")},
                             [&found](const QString &code) { return found.hasLanguage(code); });
        if (!missing.isEmpty())
            qFatal("could not load resource bundle: from %s", qUtf8Printable(missing));
        return found;
    }();
    return tables;
}

std::optional<StringTables> StringTables::loadDirectory(const QString &directory,
                                                        const QStringList &requiredLanguages,
                                                        QString *error)
{
    QHash<QString, Table> tables;
    const QDir dir(directory);
    // Files the process cannot read are filtered out here rather than failing, and sorting by name
    // makes the first reported failure the same on every run.
    const QStringList files =
        dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &fileName : files) {
        // The first file that fails ends the whole load, and error already holds that file's path
        // and reason.
        std::optional<Table> table = readTableFile(dir.filePath(fileName), error);
        if (!table)
            return std::nullopt;
        tables.insert(QFileInfo(fileName).completeBaseName(), std::move(*table));
    }
    const QString missing = missingLanguages(
        dir, requiredLanguages, [&tables](const QString &code) { return tables.contains(code); });
    if (!missing.isEmpty()) {
        if (error)
            *error = missing;
        return std::nullopt;
    }
    // The in-memory constructor is used, so these tables carry no loader and are complete from the
    // start.
    return StringTables(std::move(tables));
}

// not shown: a broken table is reported to the journal and the terminal, in English.
std::optional<StringTables::Table> StringTables::parseTable(const QByteArray &json, QString *error)
{
    // Three outcomes: invalid JSON reports the parser's reason and byte offset, a valid document
    // that is not an object is rejected, and an object yields a table.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString() + QStringLiteral(" at offset ") +
                     QString::number(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }

    Table table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Numbers, arrays or nested objects are skipped one entry at a time, so one bad value does
        // not cost the whole language.
        if (!it.value().isString()) {
            qWarning("string table entry %s is not a string; skipped", qUtf8Printable(it.key()));
            continue;
        }
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

bool StringTables::hasLanguage(const QString &language) const
{
    return m_tables.contains(language);
}

QStringList StringTables::languages() const
{
    // QHash yields keys in no fixed order, so they are sorted for a repeatable list.
    QStringList result = m_tables.keys();
    std::sort(result.begin(), result.end());
    return result;
}

const StringTables::Table *StringTables::table(const QString &language) const
{
    const auto it = m_tables.constFind(language);
    // For built-in tables this lookup is what runs the parse; the returned pointer refers into the
    // shared Language, not into a copy.
    return it == m_tables.constEnd() ? nullptr : &it.value()->get();
}

// A missing language and a missing key both give nothing, while a key stored with an empty string
// gives a present empty QString.
std::optional<QString> StringTables::text(const QString &language, const QString &key) const
{
    const Table *languageTable = table(language);
    if (!languageTable)
        return std::nullopt;
    const auto it = languageTable->constFind(key);
    if (it == languageTable->constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace norv
