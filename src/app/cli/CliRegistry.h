#pragma once

#include <QStringList>

namespace norv::cli {

/** A terminal subcommand of the norv executable ("norv clean ..."). It needs no display. */
struct Command
{
    const char *name;
    /** One line for "norv --help-commands". */
    const char *summary;
    /** Runs with the arguments after the command name; returns the exit status. */
    int (*run)(const QStringList &arguments);
};

/** Adds a command; call it from a static Registrar in the command's own file. */
void registerCommand(const Command &command);
/** The command named `name`, or nullptr. */
const Command *findCommand(const QString &name);
/** Every registered command, sorted by name. */
QList<Command> commands();

/** Registers a command at start-up: `static norv::cli::Registrar r{{"clean", "...", &run}};` */
struct Registrar
{
    explicit Registrar(const Command &command) { registerCommand(command); }
};

} // namespace norv::cli
