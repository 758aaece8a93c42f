#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

/**
 * The small building blocks every screen is made of, so the screens look alike. Text comes in a
 * few sizes: captions 0.9, body 1.0, card titles 1.1 and page titles and figures 1.6 times the
 * base size. Each further size is another font the first frame has to load (about a millisecond
 * each), so screens keep to these.
 */
namespace norv::ScreenParts {

/** A wrapping label, `scale` times the base font size; in the secondary colour unless told not. */
QLabel *caption(const QString &text, QWidget *parent, double scale = 0.9, bool secondary = true);

/** A bold title, `scale` times the base font size. */
QLabel *title(const QString &text, QWidget *parent, double scale = 1.6);

/** A panel filled with the theme's card colour. */
QFrame *card(QWidget *parent);

/** Fills `screen` with a frameless scroll area that resizes its content, and returns the page
 *  inside it: the screen lays out its sections on that page. */
QWidget *scrollingPage(QWidget *screen);

} // namespace norv::ScreenParts
