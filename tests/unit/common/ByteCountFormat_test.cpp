/*
 * Tests ByteCountFormat::string, which turns a signed byte count into a short size text. Units
 * step by powers of 1000, unit names and the decimal separator come from the locale, and the
 * output is rounded. Each test builds a table of Case rows and passes it, with a locale, to
 * expectAll. That helper formats every count and reports the locale and the count on a mismatch.
 */
#include "core/base/ByteCountFormat.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

using norv::ByteCountFormat;

namespace {

// expected is UTF-8 so that Cyrillic unit names can be written directly as literals.
struct Case
{
    qint64 bytes;
    const char *expected;
};

// N is deduced from the array reference, so a table of any length can be passed without giving its
// size separately.
template <std::size_t N> void expectAll(const QLocale &locale, const Case (&cases)[N])
{
    for (const Case &c : cases) {
        EXPECT_EQ(ByteCountFormat::string(c.bytes, locale), QString::fromUtf8(c.expected))
            << locale.name().toStdString() << " " << c.bytes;
    }
}

// kMin is one larger in magnitude than kMax, so it has no positive qint64 counterpart; its row
// still expects the 9.22 EB magnitude with a minus sign.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

TEST(ByteCountFormatTest, EnglishUnitsPrecisionAndRounding)
{
    // Bytes and KB show no decimals, MB shows one and GB and above show two, with trailing zeros
    // dropped. For example, 999'949'999 is 999.949999 MB and rounds to 999.9 MB, but 999'950'000
    // rounds to 1000.0 and so moves up to 1 GB.
    const Case cases[] = {
        {0, "0 B"},
        {1, "1 B"},
        {2, "2 B"},
        {999, "999 B"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        // The unit is chosen after rounding: never "1000 KB".
        {999'500, "1 MB"},
        {999'999, "1 MB"},
        {1'000'000, "1 MB"},
        {1'049'999, "1 MB"},
        {1'050'000, "1.1 MB"},
        {1'250'000, "1.3 MB"},
        {999'949'999, "999.9 MB"},
        {999'950'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'500'000'000, "1.5 GB"},
        {1'005'000'000, "1.01 GB"},
        {1'000'000'000'000, "1 TB"},
        {2'345'000'000'000'000, "2.35 PB"},
        {kMax, "9.22 EB"},
        {-1, "-1 B"},
        {-1'500'000, "-1.5 MB"},
        {kMin, "-9.22 EB"},
    };
    expectAll(QLocale(QStringLiteral("en_US")), cases);
}

TEST(ByteCountFormatTest, RussianUnitsAndDecimalComma)
{
    // Counts such as 1, 2, 5, 11, 21 and 124 all keep the same "Б", so the unit name does not
    // change with Russian plural forms.
    const Case cases[] = {
        {0, "0 Б"},
        {1, "1 Б"},
        {2, "2 Б"},
        {4, "4 Б"},
        {5, "5 Б"},
        {11, "11 Б"},
        {12, "12 Б"},
        {21, "21 Б"},
        {22, "22 Б"},
        {111, "111 Б"},
        {114, "114 Б"},
        {124, "124 Б"},
        {1000, "1 КБ"},
        {1'500'000, "1,5 МБ"},
        {1'234'567'890, "1,23 ГБ"},
        {2'000'000'000'000, "2 ТБ"},
        {3'000'000'000'000'000, "3 ПБ"},
        {kMax, "9,22 ЭБ"},
        {-2, "-2 Б"},
    };
    expectAll(QLocale(QStringLiteral("ru_RU")), cases);
}

TEST(ByteCountFormatTest, OtherLocalesUseEnglishNamesWithTheirDecimalSeparator)
{
    // German keeps the English unit names but uses its comma, while the C locale gives a decimal
    // point.
    const Case german[] = {{0, "0 B"}, {1, "1 B"}, {1'500'000, "1,5 MB"}};
    expectAll(QLocale(QStringLiteral("de_DE")), german);
    const Case c[] = {{1'500'000, "1.5 MB"}, {42, "42 B"}};
    expectAll(QLocale::c(), c);
}

} // namespace
