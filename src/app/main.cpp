#include "app/NorvApp.h"
#include "app/SingleInstance.h"
#include "app/StartupWarmup.h"
#include "app/cli/CliRegistry.h"
#include "platform/linux/diagnostics/JournalLogSink.h"
#include "ui/common/PlainTextLabels.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

bool hasGraphicalSession()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// "norv <command> ..." runs a terminal command without a display.
int runCommand(const norv::cli::Command &command, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norv"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NORV_VERSION));
    QStringList arguments = QCoreApplication::arguments();
    arguments.remove(0, 2);
    return command.run(arguments);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        if (const norv::cli::Command *command =
                norv::cli::findCommand(QString::fromLocal8Bit(argv[1])))
            return runCommand(*command, argc, argv);
        if (std::strcmp(argv[1], "--help-commands") == 0) {
            for (const norv::cli::Command &command : norv::cli::commands())
                std::printf("  norv %-10s %s\n", command.name, command.summary);
            return 0;
        }
    }
    // The island and panels need X11 window placement; in a Wayland session Norv runs on XWayland.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (!hasGraphicalSession()) {
        std::fprintf(stderr, "norv: no graphical session (DISPLAY and WAYLAND_DISPLAY are unset). "
                             "Start Norv from a desktop session, or use scripts/run, which falls "
                             "back to Xvfb.\n");
        return 1;
    }
    norv::JournalLogSink::install();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Norv: cleaner, system monitor, input lock and dynamic island."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the main window to <file> once it is shown, then quit."),
        QStringLiteral("file"));
    const QCommandLineOption firstPaint(
        QStringLiteral("exit-after-first-paint"),
        QStringLiteral("Quit as soon as the main window has painted (start-up benchmark)."));
    parser.addOption(screenshot);
    parser.addOption(firstPaint);

    // A launch that will show the window warms up while Qt connects to the display. Help,
    // version and mistyped options end inside process() through exit(), which must not find the
    // warm-up thread still running, so they get none. Declared before the application object, so
    // it is waited for after that is gone.
    std::optional<norv::StartupWarmup> warmup;
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (parser.parse(arguments) && !parser.isSet(QStringLiteral("help")) &&
            !parser.isSet(QStringLiteral("help-all")) && !parser.isSet(QStringLiteral("version")))
            warmup.emplace();
    }

    QApplication app(argc, argv);
    norv::PlainTextLabels::install(app);
    QApplication::setApplicationName(QStringLiteral("norv"));
    QApplication::setApplicationDisplayName(QStringLiteral("Norv"));
    QApplication::setOrganizationDomain(QStringLiteral("norv.org"));
    QApplication::setApplicationVersion(QStringLiteral(NORV_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.norv.app"));
    parser.process(app);

    norv::LaunchOptions options;
    options.screenshotPath = parser.value(screenshot);
    options.exitAfterFirstPaint = parser.isSet(firstPaint);
    options.standalone = !options.screenshotPath.isEmpty() || options.exitAfterFirstPaint;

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
    }
    switch (instance ? instance->claim() : norv::SingleInstance::Role::unavailable) {
    case norv::SingleInstance::Role::primary:
        options.singleInstance = instance.get();
        break;
    case norv::SingleInstance::Role::handedOver:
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
        instance.reset();
        break;
    }

    norv::NorvApp norvApp(app);
    return norvApp.run(options);
}
