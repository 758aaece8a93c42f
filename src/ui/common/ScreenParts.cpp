/*
 * Builds the widgets screens are assembled from: captions and titles scaled from the label's own
 * font, card frames that follow the theme, and a scrolling page. Each widget is created under the
 * parent it is given, so callers only have to add it to a layout.
 */
#include "ui/common/ScreenParts.h"

#include "ui/common/NorvTheme.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace norv::ScreenParts {

QLabel *caption(const QString &text, QWidget *parent, double scale, bool secondary)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    if (secondary)
        NorvTheme::useSecondaryText(label);
    label->setWordWrap(true);
    return label;
}

QLabel *title(const QString &text, QWidget *parent, double scale)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    NorvTheme::useCardBackground(frame);
    return frame;
}

// The screen gets a zero-margin layout holding one frameless scroll area; because the area resizes
// its widget, the returned page stretches to the viewport and only scrolls once its contents need
// more room.
QWidget *scrollingPage(QWidget *screen)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(screen);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    return page;
}

} // namespace norv::ScreenParts
