#include "ui/common/InertText.h"
#include "ui/common/PlainTextLabels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>

#include <gtest/gtest.h>

using namespace norv;

TEST(PlainTextLabels, LabelsShowMarkupLiterallyUnlessTheyAskForRichText)
{
    // The test program installs the filter as the real one does; installing twice is harmless.
    PlainTextLabels::install(*qApp);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *automatic = new QLabel(test::hostileText(QStringLiteral("AUTOMARK")), &window);
    auto *rich = new QLabel(QStringLiteral("<b>Norv's own</b>"), &window);
    rich->setTextFormat(Qt::RichText);
    layout->addWidget(automatic);
    layout->addWidget(rich);
    window.show();
    EXPECT_EQ(test::expectInertLabels(&window, QStringLiteral("AUTOMARK")), 1);
    EXPECT_EQ(rich->textFormat(), Qt::RichText);

    // A label added to a window already on screen is polished when it is shown.
    auto *late = new QLabel(&window);
    layout->addWidget(late);
    late->setText(test::hostileText(QStringLiteral("LATEMARK")));
    late->show();
    EXPECT_EQ(test::expectInertLabels(&window, QStringLiteral("LATEMARK")), 1);

    // Message boxes hold their text in a label of their own.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"),
                    test::hostileText(QStringLiteral("BOXMARK")));
    box.show();
    EXPECT_EQ(test::expectInertLabels(&box, QStringLiteral("BOXMARK")), 1);
}

TEST(PlainTextLabels, ToolTipsOfNamesAreEscaped)
{
    const QString tip = plainToolTip(QStringLiteral("<img src=\"x.png\">a & b"));
    EXPECT_FALSE(tip.contains(QStringLiteral("<img")));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;img")));
    EXPECT_TRUE(tip.contains(QStringLiteral("&amp;")));
    EXPECT_TRUE(plainToolTip(QString()).isEmpty());
}
