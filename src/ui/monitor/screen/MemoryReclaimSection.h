#pragma once

#include "core/monitor/SystemMonitorModels.h"
#include "core/settings/MemoryReclaimSettingsSnapshot.h"

#include <QLocale>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace norv {

class AppConfiguration;
class MemoryReclaimService;

/**
 * The memory reclaim card: the switches, interval, threshold unit and slider bound to the
 * configuration (each change stored at once), the reclaim button with its busy indicator, the
 * last result and the over-threshold note. Every control but the master switch is disabled
 * while reclaim is off (the interval also while automatic reclaim is off). A change of the
 * master switch, the automatic switch or the interval made here re-synchronises the reclaim
 * service's timer.
 */
class MemoryReclaimSection : public QWidget
{
    Q_OBJECT

public:
    MemoryReclaimSection(AppConfiguration &config, MemoryReclaimService &service,
                         const QLocale &locale, QWidget *parent = nullptr);

    /** The memory figures the over-threshold note is judged on (each new dashboard). */
    void setMemory(const MemorySnapshot &memory);

    MemoryThresholdUnit thresholdUnit() const { return m_unit; }
    void setThresholdUnit(MemoryThresholdUnit unit);

    QCheckBox *enabledSwitch() const { return m_enabled; }
    QCheckBox *autoSwitch() const { return m_auto; }
    QSpinBox *intervalStepper() const { return m_interval; }
    QLabel *intervalLabel() const { return m_intervalLabel; }
    QAbstractButton *percentButton() const;
    QAbstractButton *gigabytesButton() const;
    QSlider *percentSlider() const { return m_percent; }
    QSlider *gigabytesSlider() const { return m_gigabytes; }
    QLabel *thresholdValueLabel() const { return m_thresholdValue; }
    QCheckBox *notifySwitch() const { return m_notify; }
    QPushButton *reclaimButton() const { return m_reclaimNow; }
    QProgressBar *busyIndicator() const { return m_busy; }
    QLabel *lastResultLabel() const { return m_last; }
    QLabel *overThresholdLabel() const { return m_over; }

private:
    void refresh();
    void syncTimer();
    QString text(const char *key) const;

    AppConfiguration &m_config;
    MemoryReclaimService &m_service;
    QLocale m_locale;
    MemorySnapshot m_memory;
    MemoryThresholdUnit m_unit = MemoryThresholdUnit::percent;

    QCheckBox *m_enabled = nullptr;
    QCheckBox *m_auto = nullptr;
    QLabel *m_intervalLabel = nullptr;
    QSpinBox *m_interval = nullptr;
    QLabel *m_unitLabel = nullptr;
    QButtonGroup *m_unitGroup = nullptr;
    QSlider *m_percent = nullptr;
    QSlider *m_gigabytes = nullptr;
    QLabel *m_thresholdValue = nullptr;
    QCheckBox *m_notify = nullptr;
    QPushButton *m_reclaimNow = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_last = nullptr;
    QLabel *m_over = nullptr;
};

} // namespace norv
