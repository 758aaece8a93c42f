#include "ui/common/PlainTextLabels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTextDocument>

namespace norv {

void PlainTextLabels::install(QCoreApplication &application)
{
    if (application.findChild<PlainTextLabels *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new PlainTextLabels(&application));
}

bool PlainTextLabels::eventFilter(QObject *watched, QEvent *event)
{
    // Polish reaches every widget once, before its first paint and before its size hint is
    // used, so the label is laid out as the text it will show.
    if (event->type() == QEvent::Polish) {
        if (auto *label = qobject_cast<QLabel *>(watched);
            label && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
    return false;
}

QString plainToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace norv
