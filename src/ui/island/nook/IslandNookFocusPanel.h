#pragma once

#include "core/island/IslandContentMetrics.h"
#include "core/island/data/nook/IslandNookSection.h"
#include "core/island/presentation/IslandChromeColors.h"
#include "ui/island/nook/IslandNookActions.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace norv {

class IslandFocusMinuteDial;
class IslandNookStore;

/**
 * The nook's focus panel over the nook store: the two mode pills, the time ("%d:%02d" of the
 * countdown, else "%d:00" of the minutes; 36 points, 28 below a body height of 210), the
 * progress bar while running or the minute dial (5…60) while stopped, start/stop, the sound
 * settings and the 25-minute button. With actions disabled every control shows and does nothing.
 */
class IslandNookFocusPanel : public QWidget
{
    Q_OBJECT

public:
    IslandNookFocusPanel(IslandNookStore &store, IslandNookActions actions,
                         QWidget *parent = nullptr);

    void setChrome(const IslandChromeColors &chrome);
    void setActionsEnabled(bool enabled);
    bool actionsEnabled() const { return m_actionsEnabled; }
    void setContentMetrics(const IslandContentMetrics &metrics);

    QLabel *timeLabel() const { return m_time; }
    IslandFocusMinuteDial *dial() const { return m_dial; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *modeButton(IslandFocusMode mode) const;
    QPushButton *startStopButton() const { return m_startStop; }
    QToolButton *soundButton() const { return m_sound; }
    QToolButton *stopwatchButton() const { return m_stopwatch; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyStyle();

    IslandNookStore &m_store;
    IslandNookActions m_actions;
    IslandChromeColors m_chrome;
    IslandContentMetrics m_metrics;
    bool m_actionsEnabled = true;
    QPushButton *m_concentration;
    QPushButton *m_break;
    QLabel *m_time;
    QProgressBar *m_progress;
    IslandFocusMinuteDial *m_dial;
    QPushButton *m_startStop;
    QToolButton *m_sound;
    QToolButton *m_stopwatch;
};

} // namespace norv
