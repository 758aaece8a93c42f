/*
 * Builds the memory reclaim card and keeps it in step with the configuration and the reclaim
 * service. User actions write straight to AppConfiguration, and the master switch, automatic
 * switch and interval also re-synchronise the service's automatic timer. Every configuration
 * change signal, plus the service's busy and last-result signals, leads back to refresh(), which
 * redraws every control from the stored values. Because refresh sets values itself, it blocks the
 * spinner's and sliders' signals, and the switches listen to clicked rather than toggled, so
 * redrawing never writes back into the configuration. The threshold unit is read from the
 * configuration once, into m_unit, and refresh draws from m_unit rather than from the stored text.
 */
#include "ui/monitor/screen/MemoryReclaimSection.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "core/monitor/MemoryReclaimPolicy.h"
#include "core/monitor/MemoryReclaimService.h"
#include "core/settings/AppConfiguration.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

// The interval spinner runs from 5 to 180 minutes in steps of 5.
constexpr int kIntervalMin = 5;
constexpr int kIntervalMax = 180;
constexpr int kIntervalStep = 5;

void setSliderQuietly(QSlider *slider, double value)
{
    const QSignalBlocker block(slider);
    slider->setValue(std::isfinite(value) ? int(std::lround(value)) : slider->minimum());
}

} // namespace

MemoryReclaimSection::MemoryReclaimSection(AppConfiguration &config, MemoryReclaimService &service,
                                           const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
    , m_service(service)
    , m_locale(locale)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *heading = new QLabel(text("memory.reclaim.title"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addWidget(ScreenParts::caption(text("memory.reclaim.subtitle"), this, 0.85));

    m_enabled = new QCheckBox(text("memory.reclaim.enabled"), this);
    column->addWidget(m_enabled);
    m_auto = new QCheckBox(text("memory.reclaim.auto"), this);
    column->addWidget(m_auto);

    auto *intervalLine = new QHBoxLayout;
    m_intervalLabel = new QLabel(this);
    m_interval = new QSpinBox(this);
    m_interval->setRange(kIntervalMin, kIntervalMax);
    m_interval->setSingleStep(kIntervalStep);
    // With keyboard tracking off, valueChanged fires only when an edit is committed, so typing
    // "120" stores 120 once instead of storing 1, then 12, then 120.
    m_interval->setKeyboardTracking(false);
    intervalLine->addWidget(m_intervalLabel);
    intervalLine->addWidget(m_interval);
    intervalLine->addStretch();
    column->addLayout(intervalLine);

    auto *unitLine = new QHBoxLayout;
    m_unitLabel = new QLabel(text("memory.reclaim.thresholdMode"), this);
    unitLine->addWidget(m_unitLabel);
    // Each button's id is the integer value of its unit. This lets idClicked cast the id back to a
    // unit, and lets percentButton and gigabytesButton find their buttons by id. Any unit other
    // than percent gets the gigabytes label.
    m_unitGroup = new QButtonGroup(this);
    m_unitGroup->setExclusive(true);
    for (MemoryThresholdUnit unit : kAllMemoryThresholdUnits) {
        auto *button = new QPushButton(unit == MemoryThresholdUnit::percent
                                           ? text("memory.reclaim.threshold.percent")
                                           : text("memory.reclaim.threshold.gigabytes"),
                                       this);
        button->setCheckable(true);
        m_unitGroup->addButton(button, int(unit));
        unitLine->addWidget(button);
    }
    unitLine->addStretch();
    column->addLayout(unitLine);

    auto *thresholdLine = new QHBoxLayout;
    // Both threshold sliders share one line; refresh shows only the one for the current unit.
    // Percent runs from 50 to 95 and gigabytes from 4 to 128.
    m_percent = new QSlider(Qt::Horizontal, this);
    m_percent->setRange(50, 95);
    m_percent->setSingleStep(1);
    m_gigabytes = new QSlider(Qt::Horizontal, this);
    m_gigabytes->setRange(4, 128);
    m_gigabytes->setSingleStep(1);
    m_thresholdValue = new QLabel(this);
    // Reserves the width of the widest expected value, so the line does not shift as the text
    // changes.
    m_thresholdValue->setMinimumWidth(
        m_thresholdValue->fontMetrics().horizontalAdvance(QStringLiteral("000 GB")));
    thresholdLine->addWidget(m_percent, 1);
    thresholdLine->addWidget(m_gigabytes, 1);
    thresholdLine->addWidget(m_thresholdValue);
    column->addLayout(thresholdLine);

    m_notify = new QCheckBox(text("memory.reclaim.notify"), this);
    column->addWidget(m_notify);

    auto *reclaimLine = new QHBoxLayout;
    m_reclaimNow = new QPushButton(text("memory.reclaim.now"), this);
    m_busy = new QProgressBar(this);
    // A range of 0..0 turns the bar into an indeterminate busy animation; refresh shows it only
    // while a reclaim runs.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumWidth(60);
    m_busy->setMaximumHeight(8);
    reclaimLine->addWidget(m_reclaimNow);
    reclaimLine->addWidget(m_busy);
    reclaimLine->addStretch();
    column->addLayout(reclaimLine);

    m_last = ScreenParts::caption(QString(), this, 0.85);
    column->addWidget(m_last);
    // The over-threshold note has fixed text in the warning colour; refresh decides only whether
    // it is visible.
    m_over = ScreenParts::caption(QString(), this, 0.85, false);
    m_over->setObjectName(QStringLiteral("overThreshold"));
    QPalette orange = m_over->palette();
    orange.setColor(QPalette::WindowText, NorvTheme::warning());
    m_over->setPalette(orange);
    m_over->setText(QStringLiteral("\u26A0 ") + text("memory.reclaim.overThreshold"));
    column->addWidget(m_over);

    // The stored text is interpreted once, when the section appears.
    m_unit = m_config.memoryReclaimThresholdUnit() == QLatin1String("gigabytes")
                 ? MemoryThresholdUnit::gigabytes
                 : MemoryThresholdUnit::percent;

    // clicked fires on user clicks but not on setChecked, so refresh can set the switches without
    // storing anything.
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) {
        m_config.setMemoryReclaimEnabled(on);
        syncTimer();
    });
    connect(m_auto, &QCheckBox::clicked, this, [this](bool on) {
        m_config.setMemoryReclaimAutoEnabled(on);
        syncTimer();
    });
    // refresh blocks this spinner's signals while it sets the value, so only user edits reach the
    // configuration and the timer.
    connect(m_interval, &QSpinBox::valueChanged, this, [this](int minutes) {
        m_config.setMemoryReclaimIntervalMinutes(minutes);
        syncTimer();
    });
    connect(m_unitGroup, &QButtonGroup::idClicked, this,
            [this](int id) { setThresholdUnit(static_cast<MemoryThresholdUnit>(id)); });
    // Slider moves are stored at once; redraws go through setSliderQuietly and do not reach these
    // handlers.
    connect(m_percent, &QSlider::valueChanged, this,
            [this](int value) { m_config.setMemoryReclaimThresholdPercent(value); });
    connect(m_gigabytes, &QSlider::valueChanged, this,
            [this](int value) { m_config.setMemoryReclaimThresholdGigabytes(value); });
    connect(m_notify, &QCheckBox::clicked, this,
            [this](bool on) { m_config.setMemoryReclaimNotify(on); });
    connect(m_reclaimNow, &QPushButton::clicked, this, [this] { m_service.reclaimNow(true, {}); });

    // Any change to the reclaim settings redraws the card, including changes made outside this
    // section.
    for (auto signal : {&AppConfiguration::memoryReclaimEnabledChanged,
                        &AppConfiguration::memoryReclaimAutoEnabledChanged,
                        &AppConfiguration::memoryReclaimIntervalMinutesChanged,
                        &AppConfiguration::memoryReclaimThresholdUnitChanged,
                        &AppConfiguration::memoryReclaimThresholdPercentChanged,
                        &AppConfiguration::memoryReclaimThresholdGigabytesChanged,
                        &AppConfiguration::memoryReclaimNotifyChanged}) {
        connect(&m_config, signal, this, &MemoryReclaimSection::refresh);
    }
    connect(&m_service, &MemoryReclaimService::isReclaimingChanged, this,
            &MemoryReclaimSection::refresh);
    connect(&m_service, &MemoryReclaimService::lastResultChanged, this,
            &MemoryReclaimSection::refresh);
    // Fills the controls before the section is first shown.
    refresh();
}

QString MemoryReclaimSection::text(const char *key) const
{
    return L10n::tr(QString::fromLatin1(key), m_locale);
}

QAbstractButton *MemoryReclaimSection::percentButton() const
{
    return m_unitGroup->button(int(MemoryThresholdUnit::percent));
}

QAbstractButton *MemoryReclaimSection::gigabytesButton() const
{
    return m_unitGroup->button(int(MemoryThresholdUnit::gigabytes));
}

// A dashboard arrives on every monitor update; an unchanged snapshot skips the redraw.
void MemoryReclaimSection::setMemory(const MemorySnapshot &memory)
{
    if (memory == m_memory)
        return;
    m_memory = memory;
    refresh();
}

// The configuration is written only when the unit really changes, but the card is always redrawn
// so the buttons show m_unit again.
void MemoryReclaimSection::setThresholdUnit(MemoryThresholdUnit unit)
{
    const bool changed = unit != m_unit;
    m_unit = unit;
    if (changed)
        m_config.setMemoryReclaimThresholdUnit(toString(unit));
    refresh();
}

// The automatic timer runs only when reclaim and automatic reclaim are both on; otherwise the
// service is told to stop it.
void MemoryReclaimSection::syncTimer()
{
    const MemoryReclaimSettings settings =
        m_config.memoryReclaimSettingsSnapshot().toReclaimSettings();
    m_service.syncAutoTimer(settings.reclaimEnabled && settings.autoReclaimEnabled,
                            settings.intervalMinutes);
}

// The one place where checked, enabled and visible states are decided. Every control except the
// master switch follows `enabled`.
void MemoryReclaimSection::refresh()
{
    const bool enabled = m_config.memoryReclaimEnabled();
    const bool automatic = m_config.memoryReclaimAutoEnabled();
    const bool reclaiming = m_service.isReclaiming();

    m_enabled->setChecked(enabled);
    m_auto->setChecked(automatic);
    m_auto->setEnabled(enabled);

    // The label shows the stored minutes unclamped, while the spinner shows them clamped: a stored
    // 200 reads "200" in the label and 180 in the spinner. Blocking the spinner's signals keeps
    // that clamping from storing 180.
    const qint64 minutes = m_config.memoryReclaimIntervalMinutes();
    m_intervalLabel->setText(text("memory.reclaim.interval") + QStringLiteral(": ") +
                             QString::number(minutes));
    {
        const QSignalBlocker block(m_interval);
        m_interval->setValue(int(std::clamp<qint64>(minutes, kIntervalMin, kIntervalMax)));
    }
    m_interval->setEnabled(enabled && automatic);
    m_intervalLabel->setEnabled(enabled && automatic);

    for (QAbstractButton *button : m_unitGroup->buttons()) {
        button->setChecked(m_unitGroup->id(button) == int(m_unit));
        button->setEnabled(enabled);
    }
    m_unitLabel->setEnabled(enabled);

    // Both sliders always hold their stored values, so switching units shows the right position at
    // once.
    const bool percent = m_unit == MemoryThresholdUnit::percent;
    m_percent->setVisible(percent);
    m_gigabytes->setVisible(!percent);
    setSliderQuietly(m_percent, m_config.memoryReclaimThresholdPercent());
    setSliderQuietly(m_gigabytes, m_config.memoryReclaimThresholdGigabytes());
    m_percent->setEnabled(enabled);
    m_gigabytes->setEnabled(enabled);
    m_thresholdValue->setEnabled(enabled);
    // The percent value is shown without decimals; the gigabytes value goes through its translated
    // format.
    m_thresholdValue->setText(
        percent ? L10n::format(QStringLiteral("%.0f%%"), {m_config.memoryReclaimThresholdPercent()},
                               m_locale)
                : L10n::format(text("memory.reclaim.threshold.gigabytesValue"),
                               {m_config.memoryReclaimThresholdGigabytes()}, m_locale));

    m_notify->setChecked(m_config.memoryReclaimNotify());
    m_notify->setEnabled(enabled);

    // The reclaim button is off while reclaim is disabled and while one is already running.
    m_reclaimNow->setEnabled(enabled && !reclaiming);
    m_busy->setVisible(reclaiming);

    if (const std::optional<MemoryReclaimResult> last = m_service.lastResult()) {
        // What the session's cgroup gave back; the drop in used memory hardly shows dropped
        // cache. A reclaim that could not run says why instead of showing a zero.
        const QString reason = last->unavailableReasonKey();
        // A non-empty reason key replaces the byte count with the translated reason.
        const QString what = reason.isEmpty()
                                 ? ByteCountFormat::string(last->releasedBytes, m_locale)
                                 : L10n::tr(reason, m_locale);
        m_last->setText(
            text("memory.reclaim.last") + QStringLiteral(": ") + what + QStringLiteral(" \u00B7 ") +
            m_locale.toString(last->timestamp.toLocalTime().time(), QLocale::ShortFormat));
        m_last->show();
    } else {
        m_last->hide();
    }

    // The note is judged on the current settings and the latest snapshot from setMemory. Until the
    // first setMemory call, that is a default-constructed MemorySnapshot.
    const MemoryReclaimSettings settings =
        m_config.memoryReclaimSettingsSnapshot().toReclaimSettings();
    m_over->setVisible(MemoryReclaimPolicy::isOverThreshold(settings, m_memory));
}

} // namespace norv
