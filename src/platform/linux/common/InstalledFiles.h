#pragma once

#include <QString>

/**
 * Where Norv's own files are, found relative to the running program so an installed tree works
 * wherever it was installed and no path of the machine that built it is needed:
 *
 *     <prefix>/bin/norv                      the program
 *     <prefix>/libexec/norv/<helper>         its helper programs
 *     <prefix>/share/doc/norv/<document>     the documents it opens
 *
 * The build tree keeps the same shape for documents (build/src/app/norv and
 * build/src/share/doc/norv) and has the helpers in build/src/tools/<helper>/<helper>, which is
 * "../tools/<helper>/<helper>" from the program. Plain file checks, no process is started.
 */
namespace norv::installed {

/**
 * The canonical path of helper program `name`: the first executable regular file among
 * `<programDir>/<name>`, `<programDir>/../libexec/norv/<name>` and
 * `<programDir>/../tools/<name>/<name>`; empty when there is none. `programDir` empty means the
 * running program's folder (QCoreApplication::applicationDirPath(), empty without an
 * application object).
 */
QString helperProgram(const QString &name, const QString &programDir = {});

/**
 * The absolute path of document `name` (e.g. "permissions.md"): the first regular file among
 * `$NORV_DOCS_DIR/<name>`, `<programDir>/../share/doc/norv/<name>` and
 * `<dir>/doc/norv/<name>` for each dir of $XDG_DATA_DIRS (default /usr/local/share:/usr/share);
 * empty when there is none.
 */
QString document(const QString &name, const QString &programDir = {});

} // namespace norv::installed
