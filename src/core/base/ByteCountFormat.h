#pragma once

#include <QLocale>
#include <QString>

namespace norv {

/** Byte counts as people read file sizes. A pure function: any thread. */
class ByteCountFormat
{
public:
    /**
     * Decimal units (1 KB = 1000 bytes), the unit chosen by magnitude after rounding (999,999
     * bytes is "1 MB"); no decimals for bytes and KB, one for MB, two from GB up, trailing zeros
     * dropped; fewer than 1000 bytes are written in bytes ("0 B", "512 B"); a negative count
     * keeps its sign. Unit names follow `locale` (Russian names for Russian, English otherwise)
     * and so does the decimal separator. The default is the desktop's locale, not the
     * application's language setting.
     */
    static QString string(qint64 bytes, const QLocale &locale = QLocale::system());
};

} // namespace norv
