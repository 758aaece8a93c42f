#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace norv {

/**
 * The user-interface texts of every shipped language: one table of key → text per language code
 * ("ru", "en"). Immutable once built, so a shared instance may be read from any thread (the
 * built-in tables parse each language the first time it is read, once, under std::call_once).
 */
class StringTables
{
public:
    using Table = QHash<QString, QString>;

    /** Where the compiled-in tables live (Qt resources): one "<language>.json" per language. */
    static inline const QString kResourceDirectory = QStringLiteral(":/norv/i18n");

    StringTables() = default;
    /** Tables given in memory, keyed by language code; tests build partial tables this way. */
    explicit StringTables(QHash<QString, Table> tablesByLanguage);

    /**
     * The compiled-in tables from kResourceDirectory, kept for the process. Which languages exist
     * is read on first use; each language's table is parsed the first time a text of it is read,
     * so start-up parses only the language on screen. Both "ru" and "en" are required: without
     * them, or with one that does not parse, the program cannot show its texts, so it stops with
     * qFatal("could not load resource bundle: from ...").
     */
    static const StringTables &builtIn();

    /**
     * Reads every "<language>.json" file of `directory`: a JSON object of key → text. Fails,
     * describing the offending path in `error`, when a file cannot be read or is not a JSON object,
     * or when one of `requiredLanguages` has no file. Entries whose value is not a string are
     * skipped with a warning.
     */
    static std::optional<StringTables> loadDirectory(const QString &directory,
                                                     const QStringList &requiredLanguages,
                                                     QString *error = nullptr);

    /** Parses one table (a JSON object of key → text). */
    static std::optional<Table> parseTable(const QByteArray &json, QString *error = nullptr);

    bool hasLanguage(const QString &language) const;
    /** The language codes that have a table, sorted. */
    QStringList languages() const;
    /** The table of `language`, or nullptr when that language is not shipped. */
    const Table *table(const QString &language) const;
    /** The stored text (possibly empty); nothing when the language or the key is missing. */
    std::optional<QString> text(const QString &language, const QString &key) const;

private:
    /** One language's table: given, or read by `load` the first time it is asked for. */
    struct Language
    {
        std::function<Table()> load;
        std::once_flag once;
        Table table;

        const Table &get();
    };

    QHash<QString, std::shared_ptr<Language>> m_tables;
};

} // namespace norv
