#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace norv::test {

/**
 * A name as a hostile sender would write it: a heading, an image, a link. It holds no slash,
 * so it can also be a file name.
 */
inline QString hostileText(const QString &marker)
{
    return QStringLiteral("<h1 style=\"color:red\">%1<img src=\"hostname.png\">"
                          "<a href=\"https:example.org\">link")
        .arg(marker);
}

/**
 * Every label below `root` (shown, so polished as on screen) that holds `marker` shows it as
 * plain text; returns how many labels held it, so a test can check it looked at something.
 */
inline int expectInertLabels(QWidget *root, const QString &marker)
{
    int found = 0;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        label->ensurePolished();
        if (!label->text().contains(marker))
            continue;
        ++found;
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    return found;
}

} // namespace norv::test
