#pragma once

#include <QString>
#include <QStringView>

namespace norv {

/**
 * A name from outside Norv (a file or process name) made safe for a terminal or a log line, the
 * way `ls --quoting-style=escape` shows it: a backslash becomes "\\", tab, newline and the other
 * C escapes keep their letter ("\n"), and every other control character is written as the octal
 * of its UTF-8 bytes ("\033" for ESC, "\302\233" for the one-character CSI). Bidirectional
 * overrides and the Unicode line and paragraph separators are escaped the same way, since they
 * can make the line read as something else. Everything printable passes unchanged.
 */
QString escapedForTerminal(QStringView text);

} // namespace norv
