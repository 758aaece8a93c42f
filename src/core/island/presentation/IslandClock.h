#pragma once

#include "core/base/Clock.h"
#include "core/base/TimerScheduler.h"

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QString>

namespace norv {

/**
 * The island's clock texts: the local time as "HH:mm" and the local date in the medium style
 * ("Dec 12, 2026", "12 дек. 2026 г."). Ticks once when made; a live clock then ticks every
 * second on the scheduler until it is destroyed. Main thread only.
 */
class IslandClock : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTick{1000};

    IslandClock(Clock &clock, TimerScheduler &scheduler, const QLocale &locale, bool live,
                QObject *parent = nullptr);
    ~IslandClock() override;

    QString timeString() const { return m_time; }
    QString dateString() const { return m_date; }
    bool isLive() const { return m_timer != 0; }

    /** Sets the language of the date (the time pattern is the same everywhere); re-ticks. */
    void setLocale(const QLocale &locale);
    /** Reads the clock and publishes the texts that changed. */
    void tick();

    /**
     * The medium date style, which Qt lacks: for Russian "d MMM yyyy г." with the abbreviated
     * month of the genitive ("12 дек. 2026 г."), for every other language the English
     * "MMM d, yyyy" in that language's month abbreviations ("Dec 12, 2026").
     */
    static QString mediumDate(const QDate &date, const QLocale &locale);

signals:
    void timeStringChanged(const QString &time);
    void dateStringChanged(const QString &date);

private:
    Clock &m_clock;
    TimerScheduler &m_scheduler;
    QLocale m_locale;
    QString m_time;
    QString m_date;
    TimerScheduler::TimerId m_timer = 0;
};

} // namespace norv
