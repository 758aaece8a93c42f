/*
 * Publishes the time and date texts. tick() reads the injected clock in local time, formats both
 * in the current locale and emits a signal only for a text that changed. The constructor ticks
 * once and, when live, schedules a repeating tick that the destructor cancels.
 */
#include "core/island/presentation/IslandClock.h"

namespace norv {

IslandClock::IslandClock(Clock &clock, TimerScheduler &scheduler, const QLocale &locale, bool live,
                         QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_scheduler(scheduler)
    , m_locale(locale)
{
    // Ticking here fills the texts from construction on, for a clock that is not live as well.
    tick();
    if (live)
        m_timer = m_scheduler.scheduleRepeating(kTick, [this] { tick(); });
}

IslandClock::~IslandClock()
{
    // Cancelling keeps the scheduler from calling tick() on a destroyed clock.
    m_scheduler.cancel(m_timer);
}

void IslandClock::setLocale(const QLocale &locale)
{
    m_locale = locale;
    tick();
}

void IslandClock::tick()
{
    const QDateTime now = m_clock.now().toLocalTime();
    const QString time = m_locale.toString(now.time(), QStringLiteral("HH:mm"));
    const QString date = mediumDate(now.date(), m_locale);
    // The comparison means listeners hear of a change once a minute for the time, not on every
    // tick.
    if (time != m_time) {
        m_time = time;
        emit timeStringChanged(m_time);
    }
    if (date != m_date) {
        m_date = date;
        emit dateStringChanged(m_date);
    }
}

QString IslandClock::mediumDate(const QDate &date, const QLocale &locale)
{
    // An invalid date yields an empty text.
    if (!date.isValid())
        return {};
    if (locale.language() == QLocale::Russian) {
        // "MMM" in a pattern is the genitive abbreviation ("дек."), as in "12 дек. 2026 г.".
        // locale format: the year mark of a Russian date.
        return locale.toString(date, QStringLiteral("d MMM yyyy")) + QStringLiteral(" г.");
    }
    return locale.toString(date, QStringLiteral("MMM d, yyyy"));
}

} // namespace norv
