/*
 * Checks how JournalLogSink routes Qt messages. The sink is installed with capturingWriter in
 * place of the real journal writer, so each entry arrives as a list of "KEY=value" fields.
 * capturingHandler is installed first, so the sink finds it as the previous handler. A path that
 * exists counts as a reachable journal, and a missing path as an unreachable one. The global
 * captures are shared by the two callbacks and are reset in SetUp, so every test starts empty.
 */
#include "platform/linux/diagnostics/JournalLogSink.h"

#include "core/base/NorvLogger.h"

#include <QByteArrayList>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include <sys/uio.h>
#include <unistd.h>

using namespace norv;

namespace {

// One message as the previous handler saw it; category is empty when Qt supplies none.
struct Captured
{
    QtMsgType type;
    QString category;
    QString message;
};

// Guards the three globals below, because Qt may call the handler or the writer from whichever
// thread logs.
std::mutex g_mutex;
QList<Captured> g_previousHandlerMessages;
QList<QByteArrayList> g_journalEntries;
// Value capturingWriter returns, so a test can make the send fail; SetUp resets it to success.
int g_writerResult = 0;

void capturingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    std::lock_guard lock(g_mutex);
    g_previousHandlerMessages.append(
        {type, QString::fromLatin1(context.category ? context.category : ""), message});
}

// Copies each iovec into its own QByteArray, so a test can match a whole field such as
// "PRIORITY=4" with contains(); the copying is done before the lock is taken.
int capturingWriter(const struct iovec *fields, int count)
{
    QByteArrayList entry;
    for (int i = 0; i < count; ++i)
        entry.append(QByteArray(static_cast<const char *>(fields[i].iov_base),
                                qsizetype(fields[i].iov_len)));
    std::lock_guard lock(g_mutex);
    g_journalEntries.append(entry);
    return g_writerResult;
}

class JournalLogSinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An ordinary file is created here because the tests below only need this path to exist.
        reachableSocket = dir.filePath(QStringLiteral("socket"));
        QFile socket(reachableSocket);
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
        g_previousHandlerMessages.clear();
        g_journalEntries.clear();
        g_writerResult = 0;
        // Unset so that only the test that sets it sees the stderr echo.
        qunsetenv("NORV_LOG_STDERR");
        // Installed before JournalLogSink::install, so the sink chains to capturingHandler;
        // `before` keeps the handler that was active before the test.
        before = qInstallMessageHandler(&capturingHandler);
    }
    void TearDown() override
    {
        // The sink is removed before the old handler is restored, so the next test does not start
        // with a sink still in the chain.
        JournalLogSink::uninstall();
        qInstallMessageHandler(before);
        qunsetenv("NORV_LOG_STDERR");
    }

    QTemporaryDir dir;
    QString reachableSocket;
    QtMessageHandler before = nullptr;
};

const QLoggingCategory &cleanerLog()
{
    return NorvLogger::log(NorvLogCategory::cleaner);
}

} // namespace

TEST_F(JournalLogSinkTest, UnreachableJournalFallsBackToThePreviousHandler)
{
    JournalLogSink::install(dir.filePath(QStringLiteral("no-such-socket")), &capturingWriter);
    EXPECT_FALSE(JournalLogSink::isRoutingToJournal());

    // The previous handler gets the fully formatted text, with the category still named
    // "norv.cleaner".
    qCWarning(cleanerLog, "Delete failed %s: %s", "/tmp/a", "Permission denied");

    ASSERT_EQ(g_previousHandlerMessages.size(), 1);
    EXPECT_EQ(g_previousHandlerMessages.at(0).type, QtWarningMsg);
    EXPECT_EQ(g_previousHandlerMessages.at(0).category, QStringLiteral("norv.cleaner"));
    EXPECT_EQ(g_previousHandlerMessages.at(0).message,
              QStringLiteral("Delete failed /tmp/a: Permission denied"));
    EXPECT_TRUE(g_journalEntries.isEmpty());
}

TEST_F(JournalLogSinkTest, ReachableJournalGetsNorvFieldsAndThePreviousHandlerNothing)
{
    JournalLogSink::install(reachableSocket, &capturingWriter);
    EXPECT_TRUE(JournalLogSink::isRoutingToJournal());

    // The embedded newline must reach MESSAGE unchanged; the uncategorised qCritical shows the
    // fallback category "default" and priority 3.
    qCInfo(NorvLogger::log(NorvLogCategory::island), "Panel shown\non two lines");
    qCritical("plain %d", 7);

    EXPECT_TRUE(g_previousHandlerMessages.isEmpty());
    ASSERT_EQ(g_journalEntries.size(), 2);
    const QByteArrayList &island = g_journalEntries.at(0);
    EXPECT_TRUE(island.contains("MESSAGE=Panel shown\non two lines"));
    EXPECT_TRUE(island.contains("PRIORITY=6"));
    EXPECT_TRUE(island.contains("SYSLOG_IDENTIFIER=norv"));
    EXPECT_TRUE(island.contains("NORV_SUBSYSTEM=org.norv.app"));
    EXPECT_TRUE(island.contains("NORV_CATEGORY=island"));
    EXPECT_TRUE(g_journalEntries.at(1).contains("NORV_CATEGORY=default"));
    EXPECT_TRUE(g_journalEntries.at(1).contains("PRIORITY=3"));
}

TEST_F(JournalLogSinkTest, PassesTheLocationWhenQtKnowsIt)
{
    JournalLogSink::install(reachableSocket, &capturingWriter);
    // Built by hand to give Qt a file, line and function, which the sink passes on as CODE_FILE,
    // CODE_LINE and CODE_FUNC; the "norv." prefix is dropped from NORV_CATEGORY.
    QMessageLogger("src/core/cleaner/CleanerEngine.cpp", 42, "void CleanerEngine::clean()",
                   "norv.cleaner")
        .warning("x");
    ASSERT_EQ(g_journalEntries.size(), 1);
    const QByteArrayList &entry = g_journalEntries.at(0);
    EXPECT_TRUE(entry.contains("CODE_FILE=src/core/cleaner/CleanerEngine.cpp"));
    EXPECT_TRUE(entry.contains("CODE_LINE=42"));
    EXPECT_TRUE(entry.contains("CODE_FUNC=void CleanerEngine::clean()"));
    EXPECT_TRUE(entry.contains("NORV_CATEGORY=cleaner"));
    EXPECT_TRUE(entry.contains("PRIORITY=4"));
}

TEST_F(JournalLogSinkTest, MapsEveryQtLevelToItsSyslogPriority)
{
    const struct
    {
        QtMsgType type;
        int priority;
    } levels[] = {
        {QtDebugMsg, 7}, {QtInfoMsg, 6}, {QtWarningMsg, 4}, {QtCriticalMsg, 3}, {QtFatalMsg, 2}};
    for (const auto &level : levels)
        EXPECT_EQ(JournalLogSink::priority(level.type), level.priority) << level.type;
}

TEST_F(JournalLogSinkTest, AFailedSendIsNotLost)
{
    g_writerResult = -111; // -ECONNREFUSED: journald went away after start-up
    JournalLogSink::install(reachableSocket, &capturingWriter);
    qCWarning(cleanerLog, "still seen");
    // The writer was still called once; the failed result also sends the message to the previous
    // handler.
    ASSERT_EQ(g_journalEntries.size(), 1);
    ASSERT_EQ(g_previousHandlerMessages.size(), 1);
    EXPECT_EQ(g_previousHandlerMessages.at(0).message, QStringLiteral("still seen"));
}

TEST_F(JournalLogSinkTest, EchoesToStderrOnRequest)
{
    qputenv("NORV_LOG_STDERR", "1");
    JournalLogSink::install(reachableSocket, &capturingWriter);

    // Point fd 2 at a file for the duration of one message.
    const QString capturePath = dir.filePath(QStringLiteral("stderr"));
    // Flushed before the redirect so earlier buffered output is not written into the capture file.
    std::fflush(stderr);
    const int savedStderr = ::dup(STDERR_FILENO);
    FILE *capture = std::fopen(QFile::encodeName(capturePath).constData(), "w");
    ASSERT_NE(capture, nullptr);
    ::dup2(::fileno(capture), STDERR_FILENO);
    qCWarning(cleanerLog, "echoed line");
    // Flushed again before fd 2 is restored, so the echoed line lands in the file and not on the
    // real stderr.
    std::fflush(stderr);
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    std::fclose(capture);

    QFile written(capturePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("echoed line"));
    // The echo is added to the journal entry rather than replacing it, and the previous handler
    // still gets nothing.
    EXPECT_EQ(g_journalEntries.size(), 1);
    EXPECT_TRUE(g_previousHandlerMessages.isEmpty());
}
