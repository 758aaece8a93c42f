#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QSlider;

namespace norv {

/**
 * One slider row of the island settings screen: a title, the shown value, a QSlider and an
 * optional note. The QSlider works in whole positions 0 … steps, each standing for
 * minimum + step × position, so a setting keeps its real range and step. The shown value is the
 * setting as stored (which may lie between two positions); moving the slider writes the value
 * of the new position. Main thread only.
 */
class IslandSettingSlider : public QWidget
{
    Q_OBJECT

public:
    /** The values a slider offers: minimum, minimum + step, …, minimum + step × steps. */
    struct Range
    {
        double minimum = 0;
        double step = 1;
        int steps = 1;

        double maximum() const { return minimum + step * steps; }
        /** The position nearest to `value`, within 0 … steps; 0 for a value that is not finite. */
        int position(double value) const;
        /** minimum + step × position, rounded to the step's precision. */
        double value(int position) const;
    };

    /** `read` gives the stored value, `write` stores a new one, `format` makes the shown text. */
    IslandSettingSlider(const QString &title, const std::optional<QString> &note, Range range,
                        std::function<double()> read, std::function<void(double)> write,
                        std::function<QString(double)> format, QWidget *parent = nullptr);

    Range range() const { return m_range; }
    QSlider *slider() const { return m_slider; }
    /** The shown value's label. */
    QLabel *valueLabel() const { return m_value; }
    /** The text the row shows for the stored value. */
    QString shownValue() const;

    /** Brings the position and the shown value back to the stored value without writing it. */
    void refresh();

protected:
    /** A wheel over the slider moves it only once the slider has focus (a click or Tab);
     *  otherwise the wheel scrolls the page the row sits on. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Range m_range;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
    std::function<QString(double)> m_format;
    QSlider *m_slider = nullptr;
    QLabel *m_value = nullptr;
};

} // namespace norv
