/*
 * Keeps the process-wide list of terminal subcommands: Registrar objects append to it at start-up,
 * findCommand scans it by name, and commands returns a copy sorted by name.
 */
#include "app/cli/CliRegistry.h"

#include <algorithm>
#include <cstring>

namespace norv::cli {

namespace {
QList<Command> &registry()
{
    static QList<Command> commands;
    return commands;
}
} // namespace

void registerCommand(const Command &command)
{
    registry().append(command);
}

const Command *findCommand(const QString &name)
{
    // The first match wins when a name was registered twice.
    for (const Command &command : registry()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QList<Command> commands()
{
    QList<Command> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command &a, const Command &b) { return std::strcmp(a.name, b.name) < 0; });
    return sorted;
}

} // namespace norv::cli
