#pragma once

#include <QObject>
#include <QString>

class QCoreApplication;

namespace norv {

/**
 * Makes every QLabel of the application plain text unless it asked for rich text itself.
 *
 * QLabel's default (Qt::AutoText) renders anything that looks like HTML as HTML, so a media
 * title, a file name or a process name holding tags would turn into headings, links or images
 * loaded from local files. Labels that show Norv's own markup set Qt::RichText explicitly;
 * every other label is switched to Qt::PlainText before it is first shown. Install once on the
 * application, on the main thread.
 */
class PlainTextLabels : public QObject
{
    Q_OBJECT

public:
    static void install(QCoreApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

/**
 * A tool tip that shows `text` literally. Tool tips, like labels, render anything that looks
 * like HTML as HTML; every tool tip that holds a name from outside Norv goes through this.
 */
QString plainToolTip(const QString &text);

} // namespace norv
