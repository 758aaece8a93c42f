#pragma once

#include "core/island/data/calendar/IslandCalendarEvent.h"
#include "core/island/presentation/IslandChromeColors.h"
#include "ui/island/nook/IslandNookActions.h"

#include <QDate>
#include <QList>
#include <QWidget>

class QPushButton;

namespace norv {

/**
 * The nook's calendar panel for the month it was created in: the stand-alone month name
 * upper-cased, the Sunday-first grid with today circled, the first 3 events (all-day ones with
 * their medium date, the others with their short start time) or, without events, the empty
 * label and the hint for the authorization; then the access and new-event buttons. It shows
 * the values it is given; the panel host feeds it from the calendar reader and reloads the
 * reader when the panel appears (appeared()).
 */
class IslandNookCalendarPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kCell = 20;
    static constexpr double kColumnSpacing = 2;
    static constexpr double kRowSpacing = 4;

    IslandNookCalendarPanel(const QDate &today, IslandNookActions actions,
                            QWidget *parent = nullptr);

    void setAuthorization(CalendarAuthorization authorization);
    void setEvents(const QList<IslandCalendarEvent> &events);
    /** Moves the today circle (the shown month stays). */
    void setToday(const QDate &today);
    void setChrome(const IslandChromeColors &chrome);
    void setActionsEnabled(bool enabled);

    int month() const { return m_month; }
    int year() const { return m_year; }
    QString monthTitle() const;
    /** 0 for a blank, else the day. */
    QList<int> cells() const { return m_cells; }
    QRectF cellRect(qsizetype index) const;
    QList<IslandCalendarEvent> listedEvents() const;
    /** The hint under the empty label; empty while events are listed. */
    QString hintText() const;
    QPushButton *accessButton() const { return m_access; }
    QPushButton *newEventButton() const { return m_newEvent; }

    QSize sizeHint() const override;

signals:
    /** The panel was shown: the calendar should be reloaded. */
    void appeared();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double gridTop() const;
    double gridBottom() const;
    double listHeight() const;
    void relayout();

    IslandNookActions m_actions;
    QDate m_today;
    int m_month;
    int m_year;
    QList<int> m_cells;
    CalendarAuthorization m_authorization = CalendarAuthorization::notDetermined;
    QList<IslandCalendarEvent> m_events;
    IslandChromeColors m_chrome;
    bool m_actionsEnabled = true;
    QPushButton *m_access;
    QPushButton *m_newEvent;
};

} // namespace norv
