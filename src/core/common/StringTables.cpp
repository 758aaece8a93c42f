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

StringTables::StringTables(QHash<QString, Table> tablesByLanguage)
{
    for (auto it = tablesByLanguage.begin(); it != tablesByLanguage.end(); ++it) {
        auto language = std::make_shared<Language>();
        language->table = std::move(it.value());
        m_tables.insert(it.key(), std::move(language));
    }
}

const StringTables::Table &StringTables::Language::get()
{
    std::call_once(once, [this] {
        if (load)
            table = load();
    });
    return table;
}

const StringTables &StringTables::builtIn()
{
    static const StringTables tables = [] {
        const QDir dir(kResourceDirectory);
        StringTables found;
        QStringList missing;
        for (const QString &code : {QStringLiteral("ru"), QStringLiteral("en")}) {
            if (!dir.exists(code + QStringLiteral(".json")))
                missing.append(dir.filePath(code + QStringLiteral(".json")));
        }
        if (!missing.isEmpty())
            qFatal("could not load resource bundle: from %s (missing)",
                   qUtf8Printable(missing.join(QStringLiteral(" or "))));
        const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
        for (const QString &fileName : files) {
            auto language = std::make_shared<Language>();
            language->load = [path = dir.filePath(fileName)] {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    qFatal("could not load resource bundle: from %s (%s)", qUtf8Printable(path),
                           qUtf8Printable(file.errorString()));
                QString error;
                std::optional<Table> table = parseTable(file.readAll(), &error);
                if (!table)
                    qFatal("could not load resource bundle: from %s (%s)", qUtf8Printable(path),
                           qUtf8Printable(error));
                return std::move(*table);
            };
            found.m_tables.insert(QFileInfo(fileName).completeBaseName(), std::move(language));
        }
        return found;
    }();
    return tables;
}

std::optional<StringTables> StringTables::loadDirectory(const QString &directory,
                                                        const QStringList &requiredLanguages,
                                                        QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };

    QHash<QString, Table> tables;
    const QDir dir(directory);
    const QStringList files =
        dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &fileName : files) {
        const QString path = dir.filePath(fileName);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(path + QStringLiteral(" (") + file.errorString() + u')');
        QString parseError;
        std::optional<Table> table = parseTable(file.readAll(), &parseError);
        if (!table)
            return fail(path + QStringLiteral(" (") + parseError + u')');
        tables.insert(QFileInfo(fileName).completeBaseName(), std::move(*table));
    }

    QStringList missing;
    for (const QString &language : requiredLanguages) {
        if (!tables.contains(language))
            missing.append(dir.filePath(language + QStringLiteral(".json")));
    }
    if (!missing.isEmpty())
        return fail(missing.join(QStringLiteral(" or ")) + QStringLiteral(" (missing)"));
    return StringTables(std::move(tables));
}

std::optional<StringTables::Table> StringTables::parseTable(const QByteArray &json, QString *error)
{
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
    QStringList result = m_tables.keys();
    std::sort(result.begin(), result.end());
    return result;
}

const StringTables::Table *StringTables::table(const QString &language) const
{
    const auto it = m_tables.constFind(language);
    return it == m_tables.constEnd() ? nullptr : &it.value()->get();
}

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
