/*
 * Maps a setting with a real-valued range onto a QSlider's whole positions and keeps the two in
 * step. Range converts both ways: position rounds a stored value to the nearest position, and
 * value turns a position back into a rounded value. Moving the slider writes through write and
 * updates the shown text; refresh reads through read and moves the slider with its signals
 * blocked, so it never writes. An event filter keeps an unfocused slider from taking wheel events.
 */
#include "ui/islandsettings/IslandSettingSlider.h"

#include "ui/common/ScreenParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace norv {

int IslandSettingSlider::Range::position(double value) const
{
    // A value that is not finite, or a step that is zero or negative, maps to position 0 instead
    // of dividing by zero or casting NaN.
    if (!std::isfinite(value) || step <= 0)
        return 0;
    const double exact = (value - minimum) / step;
    // E.g. minimum 0.15, step 0.05, steps 10: 0.31 gives 3.2, rounded to 3; 2.0 gives 37, clamped
    // to 10.
    return int(std::clamp(std::round(exact), 0.0, double(steps)));
}

double IslandSettingSlider::Range::value(int position) const
{
    // Positions outside 0 … steps are clamped first; the result is kept to six decimal places.
    const double raw = minimum + step * std::clamp(position, 0, steps);
    // 0.15 + 0.05 × 3 is 0.30000000000000004 in binary: store the value the user sees.
    return std::round(raw * 1e6) / 1e6;
}

IslandSettingSlider::IslandSettingSlider(const QString &title, const std::optional<QString> &note,
                                         Range range, std::function<double()> read,
                                         std::function<void(double)> write,
                                         std::function<QString(double)> format, QWidget *parent)
    : QWidget(parent)
    , m_range(range)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_format(std::move(format))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("value"));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(titleLabel, 1);
    line->addWidget(m_value);
    column->addLayout(line);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setRange(0, m_range.steps);
    m_slider->setSingleStep(1);
    // Page Up and Page Down move a tenth of the range, at least one position: 20 steps gives 2, 5
    // steps gives 1.
    m_slider->setPageStep(std::max(1, m_range.steps / 10));
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->installEventFilter(this);
    column->addWidget(m_slider);
    if (note)
        column->addWidget(ScreenParts::caption(*note, this, 0.8));

    refresh();
    // Connected after the first refresh; refresh blocks signals anyway, so only user moves or
    // direct setValue calls write.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        if (m_write)
            m_write(m_range.value(position));
        // The owner refreshes every row when the draft changes; this covers a write that did
        // not change the draft (the same value again).
        m_value->setText(shownValue());
    });
}

bool IslandSettingSlider::eventFilter(QObject *watched, QEvent *event)
{
    // Scrolling the settings page must not edit every slider that passes under the pointer.
    if (watched == m_slider && event->type() == QEvent::Wheel && !m_slider->hasFocus()) {
        // Marking the event unaccepted while filtering it keeps it from the slider and lets Qt
        // offer it to the parent widgets, which scroll.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString IslandSettingSlider::shownValue() const
{
    // Without read the minimum stands in; without format the plain number is shown.
    const double stored = m_read ? m_read() : m_range.minimum;
    return m_format ? m_format(stored) : QString::number(stored);
}

void IslandSettingSlider::refresh()
{
    const double stored = m_read ? m_read() : m_range.minimum;
    {
        // Blocked so that placing the slider does not emit valueChanged and write a rounded value
        // over the stored one: with the range above, a stored 0.32 would become 0.3.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(m_range.position(stored));
    }
    m_value->setText(shownValue());
}

} // namespace norv
