#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace norv {

/**
 * A horizontal strip of minute marks scrolled so the selected one sits under a centre line and
 * pointer. Each mark is 14 wide: a tick 20 high in the accent when selected, else 12 high in
 * white at 0.22, with a 9-point number above it for 5 and multiples of 10. Tapping a mark
 * selects it; the wheel scrolls. On showing it centres the selection at once; a later change of
 * the minutes scrolls there with a 0.2 s ease-out. Disabled, it ignores taps and the wheel.
 */
class IslandFocusMinuteDial : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 44;
    static constexpr double kMarkWidth = 14;
    static constexpr int kScrollMilliseconds = 200;

    explicit IslandFocusMinuteDial(QWidget *parent = nullptr);

    void setMarks(const QList<int> &marks);
    QList<int> marks() const { return m_marks; }
    /** Selects a value (a mark or not) and scrolls to it; emits minutesChanged on a change. */
    void setMinutes(int minutes);
    int minutes() const { return m_minutes; }
    void setAccent(const QColor &accent);

    /** How far the strip is scrolled (content x at the left edge). */
    double scrollOffset() const { return m_offset; }
    /** The scroll offset that centres `mark`'s index, within the strip's range. */
    double centringOffset(qsizetype index) const;
    /** Where a mark is drawn now, in widget coordinates; empty for an unknown mark. */
    QRectF markRect(int mark) const;
    /** The running scroll animation, for tests that put it at an instant. */
    QVariantAnimation *scrollAnimation() const { return m_animation; }

    QSize sizeHint() const override { return {240, kHeight}; }

signals:
    void minutesChanged(int minutes);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    double spacer() const;
    double maxOffset() const;
    void scrollToSelection(bool animated);

    QList<int> m_marks;
    int m_minutes = 25;
    QColor m_accent = QColor(140, 115, 255);
    double m_offset = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace norv
