/*
 * Copies a named fixture directory into a fresh temporary directory, so tests can change files
 * freely. It then reads and writes those files by paths relative to the copy.
 */
#pragma once

#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace norv::test {

/** A writable copy of a fixture tree. */
struct Tree
{
    QTemporaryDir dir;
    explicit Tree(const char *name)
    {
        // `cp -a` with a trailing `/.` copies the directory's contents, hidden files included, and
        // keeps their modes.
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-a"),
                           norv::test::dataDir() + QStringLiteral("/monitor/") +
                               QLatin1String(name) + QStringLiteral("/."),
                           dir.path()});
    }
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // Trims the value, so a trailing newline does not matter; a missing file reads as empty.
    QString read(const QString &relative) const
    {
        QFile f(path(relative));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).trimmed();
    }
    void write(const QString &relative, const QString &value) const
    {
        QFile f(path(relative));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Truncates the file and ends the value with a newline, as sysfs attribute files do.
        f.write(value.toUtf8() + '\n');
    }
};

} // namespace norv::test
