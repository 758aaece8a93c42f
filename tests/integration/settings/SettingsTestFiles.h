#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <sqlite3.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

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

/**
 * While it lives, the calling thread obeys file modes even when it runs as root: the
 * capabilities that override them (DAC_OVERRIDE, DAC_READ_SEARCH, FOWNER) leave its effective
 * set and come back at the end. Without root it changes nothing.
 */
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileOverride()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileOverride(const WithoutFileOverride &) = delete;
    WithoutFileOverride &operator=(const WithoutFileOverride &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};

/** Another program's connection holding the write lock of path until release() or the end. */
class WriteLockHolder
{
public:
    explicit WriteLockHolder(const QString &path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        m_locked = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLockHolder()
    {
        release();
        sqlite3_close(m_db);
    }
    bool isLocked() const { return m_locked; }
    void release()
    {
        if (m_locked)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_locked = false;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_locked = false;
};

} // namespace norv::test
