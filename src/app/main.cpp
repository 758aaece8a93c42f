/*
 * Picks what the norv executable does from its first argument. A registered command, "help",
 * "--man" and "--help-commands" run without a display and return early. Otherwise the window
 * options are parsed once without an application object, to answer help, version, bad --open
 * screens and --quit, and once more by QApplication after the display connects. A window launch
 * then claims the single-instance lock: it either hands its request to a Norv that already runs,
 * or runs NorvApp with the LaunchOptions built from the options. The text from describeCommands
 * feeds the parser description, "norv help" and the manual page.
 */
#include "app/NorvApp.h"
#include "app/SingleInstance.h"
#include "app/StartupWarmup.h"
#include "app/cli/CliRegistry.h"
#include "core/base/EnumNames.h"
#include "core/common/NorvDestination.h"
#include "platform/linux/diagnostics/JournalLogSink.h"
#include "ui/common/PlainTextLabels.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// QT_QPA_PLATFORM counts too, so an explicitly chosen platform such as offscreen can start without
// DISPLAY.
bool hasGraphicalSession()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Called after each application object is created, on every path that makes one.
void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("norv"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("norv.org"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NORV_VERSION));
}

// "norv <command> ..." runs a terminal command without a display.
int runCommand(const norv::cli::Command &command, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setApplicationIdentity();
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program and the command name: "norv lock keyboard" leaves {"keyboard"}.
    arguments.remove(0, 2);
    return command.run(arguments);
}

// "norv help [COMMAND]": the window's options and the commands, or one command's own help.
int runHelp(int argc, char **argv, const QString &description)
{
    // A plain "norv help" prints the general usage and command list without creating any
    // application object.
    if (argc < 3) {
        std::printf("Usage: norv [options]\n       norv COMMAND [arguments]\n       norv help "
                    "COMMAND\n\n%s\n\nRun \"norv --help\" for the window's options.\n",
                    qUtf8Printable(description));
        return 0;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    const norv::cli::Command *command = norv::cli::findCommand(name);
    if (!command) {
        std::fprintf(stderr, "norv: there is no command \"%s\"; \"norv help\" lists them\n",
                     qUtf8Printable(name));
        return 1;
    }
    // The application object is made only after the name is found, so an unknown name fails
    // without starting Qt.
    QCoreApplication app(argc, argv);
    setApplicationIdentity();
    // Each command answers "--help" itself; for lock that is the usage text on stderr with status
    // 0.
    return command->run({QStringLiteral("--help")});
}

QString describeCommands()
{
    QString text = QStringLiteral(
        "Norv: cleaner, system monitor, input lock and dynamic island.\n\nCommands (they need "
        "no display):");
    for (const norv::cli::Command &command : norv::cli::commands())
        text += QStringLiteral("\n  %1 %2")
                    .arg(QLatin1String(command.name), -12)
                    .arg(QString::fromUtf8(command.summary));
    return text;
}

/** The window's options, beside --help and --version. */
struct WindowOptions
{
    QCommandLineOption hidden{
        QStringLiteral("hidden"),
        QStringLiteral("Start in the background: the tray item and the island, no main window "
                       "(the login autostart uses this).")};
    QCommandLineOption open{
        QStringLiteral("open"),
        QStringLiteral("Bring the main window forward on <screen>: overview, smartCleaner, "
                       "systemMonitor, deviceControl, dynamicIsland, diagnostics or settings. "
                       "Starts Norv when it is not running."),
        QStringLiteral("screen")};
    QCommandLineOption quit{QStringLiteral("quit"),
                            QStringLiteral("Ask the running Norv to quit; nothing happens when "
                                           "none runs.")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the main window to <file> once it is shown, then quit."),
        QStringLiteral("file")};
    QCommandLineOption firstPaint{
        QStringLiteral("exit-after-first-paint"),
        QStringLiteral("Quit as soon as the main window has painted (start-up benchmark).")};

    // Returns copies; the parser's isSet compares options by name, so these copies and the members
    // test the same.
    QList<QCommandLineOption> all() const { return {hidden, open, quit, screenshot, firstPaint}; }
};

// Manual pages are roff: a backslash starts an escape, and a line starting with "." or "'" is a
// request.
QString roffText(QString text)
{
    // Backslashes are escaped first, so the backslashes added by the "\-" replacement are not
    // escaped a second time.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    }
    return lines.join(QLatin1Char('\n'));
}

QString roffOption(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names()) {
        // One-letter names get one dash and longer ones two: "v" gives "-v", "version" gives
        // "--version".
        const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        names << QStringLiteral("\\fB%1\\fR").arg(roffText(dashes + name));
    }
    QString line = names.join(QStringLiteral(", "));
    // Options that take a value show its name in italics after the option names.
    if (!option.valueName().isEmpty())
        line += QStringLiteral(" \\fI%1\\fR").arg(roffText(option.valueName()));
    return QStringLiteral(".TP\n%1\n%2\n").arg(line, roffText(option.description()));
}

// "norv --man": the manual page, from the texts "norv --help" and "norv help COMMAND" print. Each
// command's help is taken from a run of "norv help COMMAND", exactly as a user sees it.
int printManPage(int argc, char **argv, const QString &description,
                 const QList<QCommandLineOption> &options)
{
    // The application object gives applicationFilePath, which is used below to run this same
    // program.
    QCoreApplication app(argc, argv);
    setApplicationIdentity();
    // "Norv: cleaner, system monitor, ... island." gives the name line its words.
    const QString summary = description.section(QLatin1Char('\n'), 0, 0);
    // With the summary "Norv: cleaner, … island.", this keeps the text after ": " and chops the
    // final period.
    QString what = summary.section(QStringLiteral(": "), 1);
    if (what.endsWith(QLatin1Char('.')))
        what.chop(1);
    QString page = QStringLiteral(".TH NORV 1 \"\" \"Norv %1\" \"User Commands\"\n")
                       .arg(QStringLiteral(NORV_VERSION));
    page += QStringLiteral(".SH NAME\nnorv \\- %1\n").arg(roffText(what));
    page += QStringLiteral(".SH SYNOPSIS\n.B norv\n[\\fIoptions\\fR]\n.br\n.B norv\n"
                           "\\fICOMMAND\\fR [\\fIarguments\\fR]\n.br\n.B norv help\n"
                           "[\\fICOMMAND\\fR]\n");
    page +=
        QStringLiteral(".SH DESCRIPTION\n%1\n.PP\nWithout a command \\fBnorv\\fR opens its main "
                       "window, or brings forward the Norv that already runs for this user "
                       "and configuration. The commands run in a terminal.\n")
            .arg(roffText(summary));
    page += QStringLiteral(".SH OPTIONS\n");
    for (const QCommandLineOption &option : options)
        page += roffOption(option);
    page += QStringLiteral(".SH COMMANDS\nThe commands need no display.\n");
    for (const norv::cli::Command &command : norv::cli::commands()) {
        QProcess help;
        // Merged channels capture help printed to stderr as well, which is where lock prints its
        // usage.
        help.setProcessChannelMode(QProcess::MergedChannels);
        help.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("help"), QString::fromLatin1(command.name)});
        // A run that times out after 30 s, crashes or exits non-zero stops the whole page, with
        // status 1.
        if (!help.waitForFinished(30000) || help.exitStatus() != QProcess::NormalExit ||
            help.exitCode() != 0) {
            std::fprintf(stderr, "norv: \"norv help %s\" failed\n", command.name);
            return 1;
        }
        page += QStringLiteral(".SS %1\n%2\n.PP\n.nf\n%3\n.fi\n")
                    .arg(roffText(QString::fromLatin1(command.name)),
                         roffText(QString::fromUtf8(command.summary)),
                         roffText(QString::fromLocal8Bit(help.readAll()).trimmed()));
    }
    page += QStringLiteral(
        ".SH FILES\n.TP\n\\fI~/.config/norv/\\fR\nSettings, the cleaner's history and "
        "the diagnostics (\\fB$XDG_CONFIG_HOME\\fR, or \\fB$NORV_CONFIG_HOME\\fR when set).\n"
        ".TP\n\\fI~/.config/autostart/org.norv.app.desktop\\fR\nStarts Norv hidden at "
        "login, when that setting is on.\n"
        ".SH SEE ALSO\nThe documents in \\fI/usr/share/doc/norv/\\fR: permissions.md (the "
        "input lock's access and its udev rule), fans.md (fan control and its udev rule), "
        "reclaim.md, cleaner.md.\n");
    std::fputs(page.toUtf8().constData(), stdout);
    // The exit status reports whether stdout could be flushed, e.g. it fails when the pipe is
    // closed.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Qt stops the process with abort() when the display named in the environment does not answer,
// which reads as a crash. While the application object connects, a fatal message from Qt ends
// the process with a sentence and exit status 1 instead; it still reaches the journal first.
QtMessageHandler previousHandler = nullptr;

// Passes the message to the previous handler first, so the journal still gets it. For fatal
// messages only, it prints a sentence and calls _Exit, which skips destructors and atexit
// handlers, so Qt never reaches its abort.
void reportDisplayFailure(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (type != QtFatalMsg)
        return;
    // Names WAYLAND_DISPLAY when it is set, and DISPLAY otherwise.
    const QByteArray display = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                   ? qgetenv("DISPLAY")
                                   : qgetenv("WAYLAND_DISPLAY");
    std::fprintf(stderr,
                 "norv: cannot open the display \"%s\": no display server answers there, or Qt "
                 "cannot use it. Start Norv from a desktop session, or use scripts/run, which "
                 "falls back to Xvfb.\n",
                 display.constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    // Built first because several paths below need it; it reads only the command registry.
    const QString description = describeCommands();
    if (argc > 1) {
        // Command names are looked up before "help", "--man" and "--help-commands", so a
        // registered command would take precedence over them.
        if (const norv::cli::Command *command =
                norv::cli::findCommand(QString::fromLocal8Bit(argv[1])))
            return runCommand(*command, argc, argv);
        if (std::strcmp(argv[1], "help") == 0)
            return runHelp(argc, argv, description);
        if (std::strcmp(argv[1], "--man") == 0) {
            QCommandLineParser parser;
            const QCommandLineOption help = parser.addHelpOption();
            const QCommandLineOption version = parser.addVersionOption();
            return printManPage(argc, argv, description,
                                QList<QCommandLineOption>{help, version} + WindowOptions().all());
        }
        if (std::strcmp(argv[1], "--help-commands") == 0) {
            for (const norv::cli::Command &command : norv::cli::commands())
                std::printf("  norv %-10s %s\n", command.name, command.summary);
            return 0;
        }
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    const WindowOptions windowOptions;
    parser.addOptions(windowOptions.all());

    // Help and version need no display: they are answered here, before anything connects to one.
    // Options this parser does not know may be Qt's own (-platform, -style), which the
    // application object takes out first, so a failed parse is left to the full parse below.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // parse, unlike process, neither prints nor exits on unknown options, which keeps Qt's own
    // arguments from failing here.
    const bool parsed = parser.parse(arguments);
    if (parsed &&
        (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
         parser.isSet(QStringLiteral("version")))) {
        QCoreApplication app(argc, argv);
        setApplicationIdentity();
        // The return after it is only reached if process does not exit.
        parser.process(app); // prints and exits
        return 0;
    }

    // "--open SCREEN" names a screen; a wrong name is a usage error before anything starts.
    std::optional<norv::NorvDestination> destination;
    // Checked only when the parse succeeded; otherwise --open is read later from the full parse,
    // but without this validation.
    if (parsed && parser.isSet(windowOptions.open)) {
        destination = norv::enumFromString<norv::NorvDestination>(parser.value(windowOptions.open));
        if (!destination) {
            QStringList names;
            for (norv::NorvDestination each : norv::kAllDestinations)
                names << norv::toString(each);
            std::fprintf(stderr, "norv: there is no screen \"%s\"; the screens are: %s\n",
                         qUtf8Printable(parser.value(windowOptions.open)),
                         qUtf8Printable(names.join(QStringLiteral(", "))));
            return 2;
        }
    }

    // "--quit" needs no display: it only talks to the running Norv, if there is one.
    if (parsed && parser.isSet(windowOptions.quit)) {
        QCoreApplication app(argc, argv);
        setApplicationIdentity();
        QString problem;
        const QString folder = norv::SingleInstance::privateFolder(&problem);
        if (folder.isEmpty()) {
            std::fprintf(stderr, "norv: no private folder to reach a running Norv (%s)\n",
                         qUtf8Printable(problem));
            return 1;
        }
        norv::SingleInstance instance(folder);
        instance.setRequest(QByteArrayLiteral("quit"));
        // handedOver means the quit request reached a running Norv, and primary means this process
        // could take the lock, so none was running.
        switch (instance.claim()) {
        case norv::SingleInstance::Role::handedOver:
            std::printf("Norv was asked to quit.\n");
            return 0;
        case norv::SingleInstance::Role::primary:
            std::printf("Norv is not running.\n");
            return 0;
        default:
            std::fprintf(stderr, "norv: the running Norv could not be reached\n");
            return 1;
        }
    }

    // The island and panels need X11 window placement; in a Wayland session Norv runs on XWayland.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Checked after QT_QPA_PLATFORM may have been set, which by itself counts as a session.
    if (!hasGraphicalSession()) {
        std::fprintf(stderr, "norv: no graphical session (DISPLAY and WAYLAND_DISPLAY are unset). "
                             "Start Norv from a desktop session, or use scripts/run, which falls "
                             "back to Xvfb. Commands such as \"norv monitor --once\" need no "
                             "display: \"norv help\" lists them.\n");
        return 1;
    }
    norv::JournalLogSink::install();

    // A launch that will show the window warms up while Qt connects to the display. Declared
    // before the application object, so it is waited for after that is gone.
    std::optional<norv::StartupWarmup> warmup;
    // The warmup starts only when the parse succeeded; a failed parse may still end the process at
    // parser.process below.
    if (parsed)
        warmup.emplace();

    // The handler is active only while QApplication connects to the display, and the previous one
    // is restored right after.
    previousHandler = qInstallMessageHandler(reportDisplayFailure);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    norv::PlainTextLabels::install(app);
    setApplicationIdentity();
    QApplication::setApplicationDisplayName(QStringLiteral("Norv"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.norv.app"));
    // The full parse, after QApplication has removed Qt's own arguments; options still unknown now
    // end the process with an error.
    parser.process(app);

    norv::LaunchOptions options;
    options.screenshotPath = parser.value(windowOptions.screenshot);
    options.exitAfterFirstPaint = parser.isSet(windowOptions.firstPaint);
    // "--screenshot a.png" makes the launch standalone. That forces hidden off even with --hidden
    // and skips the single-instance lock entirely.
    options.standalone = !options.screenshotPath.isEmpty() || options.exitAfterFirstPaint;
    options.hidden = parser.isSet(windowOptions.hidden) && !options.standalone;
    options.destination = destination;

    std::unique_ptr<norv::SingleInstance> instance;
    if (!options.standalone) {
        QString problem;
        const QString folder = norv::SingleInstance::privateFolder(&problem);
        if (folder.isEmpty())
            std::fprintf(stderr,
                         "norv: no private folder for the single-instance lock (%s); "
                         "starting without it\n",
                         qUtf8Printable(problem));
        else
            instance = std::make_unique<norv::SingleInstance>(folder);
        // The order of these requests matters: "--hidden --open settings" ends with an empty
        // request, because the hidden start sets its request last.
        if (instance && destination)
            instance->setRequest("open " + norv::toString(*destination).toLatin1());
        // A hidden start (at login) does not bring forward a Norv that already runs.
        if (instance && options.hidden)
            instance->setRequest(QByteArray());
    }
    // Without an instance the switch goes to unavailable, which starts Norv without the lock.
    switch (instance ? instance->claim() : norv::SingleInstance::Role::unavailable) {
    case norv::SingleInstance::Role::primary:
        // NorvApp gets a raw pointer; instance is declared before norvApp, so it is destroyed
        // after norvApp.
        options.singleInstance = instance.get();
        break;
    case norv::SingleInstance::Role::handedOver:
        if (options.hidden)
            std::printf("Norv is already running.\n");
        else
            std::printf("Norv is already running; its window was brought forward.\n");
        return 0;
    case norv::SingleInstance::Role::refused:
        std::fprintf(stderr,
                     "norv: the single-instance socket %s belongs to another user; "
                     "not handing over and not starting a second Norv\n",
                     qUtf8Printable(instance->socketPath()));
        return 1;
    case norv::SingleInstance::Role::unanswered:
        std::fprintf(stderr, "norv: another Norv holds %s but does not answer\n",
                     qUtf8Printable(instance->lockPath()));
        return 1;
    case norv::SingleInstance::Role::unavailable:
        // A failed claim drops the instance, and Norv runs without single-instance handling.
        instance.reset();
        break;
    }

    norv::NorvApp norvApp(app);
    return norvApp.run(options);
}
