#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <sqlite3.h>

namespace norv::test {

/** Collects what is logged in "norv.settings" while it lives. Main thread. */
class SettingsLogCapture
{
public:
    struct Entry
    {
        QtMsgType type;
        QString message;
    };

    SettingsLogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&SettingsLogCapture::handle);
    }
    ~SettingsLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    SettingsLogCapture(const SettingsLogCapture &) = delete;
    SettingsLogCapture &operator=(const SettingsLogCapture &) = delete;

    QList<Entry> criticals() const
    {
        QList<Entry> found;
        for (const Entry &e : entries) {
            if (e.type == QtCriticalMsg)
                found.append(e);
        }
        return found;
    }

    QList<Entry> entries;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current && context.category && qstrcmp(context.category, "norv.settings") == 0)
            s_current->entries.append({type, message});
    }

    static inline SettingsLogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

/** Runs SQL on its own connection to path, as another program would. */
inline bool runSql(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_busy_timeout(db, 5000) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

/** The first row of PRAGMA integrity_check on path. */
inline QString integrityCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    QString verdict;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        verdict =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return verdict;
}

} // namespace norv::test
