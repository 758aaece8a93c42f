/*
 * Shows one row per fan from FanControlService, with a manual switch, a speed slider, a pending
 * speed and an Apply button, plus a restore-automatic button and messages for no fans or a refused
 * write. m_lastFans is the last list of snapshots, and m_targets holds a pending speed per fan
 * index, which slider moves change and writes send. The service refreshes only while the section
 * is shown. Each fansChanged updates the rows in place, or rebuilds them when the fan indices or
 * their order change. Rows are looked up by fan index, not by list position.
 */
#include "ui/monitor/screen/FanControlSection.h"

#include "core/common/L10n.h"
#include "core/monitor/FanControlService.h"
#include "ui/common/ScreenParts.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace norv {

FanControlSection::FanControlSection(FanControlService &service, const QLocale &locale,
                                     QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_locale(locale)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(text("fan.title"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(6);
    column->addLayout(m_rowsLayout);

    m_restore = new QPushButton(text("fan.restoreAuto"), this);
    m_restore->setObjectName(QStringLiteral("fanRestoreAuto"));
    auto *restoreLine = new QHBoxLayout;
    restoreLine->addWidget(m_restore);
    restoreLine->addStretch();
    column->addLayout(restoreLine);
    // Restore hands every fan back through one service call; the rows are not updated here.
    connect(m_restore, &QPushButton::clicked, this,
            [this] { m_service.disableAllManualControl(); });

    m_reason = ScreenParts::caption(QString(), this, 1.0);
    m_reason->setObjectName(QStringLiteral("fanReason"));
    column->addWidget(m_reason);

    m_writeHint = ScreenParts::caption(text("fan.writeAccessHint"), this, 0.85);
    m_writeHint->setObjectName(QStringLiteral("fanWriteAccessHint"));
    m_writeHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The hint stays hidden until a write is refused.
    m_writeHint->hide();
    column->addWidget(m_writeHint);

    connect(&m_service, &FanControlService::fansChanged, this, &FanControlSection::fansChanged);
    // The first list is read directly; later ones come through fansChanged.
    m_lastFans = m_service.fans();
    syncTargets();
    rebuildRows();
}

FanControlSection::~FanControlSection()
{
    // Stops the refresh here too, so it does not outlive the section.
    m_service.stopRefreshing();
}

QString FanControlSection::fanName(const FanSnapshot &fan) const
{
    // Fans are numbered from 1 in the text and from 0 in the service.
    return L10n::format(text("fan.name"), {fan.index + 1}, m_locale);
}

QString FanControlSection::text(const char *key) const
{
    return L10n::tr(QString::fromLatin1(key), m_locale);
}

void FanControlSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing again also reloads targets from the service, dropping slider moves that were never
    // applied.
    m_service.startRefreshing(refreshSeconds);
    syncTargets();
    updateRows();
}

void FanControlSection::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_service.stopRefreshing();
}

void FanControlSection::syncTargets()
{
    for (const FanSnapshot &fan : m_service.fans()) {
        // Prefers the fan's target, then its measured speed, then its minimum, so a fresh slider
        // starts where the fan is.
        m_targets[fan.index] = double(fan.targetRPM   ? *fan.targetRPM
                                      : fan.actualRPM ? *fan.actualRPM
                                                      : fan.minRPM);
    }
}

void FanControlSection::fansChanged()
{
    const QList<FanSnapshot> fans = m_service.fans();
    // Only the indices and their order decide whether the existing rows can be kept.
    const bool sameIndices =
        fans.size() == m_lastFans.size() &&
        std::equal(fans.begin(), fans.end(), m_lastFans.begin(),
                   [](const auto &a, const auto &b) { return a.index == b.index; });
    // Any difference the list comparison sees, not only in indices, reloads every target and so
    // discards unapplied slider moves.
    const bool listChanged = fans != m_lastFans;
    m_lastFans = fans;
    if (listChanged)
        syncTargets();
    // The row count is checked as well, so the rows always match the list.
    if (sameIndices && m_rows.size() == fans.size())
        updateRows();
    else
        rebuildRows();
}

int FanControlSection::lastPosition(const FanSnapshot &fan)
{
    if (!hasValidRange(fan))
        return 0;
    // Whole steps of sliderStep RPM between minimum and maximum; integer division drops a
    // remainder, so were sliderStep 100, a 1000–5050 range ends at position 40 and the slider tops
    // out at 5000.
    return (fan.maxRPM - fan.minRPM) / sliderStep;
}

int FanControlSection::speedForPosition(const FanSnapshot &fan, int position)
{
    const int clamped = std::clamp(position, 0, lastPosition(fan));
    // Clamped to the fan's positions and capped at maxRPM; in the example above, position 12 gives
    // 2200.
    return std::min(fan.maxRPM, fan.minRPM + clamped * sliderStep);
}

int FanControlSection::positionForSpeed(const FanSnapshot &fan, double speed)
{
    if (!std::isfinite(speed))
        return 0;
    // Rounds to the nearest position: were sliderStep 100, 1260 RPM over a 1000 minimum gives 2.6,
    // so position 3. A speed that is not finite gives 0, and one out of range gives the nearest
    // end.
    const double steps = std::round((speed - double(fan.minRPM)) / double(sliderStep));
    return int(std::clamp(steps, 0.0, double(lastPosition(fan))));
}

void FanControlSection::rebuildRows()
{
    // A row's own switch or button may be what led here, so rows go once control returns.
    for (Row &row : m_rows) {
        row.widget->hide();
        m_rowsLayout->removeWidget(row.widget);
        row.widget->deleteLater();
    }
    m_rows.clear();

    // Handlers capture the fan index, not the row, so they stay right whatever the list order.
    for (const FanSnapshot &fan : m_lastFans) {
        Row row;
        row.index = fan.index;
        row.widget = new QWidget(this);
        auto *layout = new QVBoxLayout(row.widget);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(4);

        auto *top = new QHBoxLayout;
        row.name = new QLabel(fanName(fan), row.widget);
        row.actual = new QLabel(row.widget);
        top->addWidget(row.name);
        top->addStretch();
        top->addWidget(row.actual);
        layout->addLayout(top);

        row.manual = new QCheckBox(text("fan.manual"), row.widget);
        layout->addWidget(row.manual);

        row.sliderLine = new QWidget(row.widget);
        auto *sliderLayout = new QHBoxLayout(row.sliderLine);
        sliderLayout->setContentsMargins(0, 0, 0, 0);
        row.slider = new QSlider(Qt::Horizontal, row.sliderLine);
        row.slider->setSingleStep(1);
        row.slider->setPageStep(10);
        row.pending = new QLabel(row.sliderLine);
        row.pending->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        row.pending->setMinimumWidth(
            row.pending->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 4);
        row.pending->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.apply = new QPushButton(text("fan.apply"), row.sliderLine);
        sliderLayout->addWidget(row.slider, 1);
        sliderLayout->addWidget(row.pending);
        sliderLayout->addWidget(row.apply);
        layout->addWidget(row.sliderLine);

        row.invalid = ScreenParts::caption(text("fan.range.invalid"), row.widget, 0.8);
        layout->addWidget(row.invalid);
        row.range = ScreenParts::caption(QString(), row.widget, 0.75);
        layout->addWidget(row.range);

        auto *divider = new QFrame(row.widget);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        layout->addWidget(divider);

        const int index = fan.index;
        connect(row.manual, &QCheckBox::clicked, this,
                [this, index](bool checked) { manualSwitched(index, checked); });
        connect(row.slider, &QSlider::valueChanged, this,
                [this, index](int position) { sliderMoved(index, position); });
        connect(row.apply, &QPushButton::clicked, this, [this, index] { applyPressed(index); });

        m_rowsLayout->addWidget(row.widget);
        m_rows.append(row);
    }
    // Fills in the texts and states the new widgets were built without.
    updateRows();
}

void FanControlSection::updateRows()
{
    const bool hasFans = m_service.hasFans();
    // With no fans, restore and the rows are hidden and the reason shows, falling back to a
    // no-hardware message when the service gives no reason.
    m_restore->setVisible(hasFans);
    m_reason->setVisible(!hasFans);
    if (!hasFans) {
        m_reason->setText(L10n::tr(
            m_service.unavailableReasonKey().value_or(QStringLiteral("fan.reason.noHardware")),
            m_locale));
    }

    for (const Row &row : m_rows) {
        const std::optional<FanSnapshot> current = fan(row.index);
        if (!current)
            continue;
        const bool valid = hasValidRange(*current);
        row.widget->setVisible(hasFans);
        row.name->setText(fanName(*current));
        row.actual->setVisible(current->actualRPM.has_value());
        if (current->actualRPM) {
            row.actual->setText(
                L10n::format(text("fan.rpm.actual"), {*current->actualRPM}, m_locale));
        }
        {
            const QSignalBlocker block(row.manual);
            row.manual->setChecked(current->manualControlEnabled);
        }
        // Without a usable range the fan can only be given back, not taken.
        row.manual->setEnabled(valid || current->manualControlEnabled);
        // The slider shows only for a fan under manual control with a usable range.
        row.sliderLine->setVisible(current->manualControlEnabled && valid);
        row.invalid->setVisible(!valid);
        {
            // Blocked so that setting the range or the position does not run sliderMoved, which
            // would replace the target with the speed of the rounded position.
            const QSignalBlocker block(row.slider);
            row.slider->setRange(0, lastPosition(*current));
            row.slider->setValue(
                positionForSpeed(*current, m_targets.value(row.index, current->minRPM)));
        }
        // The pending speed comes from the target, or from the minimum when no target is stored.
        row.pending->setText(L10n::format(QStringLiteral("%.0f"),
                                          {m_targets.value(row.index, double(current->minRPM))},
                                          QLocale::c()));
        row.range->setText(
            L10n::format(text("fan.range"), {current->minRPM, current->maxRPM}, m_locale));
    }
}

// Pointers into m_rows last only until the next rebuildRows clears it.
const FanControlSection::Row *FanControlSection::row(int index) const
{
    for (const Row &row : m_rows) {
        if (row.index == index)
            return &row;
    }
    return nullptr;
}

std::optional<FanSnapshot> FanControlSection::fan(int index) const
{
    for (const FanSnapshot &fan : m_lastFans) {
        if (fan.index == index)
            return fan;
    }
    return std::nullopt;
}

void FanControlSection::manualSwitched(int index, bool enabled)
{
    const std::optional<FanSnapshot> current = fan(index);
    // Without a stored target the switch sends the fan's minimum, or 0 for an index no longer
    // listed.
    const double minimum = current ? double(current->minRPM) : 0.0;
    const double speed = m_targets.value(index, minimum);
    // The speed is rounded to whole RPM; the write's result decides whether the hint shows.
    noteWriteResult(m_service.setManualControl(index, enabled, int(std::lround(speed))));
    // A refused write leaves the fan list unchanged, so put the switch back by hand.
    updateRows();
}

void FanControlSection::sliderMoved(int index, int position)
{
    const std::optional<FanSnapshot> current = fan(index);
    if (!current)
        return;
    // Only the pending target and its label change here; nothing reaches the fan until Apply or
    // the switch.
    m_targets[index] = double(speedForPosition(*current, position));
    if (const Row *r = row(index))
        r->pending->setText(QString::number(qint64(m_targets[index])));
}

void FanControlSection::applyPressed(int index)
{
    const std::optional<FanSnapshot> current = fan(index);
    const double speed = m_targets.value(index, current ? double(current->minRPM) : 0.0);
    // Apply always turns manual control on, with the pending speed.
    noteWriteResult(m_service.setManualControl(index, true, int(std::lround(speed))));
    // Updated so the row reflects the write, or is set back if the write was refused.
    updateRows();
}

void FanControlSection::noteWriteResult(bool ok)
{
    // The hint explains a refused write; once a write goes through it has nothing to say.
    m_writeHint->setVisible(!ok);
}

// Each of these accessors returns a widget from the row for a fan index, or null when that fan has
// no row.
QCheckBox *FanControlSection::manualSwitch(int index) const
{
    const Row *r = row(index);
    return r ? r->manual : nullptr;
}

QSlider *FanControlSection::slider(int index) const
{
    const Row *r = row(index);
    return r ? r->slider : nullptr;
}

QLabel *FanControlSection::pendingLabel(int index) const
{
    const Row *r = row(index);
    return r ? r->pending : nullptr;
}

QPushButton *FanControlSection::applyButton(int index) const
{
    const Row *r = row(index);
    return r ? r->apply : nullptr;
}

QLabel *FanControlSection::rangeLabel(int index) const
{
    const Row *r = row(index);
    return r ? r->range : nullptr;
}

QLabel *FanControlSection::actualLabel(int index) const
{
    const Row *r = row(index);
    return r ? r->actual : nullptr;
}

QLabel *FanControlSection::invalidRangeLabel(int index) const
{
    const Row *r = row(index);
    return r ? r->invalid : nullptr;
}

} // namespace norv
