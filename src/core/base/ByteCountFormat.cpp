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

} // namespace

QString ByteCountFormat::string(qint64 bytes, const QLocale &locale)
{
    const bool russian = locale.language() == QLocale::Russian;

    // The magnitude as unsigned, so that the most negative count has one too.
    const quint64 magnitude = bytes < 0 ? quint64(-(bytes + 1)) + 1 : quint64(bytes);
    const QString sign = bytes < 0 ? locale.negativeSign() : QString();

    // Bytes take the same short unit as the larger ones: "0 B", "512 B", "1 KB".
    if (magnitude < 1000)
        return sign + QString::number(magnitude) + u' ' +
               (russian ? QStringLiteral("Б") : QStringLiteral("B"));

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
