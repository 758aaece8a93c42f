#include "core/base/ByteCountFormat.h"

#include <array>

namespace norv {

namespace {

struct Unit
{
    const char16_t *english;
    const char16_t *russian;
    int decimals;
};

constexpr std::array<Unit, 6> kUnits{{
    {u"KB", u"КБ", 0},
    {u"MB", u"МБ", 1},
    {u"GB", u"ГБ", 2},
    {u"TB", u"ТБ", 2},
    {u"PB", u"ПБ", 2},
    {u"EB", u"ЭБ", 2},
}};

constexpr quint64 power10(int exponent)
{
    quint64 value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

/** "байт", "байта" or "байт" after `count`, by the Russian plural rules. */
QString russianBytes(quint64 count)
{
    const quint64 lastTwo = count % 100;
    const quint64 last = count % 10;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("байта");
    return QStringLiteral("байт");
}

} // namespace

QString ByteCountFormat::string(qint64 bytes, const QLocale &locale)
{
    const bool russian = locale.language() == QLocale::Russian;
    if (bytes == 0)
        return russian ? QStringLiteral("Ноль КБ") : QStringLiteral("Zero KB");

    // The magnitude as unsigned, so that the most negative count has one too.
    const quint64 magnitude = bytes < 0 ? quint64(-(bytes + 1)) + 1 : quint64(bytes);
    const QString sign = bytes < 0 ? locale.negativeSign() : QString();

    if (magnitude < 1000) {
        const QString unit =
            russian ? russianBytes(magnitude)
                    : (magnitude == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"));
        return sign + QString::number(magnitude) + u' ' + unit;
    }

    std::size_t index = 0;
    quint64 divisor = 1000;
    while (index + 1 < kUnits.size() && magnitude / divisor >= 1000) {
        divisor *= 1000;
        ++index;
    }

    // Round to the unit's precision in integers (half away from zero), and move up a unit when
    // rounding reaches 1000 of the current one.
    quint64 scaled = 0;
    quint64 scale = 1;
    for (;;) {
        scale = power10(kUnits[index].decimals);
        const quint64 step = divisor / scale;
        scaled = magnitude / step + (magnitude % step >= (step + 1) / 2 ? 1 : 0);
        if (scaled < 1000 * scale || index + 1 == kUnits.size())
            break;
        divisor *= 1000;
        ++index;
    }

    QString number = QString::number(scaled / scale);
    QString fraction = QString::number(scaled % scale).rightJustified(kUnits[index].decimals, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        number += locale.decimalPoint() + fraction;

    const Unit &unit = kUnits[index];
    return sign + number + u' ' + QString::fromUtf16(russian ? unit.russian : unit.english);
}

} // namespace norv
