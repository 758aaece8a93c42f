/*
 * Replaces Qt's message handler with one that turns each message into a structured systemd journal
 * entry, falling back to the previously installed handler or plain stderr. install() fixes the
 * writer, journal reachability and stderr echo in file-level globals before swapping the handler
 * in, and journalHandler() then reads them on whatever thread logs. sendEntry() builds
 * "FIELD=value" byte arrays, points one iovec at each and hands all of them to the writer in a
 * single call. uninstall() restores the earlier handler.
 */
#include "platform/linux/diagnostics/JournalLogSink.h"

#include "core/base/NorvLogger.h"

#include <QByteArray>
#include <QFileInfo>
#include <QVarLengthArray>
#include <QtGlobal>

#include <atomic>
#include <cstdio>

#include <sys/uio.h>
#include <systemd/sd-journal.h>

namespace norv {

namespace {

// Written only by install()/uninstall() before the handler is swapped in (or after it is swapped
// out), so the handler reads them without locking.
QtMessageHandler g_previous = nullptr;
// Null until the first install(); sendEntry() is reached only through the installed handler, after
// this is set.
JournalLogSink::Writer g_writer = nullptr;
// Checked once at install; a socket that appears later is not noticed until install() runs again.
bool g_journalReachable = false;
bool g_echoToStderr = false;
std::atomic<bool> g_installed = false;

int sendToJournal(const struct iovec *fields, int count)
{
    return sd_journal_sendv(fields, count);
}

// Uses Qt's message pattern, adds the newline and flushes at once, so nothing sits in stdio's
// buffer.
void writeToStderr(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

/** The category as the journal field shows it: "cleaner" for "norv.cleaner". */
QByteArray categoryField(const char *category)
{
    // Only names that start with the prefix are shortened; any other category is kept whole.
    QByteArrayView name(category ? category : "default");
    static const QByteArray prefix = NorvLogger::categoryPrefix().toLatin1();
    if (name.startsWith(prefix))
        name = name.sliced(prefix.size());
    QByteArray field = QByteArrayLiteral("NORV_CATEGORY=");
    field.append(name);
    return field;
}

bool sendEntry(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QByteArray subsystem =
        QByteArrayLiteral("NORV_SUBSYSTEM=") + NorvLogger::subsystem().toUtf8();
    // At most eight fields are ever added (MESSAGE, PRIORITY, SYSLOG_IDENTIFIER, subsystem,
    // category, CODE_FILE, CODE_LINE, CODE_FUNC), so all of them fit in the inline storage.
    QVarLengthArray<QByteArray, 8> fields;
    fields.append(QByteArrayLiteral("MESSAGE=") + message.toUtf8());
    fields.append(QByteArrayLiteral("PRIORITY=") +
                  QByteArray::number(JournalLogSink::priority(type)));
    fields.append(QByteArrayLiteral("SYSLOG_IDENTIFIER=norv"));
    fields.append(subsystem);
    fields.append(categoryField(context.category));
    if (context.file) {
        fields.append(QByteArrayLiteral("CODE_FILE=") + context.file);
        fields.append(QByteArrayLiteral("CODE_LINE=") + QByteArray::number(context.line));
    }
    if (context.function)
        fields.append(QByteArrayLiteral("CODE_FUNC=") + context.function);

    // Each iovec points into a buffer owned by `fields`, so `fields` must stay alive until the
    // writer returns; the const_cast is only there because iovec's base pointer is non-const.
    QVarLengthArray<struct iovec, 8> items;
    for (const QByteArray &field : fields)
        items.append({const_cast<char *>(field.constData()), size_t(field.size())});
    // Only a negative return counts as failure; zero and positive values mean sent.
    return g_writer(items.constData(), int(items.size())) >= 0;
}

void journalHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // When the journal was unreachable at install, no send is attempted and every message goes
    // straight to the fallback.
    const bool sent = g_journalReachable && sendEntry(type, context, message);
    if (!sent) {
        if (g_previous)
            g_previous(type, context, message);
        else
            writeToStderr(type, context, message);
        return;
    }
    // The fallback path returns above, so a message is never both handed to the fallback and
    // echoed here.
    if (g_echoToStderr)
        writeToStderr(type, context, message);
}

} // namespace

int JournalLogSink::priority(QtMsgType type)
{
    // Syslog severities; a level outside the switch gets 6, the same as info.
    switch (type) {
    case QtDebugMsg:
        return 7;
    case QtInfoMsg:
        return 6;
    case QtWarningMsg:
        return 4;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 2;
    }
    return 6;
}

void JournalLogSink::install(const QString &socketPath, Writer writer)
{
    // Restoring the old handler first keeps a second install() from storing journalHandler itself
    // in g_previous, which would make a failed send call itself without end.
    if (g_installed.load())
        uninstall();
    g_writer = writer ? writer : &sendToJournal;
    g_journalReachable = QFileInfo::exists(socketPath);
    // Only the exact value "1" turns on the echo.
    g_echoToStderr = qEnvironmentVariable("NORV_LOG_STDERR") == QLatin1String("1");
    g_previous = qInstallMessageHandler(&journalHandler);
    g_installed.store(true);
}

void JournalLogSink::uninstall()
{
    // The exchange makes a second uninstall(), or one without install(), do nothing.
    if (!g_installed.exchange(false))
        return;
    // g_previous stays set: a message already inside the handler on another thread may use it.
    qInstallMessageHandler(g_previous);
}

bool JournalLogSink::isRoutingToJournal()
{
    return g_installed.load() && g_journalReachable;
}

} // namespace norv
