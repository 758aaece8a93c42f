#include "platform/linux/island/data/LibicalCalendarParser.h"

#include <libical/ical.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <cctype>
#include <unordered_map>

namespace norv {

namespace {

QString tzidOf(icalproperty *property)
{
    if (!property)
        return {};
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return param ? QString::fromUtf8(icalparameter_get_tzid(param)) : QString();
}

/** A TZID as the system knows it: as given, or the Area/City end of a prefixed id. */
QTimeZone zoneFor(const QString &tzid)
{
    static thread_local QHash<QString, QTimeZone> cache;
    const auto it = cache.constFind(tzid);
    if (it != cache.constEnd())
        return *it;
    QTimeZone zone(tzid.toUtf8());
    if (!zone.isValid()) {
        const QStringList parts = tzid.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (qsizetype from = 1; from + 1 < parts.size() + 1 && !zone.isValid(); ++from)
            zone = QTimeZone(parts.mid(from).join(QLatin1Char('/')).toUtf8());
    }
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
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
    return summary ? QString::fromUtf8(summary).trimmed() : QString();
}

bool isCancelled(icalcomponent *event)
{
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

} // namespace

CalendarFileParser::Result LibicalCalendarParser::parse(const QString &path, const QDateTime &start,
                                                        const QDateTime &end) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result{false, QStringLiteral("%1: %2").arg(path, file.errorString()), {}};
    Result result = parseText(file.readAll(), start, end);
    if (!result.ok)
        result.error = path + QStringLiteral(": ") + result.error;
    return result;
}

CalendarFileParser::Result LibicalCalendarParser::parseText(const QByteArray &text,
                                                            const QDateTime &rangeStart,
                                                            const QDateTime &rangeEnd) const
{
    t_localZoneKey = QTimeZone::systemTimeZoneId();
    qsizetype first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    const QByteArrayView head = QByteArrayView(text).sliced(first);
    if (!head.startsWith("BEGIN:VCALENDAR") && !head.startsWith("BEGIN:VEVENT"))
        return Result{false, QStringLiteral("not an iCalendar file"), {}};
    icalcomponent *root = icalparser_parse_string(text.constData());
    if (!root)
        return Result{false, QStringLiteral("unreadable iCalendar data"), {}};
    const icalcomponent_kind kind = icalcomponent_isa(root);
    if (kind != ICAL_VCALENDAR_COMPONENT && kind != ICAL_VEVENT_COMPONENT) {
        icalcomponent_free(root);
        return Result{false, QStringLiteral("no calendar in the file"), {}};
    }

    QList<icalcomponent *> events;
    if (kind == ICAL_VEVENT_COMPONENT) {
        events.append(root);
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
            events.append(c);
    }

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
    for (icalcomponent *event : events) {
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
        const QString title = titleOf(event);

        QList<QDateTime> starts;
        icalproperty *rruleProp = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        const bool repeats =
            rruleProp || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
        if (!repeats)
            starts.append(start);
        for (icalproperty *p = rruleProp; p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            icalrecur_iterator *it = icalrecur_iterator_new(rule, dtstart);
            if (!it)
                continue;
            // Skip the years before the range where the rule allows it (not with COUNT).
            const QDateTime skipTo = rangeStart.addSecs(-lengthSecs).addDays(-1);
            // Wall times are compared first: turning one into an instant costs a zone lookup,
            // so only the candidates near the range are converted.
            const WallBounds &bounds =
                wallBounds.bounds(skipTo, rangeEnd.addDays(1), basis, allDay);
            const icaltimetype &wallFrom = bounds.from;
            const icaltimetype &wallTo = bounds.to;
            if (rule.count == 0 && start < skipTo)
                icalrecur_iterator_set_start(it, wallFrom);
            for (int n = 0; n < kMaxIterations; ++n) {
                const icaltimetype next = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(next))
                    break;
                icaltimetype wall = next;
                wall.zone = nullptr; // compare the fields as they are, not converted
                if (icaltime_compare(wall, wallTo) > 0)
                    break;
                if (icaltime_compare(wall, wallFrom) < 0)
                    continue;
                const QDateTime at = instant(next, basis);
                if (at >= rangeEnd)
                    break;
                starts.append(at);
            }
            icalrecur_iterator_free(it);
        }
        if (repeats && !rruleProp)
            starts.append(start); // DTSTART is the first instance of an RDATE-only event
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            const icaltimetype t =
                icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
            if (!icaltime_is_null_time(t))
                starts.append(instant(t, icaltime_is_utc(t) ? basisOf(t, p) : basis));
        }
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

        QSet<QDateTime> seen;
        for (const QDateTime &at : starts) {
            if (excluded.contains(at) || seen.contains(at))
                continue;
            seen.insert(at);
            const QDateTime occurrenceEnd =
                allDay ? at.addDays(lengthDays) : at.addSecs(lengthSecs);
            if (overlaps(at, occurrenceEnd, rangeStart, rangeEnd))
                result.occurrences.append(
                    CalendarOccurrence{uid, title, at, occurrenceEnd, allDay});
        }
    }
    // The moved occurrences, at their own times.
    for (const auto &list : overrides) {
        for (const Override &o : list) {
            if (isCancelled(o.component))
                continue;
            QDateTime start, end;
            bool allDay = false;
            TimeBasis basis;
            icaltimetype dtstart;
            if (!span(o.component, start, end, allDay, basis, dtstart))
                continue;
            if (overlaps(start, end, rangeStart, rangeEnd))
                result.occurrences.append(CalendarOccurrence{
                    uidOf(o.component), titleOf(o.component), start, end, allDay});
        }
    }
    icalcomponent_free(root);
    return result;
}

} // namespace norv
