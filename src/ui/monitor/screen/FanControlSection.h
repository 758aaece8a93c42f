#pragma once

#include "core/monitor/FanSnapshot.h"

#include <QLocale>
#include <QMap>
#include <QWidget>

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace norv {

class FanControlService;

/**
 * The fan card of the monitor screen: one row per fan (name, actual speed, manual switch, while
 * manual a slider in steps of 50 RPM with the pending speed and an apply button, the range
 * line), the button that gives every fan back, or one line saying why there are no fans. The
 * pending speeds follow the service's readings (they are re-synchronised whenever the fan list
 * changes). Shown, it makes the service refresh every 2 s; hidden, it stops that.
 *
 * A fan whose reported maximum is below its minimum has no usable range: its row shows the
 * readings and a note instead of the slider, and its manual switch only allows switching off.
 * When a write fails (hwmon files not writable), a line says how to grant access.
 */
class FanControlSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sliderStep = 50;
    static constexpr double refreshSeconds = 2.0;

    FanControlSection(FanControlService &service, const QLocale &locale, QWidget *parent = nullptr);
    ~FanControlSection() override;

    /** Pending speeds by fan index (RPM). */
    QMap<int, double> targets() const { return m_targets; }
    /** Fills every pending speed from the fan's target, else actual, else minimum speed. */
    void syncTargets();

    // The parts of one fan row, for tests and keyboard navigation; null for an unknown index.
    int rowCount() const { return int(m_rows.size()); }
    QCheckBox *manualSwitch(int index) const;
    QSlider *slider(int index) const;
    QLabel *pendingLabel(int index) const;
    QPushButton *applyButton(int index) const;
    QLabel *rangeLabel(int index) const;
    QLabel *actualLabel(int index) const;
    QLabel *invalidRangeLabel(int index) const;
    QPushButton *restoreButton() const { return m_restore; }
    /** The line shown instead of rows when there are no fans. */
    QLabel *reasonLabel() const { return m_reason; }
    QLabel *writeAccessHint() const { return m_writeHint; }

    /** The speed a slider position stands for: minimum + 50 x position, at most the maximum. */
    static int speedForPosition(const FanSnapshot &fan, int position);
    /** The slider position nearest to a speed. */
    static int positionForSpeed(const FanSnapshot &fan, double speed);
    /** Positions 0..n of a valid range; 0 when the range is empty or invalid. */
    static int lastPosition(const FanSnapshot &fan);
    static bool hasValidRange(const FanSnapshot &fan) { return fan.maxRPM >= fan.minRPM; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Row
    {
        int index = 0;
        QWidget *widget = nullptr;
        QLabel *name = nullptr;
        QLabel *actual = nullptr;
        QCheckBox *manual = nullptr;
        QWidget *sliderLine = nullptr;
        QSlider *slider = nullptr;
        QLabel *pending = nullptr;
        QPushButton *apply = nullptr;
        QLabel *range = nullptr;
        QLabel *invalid = nullptr;
    };

    void fansChanged();
    void rebuildRows();
    void updateRows();
    const Row *row(int index) const;
    std::optional<FanSnapshot> fan(int index) const;
    void manualSwitched(int index, bool enabled);
    void sliderMoved(int index, int position);
    void applyPressed(int index);
    void noteWriteResult(bool ok);
    QString text(const char *key) const;
    /** "Fan 1" in the interface language. */
    QString fanName(const FanSnapshot &fan) const;

    FanControlService &m_service;
    QLocale m_locale;
    QMap<int, double> m_targets;
    QList<FanSnapshot> m_lastFans;
    QList<Row> m_rows;
    QVBoxLayout *m_rowsLayout = nullptr;
    QPushButton *m_restore = nullptr;
    QLabel *m_reason = nullptr;
    QLabel *m_writeHint = nullptr;
};

} // namespace norv
