#pragma once

#include <QString>

namespace norv {

/**
 * Text that comes from outside Norv (media metadata, notifications, file and process names)
 * made fit to show: bounded in length and free of markup. Pure functions: any thread.
 */
namespace ExternalText {

/**
 * `text` cut to at most `maxChars` UTF-16 units, ending in "…" when it was cut; a surrogate pair
 * is never split. Control characters other than newline and tab become spaces, so a title
 * cannot move the cursor or reorder a label's lines.
 */
QString bounded(const QString &text, qsizetype maxChars);

/**
 * A notification body in freedesktop body markup (b, i, u, a, img, br and the XML entities) as
 * plain text: tags are dropped (a link keeps its text, an image disappears), `<br>` becomes a
 * line break, entities are decoded. A `<` that does not start a tag stays as it is, since many
 * senders put plain text in the body. Bounded to `maxChars` as `bounded` does.
 */
QString notificationBody(const QString &markup, qsizetype maxChars = 1000);

} // namespace ExternalText

} // namespace norv
