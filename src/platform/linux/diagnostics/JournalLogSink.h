#pragma once

#include <QString>
#include <QtGlobal>

struct iovec;

namespace norv {

/**
 * Routes Qt's log messages to the systemd journal with Norv's fields: MESSAGE, PRIORITY (from the
 * Qt level), SYSLOG_IDENTIFIER=norv, NORV_SUBSYSTEM=org.norv.app, NORV_CATEGORY (the category
 * without its "norv." prefix) and CODE_FILE/CODE_LINE/CODE_FUNC when Qt knows them.
 *
 * When the journal socket is missing at install time, or a message cannot be sent, the message
 * goes to the handler that was installed before (Qt's stderr handler by default). With
 * NORV_LOG_STDERR=1 every message is also written to stderr.
 *
 * Install once, early on the main thread; the handler itself runs on any thread and only reads
 * state fixed at install.
 */
class JournalLogSink
{
public:
    /** Sends one journal entry of `count` "FIELD=value" items; returns < 0 on failure. */
    using Writer = int (*)(const struct iovec *fields, int count);

    static constexpr const char *defaultSocketPath = "/run/systemd/journal/socket";

    /**
     * Installs the handler. `socketPath` decides whether the journal is reachable; `writer`
     * (sd_journal_sendv when null) sends the entries.
     */
    static void install(const QString &socketPath = QString::fromLatin1(defaultSocketPath),
                        Writer writer = nullptr);
    /** Puts back the handler that install() replaced. */
    static void uninstall();
    /** True while installed and the journal was reachable at install. */
    static bool isRoutingToJournal();

    /** The journal priority of a Qt message level (debug 7 … fatal 2). */
    static int priority(QtMsgType type);
};

} // namespace norv
