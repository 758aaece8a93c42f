#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariantList>

namespace norv::CleanerText {

/** A size as the cleaner screen shows it ("0 B", "600 B", "8.3 MB"): ByteCountFormat in its
 * language. */
QString bytes(qint64 bytes, const QLocale &locale);

/** A whole number with the language's digit grouping ("1,234", "1 234"). */
QString number(qint64 value, const QLocale &locale);

/**
 * A counted text from the string tables: `keyBase` (ending in a dot) + "one", "few" or "many"
 * chosen by the language's plural rules (Russian: 1 файл, 2 файла, 5 файлов; English: one or
 * other), its first %@ filled with the grouped number and the next ones with `more`.
 */
QString counted(const QString &keyBase, qint64 count, const QLocale &locale,
                const QVariantList &more = {});

/** "1,234 files". */
QString files(qint64 count, const QLocale &locale);

/** How long ago `modifiedSeconds` (epoch seconds) was at `now`: "just now", "5 hours",
 *  "3 days", "2 months", "1 year". */
QString age(qint64 modifiedSeconds, const QDateTime &now, const QLocale &locale);

/** The reason a clean gave for keeping a file, in the screen's language. Reasons the screen
 *  does not know are shown as given. */
QString failureReason(const QString &reason, const QLocale &locale);

/**
 * A file or folder name from the disk (bytes, maybe not UTF-8) as one line of plain text:
 * undecodable bytes become U+FFFD, control characters (line breaks too) become spaces, and
 * the text is bounded.
 */
QString displayName(QByteArrayView name);

/** `path` with the home folder written as "~". */
QString withTilde(const QString &path, const QString &home);

} // namespace norv::CleanerText
