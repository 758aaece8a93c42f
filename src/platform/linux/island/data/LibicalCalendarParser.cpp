#include "platform/linux/island/data/LibicalCalendarParser.h"

#include <libical/ical.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

QString tzidOf(icalproperty *property)
{
    if (!property)
        return {};
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return param ? QString::fromUtf8(icalparameter_get_tzid(param)) : QString();
}

/**
 * A TZID as the system knows it: as given, or the Area/City end of a prefixed id
 * ("/mozilla.org/20050126_1/America/New_York"). System ids have at most three parts and a few
 * dozen characters, so only the last three parts are tried, however long the TZID is.
 */
QTimeZone zoneFor(const QString &tzid)
{
    constexpr qsizetype kLongestId = 64;
    static thread_local QHash<QString, QTimeZone> cache;
    const auto it = cache.constFind(tzid);
    if (it != cache.constEnd())
        return *it;
    QTimeZone zone;
    if (tzid.size() <= kLongestId)
        zone = QTimeZone(tzid.toUtf8());
    // The ends of one, two and three parts, found from the back.
    QList<QStringView> ends;
    qsizetype stop = tzid.size();
    while (stop > 0 && tzid[stop - 1] == QLatin1Char('/'))
        --stop;
    for (qsizetype i = stop - 1; i >= 0 && ends.size() < 3 && stop - i <= kLongestId + 1; --i) {
        if (tzid[i] == QLatin1Char('/') && i + 1 < stop && tzid[i + 1] != QLatin1Char('/'))
            ends.append(QStringView(tzid).sliced(i + 1, stop - i - 1));
    }
    for (qsizetype n = ends.size() - 1; n >= 0 && !zone.isValid(); --n) {
        if (ends[n].size() != tzid.size())
            zone = QTimeZone(ends[n].toUtf8());
    }
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    if (cache.size() > 1000)
        cache.clear();
    if (tzid.size() <= 4 * kLongestId)
        cache.insert(tzid, zone);
    return zone;
}

/** How an event's wall times become instants. */
struct TimeBasis
{
    enum Kind { local, utc, zoned } kind = local;
    QTimeZone zone;
};

TimeBasis basisOf(const icaltimetype &t, icalproperty *property)
{
    if (icaltime_is_utc(t))
        return {TimeBasis::utc, {}};
    const QString tzid = tzidOf(property);
    if (!tzid.isEmpty())
        return {TimeBasis::zoned, zoneFor(tzid)};
    return {};
}

/**
 * A wall time of a zone as an instant, in UTC: comparing and hashing zoned QDateTimes converts
 * them each time, which dominated loading a large calendar. Offsets are cached per zone and
 * wall minute (zone transitions fall on whole minutes).
 */
/** The local zone's id for the cache key, set per parse: the user may change zones. */
thread_local QByteArray t_localZoneKey;

QDateTime zonedToUtc(const QDate &date, const QTime &time, const QTimeZone *zone)
{
    struct Key
    {
        QByteArray zone;
        qint64 day;
        int minute;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const { return qHashMulti(0, k.zone, k.day, k.minute); }
    };
    static thread_local std::unordered_map<Key, qint64, KeyHash> offsets;
    const Key key{zone ? zone->id() : QByteArrayLiteral("local:") + t_localZoneKey,
                  date.toJulianDay(), time.hour() * 60 + time.minute()};
    auto it = offsets.find(key);
    if (it == offsets.end()) {
        const QDateTime zoned = zone ? QDateTime(date, QTime(time.hour(), time.minute()), *zone)
                                     : QDateTime(date, QTime(time.hour(), time.minute()));
        const QDateTime asUtc(date, QTime(time.hour(), time.minute()), Qt::UTC);
        if (offsets.size() > 100000)
            offsets.clear();
        it = offsets.emplace(key, zoned.toSecsSinceEpoch() - asUtc.toSecsSinceEpoch()).first;
    }
    return QDateTime(date, time, Qt::UTC).addSecs(it->second);
}

QDateTime instant(const icaltimetype &t, const TimeBasis &basis)
{
    const QDate date(t.year, t.month, t.day);
    if (t.is_date)
        return zonedToUtc(date, QTime(0, 0), nullptr);
    const QTime time(t.hour, t.minute, t.second);
    switch (basis.kind) {
    case TimeBasis::utc:
        return QDateTime(date, time, Qt::UTC);
    case TimeBasis::zoned:
        return zonedToUtc(date, time, &basis.zone);
    case TimeBasis::local:
        break;
    }
    return zonedToUtc(date, time, nullptr);
}

/** The wall time of `at` in the basis, as libical's iterator counts. */
icaltimetype wallTime(const QDateTime &at, const TimeBasis &basis, bool isDate)
{
    QDateTime wall = at;
    if (basis.kind == TimeBasis::utc)
        wall = at.toUTC();
    else if (basis.kind == TimeBasis::zoned)
        wall = at.toTimeZone(basis.zone);
    else
        wall = at.toLocalTime();
    icaltimetype t = icaltime_null_time();
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    t.is_date = isDate ? 1 : 0;
    if (!isDate) {
        t.hour = wall.time().hour();
        t.minute = wall.time().minute();
        t.second = wall.time().second();
    }
    return t;
}

struct WallBounds
{
    icaltimetype from;
    icaltimetype to;
};

/** The range's ends as wall times, per zone and length: most events share a few of each. */
class WallBoundsCache
{
public:
    const WallBounds &bounds(const QDateTime &from, const QDateTime &to, const TimeBasis &basis,
                             bool isDate)
    {
        const QString key = QString::number(from.toSecsSinceEpoch()) + QLatin1Char('|') +
                            QString::number(int(basis.kind)) + QLatin1Char('|') +
                            QString::fromUtf8(basis.zone.id()) + (isDate ? "|d" : "|t");
        auto it = m_cache.find(key);
        if (it == m_cache.end())
            it = m_cache.insert(
                key, WallBounds{wallTime(from, basis, isDate), wallTime(to, basis, isDate)});
        return *it;
    }

private:
    QHash<QString, WallBounds> m_cache;
};

/**
 * A single (not repeating) event whose wall times lie more than a day outside the range: most
 * of a large calendar, rejected without converting its times.
 */
bool clearlyOutside(icalcomponent *event, const QDateTime &rangeStart, const QDateTime &rangeEnd,
                    WallBoundsCache &cache)
{
    if (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
        icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) ||
        icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
        return false;
    icalproperty *startProp = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalproperty *endProp = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    if (!startProp)
        return false;
    icaltimetype start = icalproperty_get_dtstart(startProp);
    icaltimetype end = endProp ? icalproperty_get_dtend(endProp) : start;
    if (!icaltime_is_valid_time(start) || !icaltime_is_valid_time(end))
        return false;
    const TimeBasis basis = basisOf(start, startProp);
    const WallBounds &bounds =
        cache.bounds(rangeStart.addDays(-2), rangeEnd.addDays(2), basis, bool(start.is_date));
    start.zone = nullptr;
    end.zone = nullptr;
    end.is_date = start.is_date;
    return icaltime_compare(end, bounds.from) < 0 || icaltime_compare(start, bounds.to) > 0;
}

struct Override
{
    QDateTime recurrenceID;
    icalcomponent *component;
};

bool overlaps(const QDateTime &s, const QDateTime &e, const QDateTime &start, const QDateTime &end)
{
    if (s == e)
        return s >= start && s < end;
    return s < end && e > start;
}

/** The start, end and all-day flag of one VEVENT; false when it has no DTSTART. */
bool span(icalcomponent *event, QDateTime &start, QDateTime &end, bool &allDay, TimeBasis &basis,
          icaltimetype &dtstart)
{
    icalproperty *startProp = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!startProp)
        return false;
    dtstart = icalproperty_get_dtstart(startProp);
    if (icaltime_is_null_time(dtstart) || !icaltime_is_valid_time(dtstart))
        return false;
    basis = basisOf(dtstart, startProp);
    allDay = dtstart.is_date;
    start = instant(dtstart, basis);
    if (icalproperty *endProp = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype dtend = icalproperty_get_dtend(endProp);
        end = instant(dtend, basisOf(dtend, endProp));
    } else if (icalproperty *durProp =
                   icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        end = start.addSecs(icaldurationtype_as_int(icalproperty_get_duration(durProp)));
    } else {
        end = allDay ? start.addDays(1) : start;
    }
    if (end < start)
        end = start;
    return true;
}

QString uidOf(icalcomponent *event)
{
    const char *uid = icalcomponent_get_uid(event);
    return uid ? QString::fromUtf8(uid) : QString();
}

QString titleOf(icalcomponent *event)
{
    const char *summary = icalcomponent_get_summary(event);
    if (!summary)
        return {};
    QString title = QString::fromUtf8(summary).trimmed();
    if (title.size() > LibicalCalendarParser::kMaxTitleChars) {
        qsizetype cut = LibicalCalendarParser::kMaxTitleChars;
        if (title[cut - 1].isHighSurrogate())
            --cut;
        title.truncate(cut);
    }
    return title;
}

bool isCancelled(icalcomponent *event)
{
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

// ---------------------------------------------------------------------------------------------
// Reading

/** Reads a regular file of at most `limit` bytes without blocking; false with `error` else. */
bool readRegularFile(const QString &path, qint64 limit, CalendarLoadBudget &budget, QByteArray &out,
                     QString &error)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st
    {};
    if (::fstat(fd, &st) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = QStringLiteral("not a regular file");
        return false;
    }
    const auto tooLarge = [&] {
        error = QStringLiteral("larger than %1 MB").arg(limit / (1024 * 1024));
        return false;
    };
    if (st.st_size > limit)
        return tooLarge();
    // The size may change while it is read: read at most one byte past the limit.
    out.resize(qsizetype(st.st_size) + 1);
    qsizetype used = 0;
    constexpr qsizetype kChunk = 1024 * 1024;
    for (;;) {
        if (used == out.size()) {
            if (used > limit)
                return tooLarge();
            out.resize(std::min<qsizetype>(used + kChunk, limit + 1));
        }
        if (!budget.ok()) {
            error = QStringLiteral("reading stopped");
            return false;
        }
        const ssize_t n =
            ::read(fd, out.data() + used, size_t(std::min(kChunk, out.size() - used)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (n == 0)
            break;
        used += n;
    }
    if (used > limit)
        return tooLarge();
    out.truncate(used);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Splitting

/** The properties the panel reads; everything else of an event never reaches libical. */
bool isUsedProperty(QByteArrayView name)
{
    static const char *const kUsed[] = {"UID",   "SUMMARY", "DTSTART", "DTEND",         "DURATION",
                                        "RRULE", "RDATE",   "EXDATE",  "RECURRENCE-ID", "STATUS"};
    for (const char *used : kUsed) {
        if (name.compare(QByteArrayView(used), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

/** A property's name: up to the first ';' or ':'. */
QByteArrayView nameOf(QByteArrayView line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    return line.first(end);
}

/** The value after "BEGIN:" or "END:" when `line` is one, else empty. */
QByteArrayView componentOf(QByteArrayView line, const char *keyword)
{
    const QByteArrayView key(keyword);
    if (line.size() <= key.size() || line.first(key.size()).compare(key, Qt::CaseInsensitive) != 0)
        return {};
    return line.sliced(key.size()).trimmed();
}

/** Cuts a SUMMARY line to `limit` bytes at a character boundary, without a dangling escape. */
void cutText(QByteArray &line, qsizetype limit)
{
    if (line.size() <= limit)
        return;
    qsizetype cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    line.truncate(cut);
    qsizetype slashes = 0;
    while (slashes < line.size() && line[line.size() - 1 - slashes] == '\\')
        ++slashes;
    if (slashes % 2)
        line.chop(1);
}

/**
 * The VEVENTs of a file, each parsed by libical on its own from the properties the panel uses.
 * Lines are unfolded here; a line that is not used is only scanned, a SUMMARY is copied up to a
 * bound, so a file of a few megabytes of text costs one pass. Stops when the budget says so.
 */
class EventSplitter
{
public:
    explicit EventSplitter(CalendarLoadBudget &budget)
        : m_budget(budget)
    {}
    ~EventSplitter()
    {
        for (icalcomponent *event : m_events)
            icalcomponent_free(event);
    }

    /** False with `error` when the text is not a whole calendar. */
    bool split(const QByteArray &text, QString &error)
    {
        qsizetype at = 0;
        while (at < text.size()) {
            qsizetype end = text.indexOf('\n', at);
            if (end < 0)
                end = text.size();
            QByteArrayView line = QByteArrayView(text).sliced(at, end - at);
            at = end + 1;
            if (line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
                if (m_keepLine)
                    append(line.sliced(1));
                continue;
            }
            if (!finishLine(error))
                return false;
            if (m_stopped)
                return true;
            if (line.isEmpty())
                continue;
            if (!startLine(line)) {
                error = QStringLiteral("not an iCalendar file");
                return false;
            }
        }
        if (!finishLine(error))
            return false;
        if (m_stopped)
            return true;
        if (!m_seenBegin) {
            error = QStringLiteral("not an iCalendar file");
            return false;
        }
        if (!m_open.isEmpty()) {
            error = QStringLiteral("unreadable iCalendar data");
            return false;
        }
        return true;
    }

    const std::vector<icalcomponent *> &events() const { return m_events; }
    bool stopped() const { return m_stopped; }

private:
    static constexpr qsizetype kMaxSummaryBytes = 4 * LibicalCalendarParser::kMaxTitleChars + 64;

    void append(QByteArrayView part)
    {
        if (m_lineLimit >= 0 && m_line.size() + part.size() > m_lineLimit + 4) {
            part = part.first(std::max<qsizetype>(0, m_lineLimit + 4 - m_line.size()));
            if (part.isEmpty())
                return;
        }
        m_line.append(part);
    }

    /** False when the text does not begin as a calendar. */
    bool startLine(QByteArrayView line)
    {
        m_line.clear();
        m_lineLimit = -1;
        m_keepLine = true;
        // Inside an event, only the used properties are kept; BEGIN and END lines always.
        const QByteArrayView name = nameOf(line);
        const bool structural = name.compare("BEGIN", Qt::CaseInsensitive) == 0 ||
                                name.compare("END", Qt::CaseInsensitive) == 0;
        if (!structural) {
            if (!m_seenBegin)
                return false;
            m_keepLine = m_inEvent && m_nested == 0 && isUsedProperty(name);
            if (!m_keepLine)
                return true;
            if (name.compare("SUMMARY", Qt::CaseInsensitive) == 0)
                m_lineLimit = kMaxSummaryBytes;
        } else {
            // Component names are short; a long BEGIN or END line is not read whole.
            m_lineLimit = 256;
        }
        append(line);
        return true;
    }

    bool finishLine(QString &error)
    {
        if (!m_keepLine)
            return true;
        m_keepLine = false;
        const QByteArrayView line(m_line);
        if (const QByteArrayView begin = componentOf(line, "BEGIN:"); !begin.isEmpty()) {
            if (!m_seenBegin && begin.compare("VCALENDAR", Qt::CaseInsensitive) != 0 &&
                begin.compare("VEVENT", Qt::CaseInsensitive) != 0) {
                error = QStringLiteral("not an iCalendar file");
                return false;
            }
            m_seenBegin = true;
            m_open.append(begin.toByteArray().toUpper());
            if (m_inEvent) {
                ++m_nested;
            } else if (m_open.last() == "VEVENT") {
                m_inEvent = true;
                m_event = "BEGIN:VEVENT\r\n";
            }
            return true;
        }
        if (const QByteArrayView end = componentOf(line, "END:"); !end.isEmpty()) {
            if (m_open.isEmpty() || end.compare(m_open.last(), Qt::CaseInsensitive) != 0) {
                error = QStringLiteral("unreadable iCalendar data");
                return false;
            }
            m_open.removeLast();
            if (m_inEvent && m_nested > 0) {
                --m_nested;
            } else if (m_inEvent) {
                m_inEvent = false;
                m_event += "END:VEVENT\r\n";
                if (icalcomponent *event = icalparser_parse_string(m_event.constData())) {
                    if (icalcomponent_isa(event) == ICAL_VEVENT_COMPONENT)
                        m_events.push_back(event);
                    else
                        icalcomponent_free(event);
                }
                m_event.clear();
                if (!m_budget.ok())
                    m_stopped = true;
            }
            return true;
        }
        if (!m_inEvent || m_nested > 0 || nameOf(line).compare("BEGIN", Qt::CaseInsensitive) == 0 ||
            nameOf(line).compare("END", Qt::CaseInsensitive) == 0) {
            error = m_seenBegin ? QStringLiteral("unreadable iCalendar data")
                                : QStringLiteral("not an iCalendar file");
            return false;
        }
        if (m_lineLimit >= 0)
            cutText(m_line, m_lineLimit);
        m_event += m_line;
        m_event += "\r\n";
        return true;
    }

    CalendarLoadBudget &m_budget;
    std::vector<icalcomponent *> m_events;
    QByteArrayList m_open;
    QByteArray m_event;
    QByteArray m_line;
    qsizetype m_lineLimit = -1;
    bool m_keepLine = false;
    bool m_inEvent = false;
    int m_nested = 0;
    bool m_seenBegin = false;
    bool m_stopped = false;
};

// ---------------------------------------------------------------------------------------------
// Expanding

/** The fixed step of a rule libical walks without BY parts: seconds, or days for a date. */
bool fixedStep(const icalrecurrencetype &rule, qint64 &stepSecs)
{
    if (rule.rscale || rule.interval < 1)
        return false;
    const short *const lists[] = {rule.by_second,  rule.by_minute,    rule.by_hour,
                                  rule.by_day,     rule.by_month_day, rule.by_year_day,
                                  rule.by_week_no, rule.by_month,     rule.by_set_pos};
    for (const short *list : lists) {
        if (list[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return false;
    }
    qint64 unit = 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        unit = 1;
        break;
    case ICAL_MINUTELY_RECURRENCE:
        unit = 60;
        break;
    case ICAL_HOURLY_RECURRENCE:
        unit = 3600;
        break;
    case ICAL_DAILY_RECURRENCE:
        unit = 86400;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        unit = 7 * 86400;
        break;
    default:
        return false;
    }
    stepSecs = unit * rule.interval;
    return true;
}

/** A wall time as seconds on a uniform scale (the fields read as if they were UTC). */
qint64 wallSeconds(const icaltimetype &t)
{
    const qint64 days = QDate(t.year, t.month, t.day).toJulianDay();
    return days * 86400 + (t.is_date ? 0 : t.hour * 3600 + t.minute * 60 + t.second);
}

/** `t` moved by `secs` of wall time (libical's own field arithmetic). */
void advanceWall(icaltimetype &t, qint64 secs)
{
    const qint64 days = secs / 86400;
    icaltime_adjust(&t, int(days), 0, 0, int(secs - days * 86400));
}

struct EventExpansion
{
    const QDateTime &rangeStart;
    const QDateTime &rangeEnd;
    WallBoundsCache &wallBounds;
    CalendarLoadBudget &budget;
    int keep;
};

/**
 * The starts of one rule's occurrences that overlap the range, not excluded, at most `keep`.
 * The walk begins at the range, not at DTSTART: a rule with a fixed step (no BY parts) skips the
 * periods before it arithmetically, COUNT included; another rule without COUNT lets libical start
 * there; a rule with BY parts and COUNT has to be counted from DTSTART, bounded by
 * kMaxIterations and the budget.
 */
void expandRule(const icalrecurrencetype &rule, const icaltimetype &dtstart, const TimeBasis &basis,
                bool allDay, qint64 lengthSecs, qint64 lengthDays, const QDateTime &start,
                const QSet<QDateTime> &excluded, EventExpansion &x, QList<QDateTime> &starts)
{
    const QDateTime skipTo = x.rangeStart.addSecs(-lengthSecs).addDays(-1);
    // Wall times are compared first: turning one into an instant costs a zone lookup, so only
    // the candidates near the range are converted.
    const WallBounds &bounds = x.wallBounds.bounds(skipTo, x.rangeEnd.addDays(1), basis, allDay);
    icalrecurrencetype walk = rule;
    icaltimetype first = dtstart;
    bool startAtRange = false;
    qint64 stepSecs = 0;
    if (fixedStep(rule, stepSecs) && (!allDay || stepSecs % 86400 == 0)) {
        // Whole steps up to an hour (or a step) before the first start that can overlap the
        // range: the margin covers wall times a zone's transition moves.
        const icaltimetype from = wallTime(x.rangeStart.addSecs(-lengthSecs), basis, allDay);
        const qint64 margin =
            allDay || stepSecs >= 86400 ? 86400 : std::min<qint64>(3600, 60 * stepSecs);
        const qint64 ahead = wallSeconds(from) - margin - wallSeconds(dtstart);
        if (ahead > 0) {
            const qint64 periods = ahead / stepSecs;
            if (rule.count > 0) {
                if (periods >= rule.count)
                    return;
                walk.count = int(rule.count - periods);
            }
            advanceWall(first, periods * stepSecs);
        }
    } else if (rule.count == 0 && start < skipTo) {
        startAtRange = true;
    }
    icalrecur_iterator *it = icalrecur_iterator_new(walk, first);
    if (!it)
        return;
    if (startAtRange)
        icalrecur_iterator_set_start(it, bounds.from);
    int kept = 0;
    for (int n = 0; n < LibicalCalendarParser::kMaxIterations && kept < x.keep; ++n) {
        if (!x.budget.step())
            break;
        const icaltimetype next = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(next))
            break;
        icaltimetype wall = next;
        wall.zone = nullptr; // compare the fields as they are, not converted
        if (icaltime_compare(wall, bounds.to) > 0)
            break;
        if (icaltime_compare(wall, bounds.from) < 0)
            continue;
        const QDateTime at = instant(next, basis);
        if (at >= x.rangeEnd)
            break;
        const QDateTime end = allDay ? at.addDays(lengthDays) : at.addSecs(lengthSecs);
        if (!overlaps(at, end, x.rangeStart, x.rangeEnd) || excluded.contains(at))
            continue;
        starts.append(at);
        ++kept;
    }
    icalrecur_iterator_free(it);
}

} // namespace

CalendarFileParser::Result LibicalCalendarParser::parse(const QString &path, const QDateTime &start,
                                                        const QDateTime &end, int keep,
                                                        CalendarLoadBudget &budget) const
{
    QByteArray text;
    QString error;
    if (!readRegularFile(path, kMaxFileBytes, budget, text, error)) {
        Result refused{false, path + QStringLiteral(": ") + error, {}};
        refused.complete = budget.stop() == CalendarLoadBudget::Stop::none;
        return refused;
    }
    Result result = parseText(text, start, end, keep, budget);
    if (!result.ok)
        result.error = path + QStringLiteral(": ") + result.error;
    return result;
}

CalendarFileParser::Result LibicalCalendarParser::parseText(const QByteArray &text,
                                                            const QDateTime &rangeStart,
                                                            const QDateTime &rangeEnd, int keep,
                                                            CalendarLoadBudget &budget) const
{
    t_localZoneKey = QTimeZone::systemTimeZoneId();
    EventSplitter splitter(budget);
    QString error;
    if (!splitter.split(text, error))
        return Result{false, error, {}};
    const std::vector<icalcomponent *> &events = splitter.events();

    // RECURRENCE-ID components replace single occurrences of their master.
    QHash<QString, QList<Override>> overrides;
    for (icalcomponent *event : events) {
        icalproperty *rid = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (!rid)
            continue;
        const icaltimetype t = icalproperty_get_recurrenceid(rid);
        overrides[uidOf(event)].append(Override{instant(t, basisOf(t, rid)), event});
    }

    Result result;
    result.ok = true;
    WallBoundsCache wallBounds;
    EventExpansion expansion{rangeStart, rangeEnd, wallBounds, budget, keep};
    const auto add = [&](CalendarOccurrence occurrence) {
        if (!budget.keep())
            return false;
        result.occurrences.append(std::move(occurrence));
        return true;
    };
    bool stopped = splitter.stopped();
    for (icalcomponent *event : events) {
        if (stopped || !budget.ok()) {
            stopped = true;
            break;
        }
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            continue;
        if (clearlyOutside(event, rangeStart, rangeEnd, wallBounds))
            continue;
        QDateTime start, end;
        bool allDay = false;
        TimeBasis basis;
        icaltimetype dtstart;
        if (!span(event, start, end, allDay, basis, dtstart))
            continue;
        const qint64 lengthSecs = start.secsTo(end);
        const qint64 lengthDays = start.date().daysTo(end.date());
        const QString uid = uidOf(event);

        QSet<QDateTime> excluded;
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_exdate(p);
            const TimeBasis exBasis =
                tzidOf(p).isEmpty() && !icaltime_is_utc(t) ? basis : basisOf(t, p);
            excluded.insert(instant(t, exBasis));
        }
        const QList<Override> moved = overrides.value(uid);
        for (const Override &o : moved)
            excluded.insert(o.recurrenceID);

        QList<QDateTime> starts;
        icalproperty *rruleProp = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        const bool repeats =
            rruleProp || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
        if (!repeats || !rruleProp)
            starts.append(start); // DTSTART is the first instance of an RDATE-only event
        for (icalproperty *p = rruleProp; p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY))
            expandRule(icalproperty_get_rrule(p), dtstart, basis, allDay, lengthSecs, lengthDays,
                       start, excluded, expansion, starts);
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            if (!budget.step())
                break;
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            const icaltimetype t =
                icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
            if (!icaltime_is_null_time(t))
                starts.append(instant(t, icaltime_is_utc(t) ? basisOf(t, p) : basis));
        }

        // The earliest `keep` of the event: nothing later can be among the first `keep` shown.
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        const QString title = titleOf(event);
        int kept = 0;
        for (const QDateTime &at : starts) {
            if (kept == keep)
                break;
            if (excluded.contains(at))
                continue;
            const QDateTime occurrenceEnd =
                allDay ? at.addDays(lengthDays) : at.addSecs(lengthSecs);
            if (!overlaps(at, occurrenceEnd, rangeStart, rangeEnd))
                continue;
            if (!add(CalendarOccurrence{uid, title, at, occurrenceEnd, allDay})) {
                stopped = true;
                break;
            }
            ++kept;
        }
    }
    // The moved occurrences, at their own times.
    for (auto list = overrides.cbegin(); !stopped && list != overrides.cend(); ++list) {
        for (const Override &o : *list) {
            if (isCancelled(o.component))
                continue;
            QDateTime start, end;
            bool allDay = false;
            TimeBasis basis;
            icaltimetype dtstart;
            if (!span(o.component, start, end, allDay, basis, dtstart))
                continue;
            if (overlaps(start, end, rangeStart, rangeEnd) &&
                !add(CalendarOccurrence{uidOf(o.component), titleOf(o.component), start, end,
                                        allDay})) {
                stopped = true;
                break;
            }
        }
    }
    result.complete = !stopped && budget.stop() == CalendarLoadBudget::Stop::none;
    // The file's earliest `keep`, in file order among equal starts.
    std::stable_sort(
        result.occurrences.begin(), result.occurrences.end(),
        [](const CalendarOccurrence &a, const CalendarOccurrence &b) { return a.start < b.start; });
    if (result.occurrences.size() > keep)
        result.occurrences.resize(keep);
    return result;
}

} // namespace norv
