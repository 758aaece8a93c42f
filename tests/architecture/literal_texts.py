#!/usr/bin/env python3
"""Finds words written straight into the code where they would reach the screen.

Every text a user sees comes from the string tables, in the interface language. This check reads
the C++ sources of the screens (src/ui), the application (src/app, without the command line,
which speaks English like the man page) and the core (src/core), which produces many texts, and
fails on any string literal that reads as words of a language: two words with a space between
them, a capitalised word, a label ("Path:"), a unit after a number ("%.2f s"), an abbreviation that differs between the languages
("CPU"), or any Cyrillic letter.

Not counted, because they never reach the screen as they are:
- text keys ("overview.uptime.value"), object and property names, icon names, file patterns;
- style sheets and other strings with CSS-like syntax;
- messages for the journal (qWarning, qCWarning, qInfo, qDebug, qCritical, NorvLogger) and
  exception texts;
- a statement, or a block (a function, a table), with the comment `not shown:` (or, for names
  written the same in every language, such as a language's own name, `same in every language:`;
  for a piece of one language's date or number format, `locale format:`) and a reason on its
  lines or just before the block.
- files listed in UNSHOWN below, with their reasons.

Usage: literal_texts.py SOURCE_ROOT  (prints every finding; exit status 1 when there is one)
"""

import re
import sys
from pathlib import Path

SCANNED = ["src/ui", "src/app", "src/core"]
SKIPPED = ["src/app/cli", "src/app/main.cpp"]

# Files whose words never reach the screen as they are, or are exempt for the reason given.
UNSHOWN = {
    "src/core/base/ByteCountFormat.cpp":
        "the byte units of both languages, beside the number format: the ground floor of the "
        "core reads no string tables",
    "src/core/settings/PreferencesStore.cpp": "SQL and messages for the journal",
    "src/core/shortcuts/KeyCodeTable.cpp": "key names as printed on the keys, the same in every language",
    "src/core/cleaner/SafetyValidator.cpp": "folder and file names the cleaner protects",
    "src/core/cleaner/SafetyValidator.h": "the verdicts' reasons, for the journal and the tests",
}

# Proper names that read the same in both languages.
NAMES = {"Norv", "Norv Island", "Norv Monitor", "Norv Tray", "MPRIS", "PulseAudio", "PipeWire",
         "Fusion", "iCalendar", "Wayland", "Linux"}
# Abbreviations that the languages write differently ("CPU" is "ЦП" in Russian).
ABBREVIATIONS = {"CPU", "RAM", "SSD", "TEMP", "GPU", "PID", "RPM"}

LOGGING = re.compile(
    r"\b(qWarning|qCWarning|qInfo|qCInfo|qDebug|qCDebug|qCritical|qCCritical|qFatal|"
    r"NorvLogger|logWarning|logError|logInfo|std::(runtime_error|logic_error|invalid_argument)|"
    r"Q_ASSERT_X|fprintf|printf|fputs|std::cerr|std::cout)\b")
MARKERS = ("not shown:", "same in every language:", "locale format:")

IDENTIFIER = re.compile(r"^[A-Za-z][a-z0-9_]*([A-Z][A-Za-z0-9_]*)+$")
DATE_FORMAT = re.compile(r"^[dMyHhmsapAPz ,.:/'-]+$")
UNIT = re.compile(r"(%(\.\d+)?[dfi@]|%\d)\s?[A-Za-z]{1,3}\b")
LABEL = re.compile(r"^[A-Za-z][A-Za-z ]*:$")
KEY = re.compile(r"^[a-z][A-Za-z0-9_]*(\.[A-Za-z0-9_%@-]+)+$")
CSS = re.compile(r"[{}]|^\s*[a-z-]+\s*:\s*[^;]*;|\b(rgba?|palette|qlineargradient)\(|#[0-9a-fA-F]{3,8}\b")
CYRILLIC = re.compile(r"[\u0400-\u04FF]")
TWO_WORDS = re.compile(r"[A-Za-z]{2,}[ \u00a0]+[A-Za-z]{2,}")
CAPITALISED = re.compile(r"^[A-Z][a-z]{2,}")
FILE_PATTERN = re.compile(r"\(\*[^)]*\)|;;|^\*\.[a-z0-9]+$")


def strip(source):
    """The source with comments and the insides of literals blanked out (kept line for line),
    and a list of literals: (offset, text). Raw strings and character literals are handled;
    escapes stay as written."""
    out = []
    literals = []
    i, n = 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            j = source.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif source.startswith("/*", i):
            j = source.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", source[i:j]))
            i = j
        elif c == "R" and source.startswith('R"', i) and (i == 0 or not source[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', source[i:])
            end = source.find(")" + m.group(1) + '"', i) if m else -1
            if m and end >= 0:
                stop = end + len(m.group(1)) + 2
                literals.append((i, source[i + len(m.group(0)):end]))
                out.append(re.sub(r"[^\n]", " ", source[i:stop]))
                i = stop
            else:
                out.append(c)
                i += 1
        elif c == '"':
            j = i + 1
            while j < n and source[j] != '"':
                j += 2 if source[j] == "\\" else 1
            literals.append((i, source[i + 1:j]))
            out.append('"' + " " * (j - i - 1) + '"')
            i = j + 1
        elif c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            out.append(source[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out), literals


def reads_as_words(text):
    plain = FILE_PATTERN.sub(" ", text.replace("\\n", " ").replace("%1", "")).strip()
    if not plain or KEY.match(plain) or plain in NAMES:
        return False
    if CSS.search(plain):
        return False
    if CYRILLIC.search(plain) or plain.rstrip(": ") in ABBREVIATIONS:
        return True
    if UNIT.search(text):
        return True
    if IDENTIFIER.match(plain) or DATE_FORMAT.match(plain):
        return False
    if LABEL.match(plain):
        return True
    return bool(TWO_WORDS.search(plain) or CAPITALISED.match(plain))


def statement_around(code, offset):
    """The statement holding `offset`: from the previous ; { } to the next ;."""
    start = max(code.rfind(";", 0, offset), code.rfind("{", 0, offset), code.rfind("}", 0, offset))
    end = code.find(";", offset)
    return start + 1, (len(code) if end < 0 else end)


def blocks(code):
    """Every { } pair of the code as (open, close) offsets."""
    pairs, stack = [], []
    for i, c in enumerate(code):
        if c == "{":
            stack.append(i)
        elif c == "}" and stack:
            pairs.append((stack.pop(), i))
    return pairs


def marked(source, code, start, end, pairs):
    """Whether the statement from start to end, or a block around it, says it is not shown. A
    block is marked by the comment before it (above a function's signature, for instance)."""
    if any(m in source[source.rfind("\n", 0, start) + 1:source.find("\n", end)] for m in MARKERS):
        return True
    for open_, close in pairs:
        if open_ < start < close:
            head = max(code.rfind(";", 0, open_), code.rfind("}", 0, open_),
                       code.rfind("{", 0, open_))
            if any(m in source[head + 1:open_] for m in MARKERS):
                return True
    return False


def findings(root):
    files = []
    for entry in SCANNED:
        path = root / entry
        if path.is_file():
            files.append(path)
        elif path.is_dir():
            files.extend(sorted(p for p in path.rglob("*") if p.suffix in (".cpp", ".h")))
    skipped = [root / s for s in SKIPPED]
    for path in files:
        if any(path == s or s in path.parents for s in skipped):
            continue
        if str(path.relative_to(root)) in UNSHOWN:
            continue
        source = path.read_text(encoding="utf-8")
        code, literals = strip(source)
        pairs = blocks(code)
        for offset, text in literals:
            if not reads_as_words(text):
                continue
            start, end = statement_around(code, offset)
            if LOGGING.search(code[start:end]) or marked(source, code, start, end, pairs):
                continue
            line = source.count("\n", 0, offset) + 1
            yield f"{path.relative_to(root)}:{line}: \"{text[:80]}\""


# What the check must catch and what it must let pass: (source line, caught).
SELF_TEST = [
    ('label->setText(QStringLiteral("Save report"));', True),
    ('label->setText(QStringLiteral("Отчёт"));', True),
    ('box->setTitle(QStringLiteral("Permissions"));', True),
    ('line->setText(QStringLiteral("PID: ") + pid);', True),
    ('header = QStringLiteral("CPU");', True),
    ('value = L10n::format(QStringLiteral("%.2f s"), {x}, locale);', True),
    ('value = L10n::format(QStringLiteral("%.0f%%"), {x}, locale);', False),
    ('label->setText(L10n::tr(QStringLiteral("settings.permissions"), m_locale));', False),
    ('w->setObjectName(QStringLiteral("MonitorSidebarPanel"));', False),
    ('w->setStyleSheet(QStringLiteral("QLabel { color: %1; }"));', False),
    ('qCWarning(log(), "cannot open the store: %s", why);', False),
    ('error = QStringLiteral("no backend"); // not shown: for the journal', False),
    ('// not shown: matched, not displayed.\nstatic const char *t[] = {\n    "in use by a program",\n};', False),
    ('// same in every language: its own name\nQString f()\n{\n    return QStringLiteral("Русский");\n}', False),
    ('date = locale.toString(d, QStringLiteral("d MMM yyyy"));', False),
    ('path = QDir::home().filePath(QStringLiteral("iCalendar (*.ics)"));', False),
]


def self_test():
    import tempfile
    failures = 0
    for line, caught in SELF_TEST:
        with tempfile.TemporaryDirectory() as top:
            source = Path(top) / "src/ui/Sample.cpp"
            source.parent.mkdir(parents=True)
            source.write_text("void f()\n{\n" + line.replace("\\n", "\n") + "\n}\n",
                              encoding="utf-8")
            found = bool(list(findings(Path(top))))
        if found != caught:
            print(f"self-test: {'missed' if caught else 'wrongly caught'}: {line}")
            failures += 1
    return failures


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        failures = self_test()
        print(f"literal texts self-test: {len(SELF_TEST) - failures} of {len(SELF_TEST)} right")
        return 1 if failures else 0
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(findings(root))
    for finding in found:
        print(finding)
    if found:
        print(f"literal texts: {len(found)} text(s) written into the code instead of the string "
              "tables (add `// not shown: reason` where a text never reaches the screen)")
        return 1
    print("literal texts: none")
    return 0


if __name__ == "__main__":
    sys.exit(main())
