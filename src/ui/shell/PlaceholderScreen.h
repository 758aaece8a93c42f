#pragma once

#include "core/common/NorvDestination.h"

#include <QLocale>
#include <QWidget>

namespace norv {

/** Stands in for a tool whose screen is not available yet, and says so plainly. */
class PlaceholderScreen : public QWidget
{
    Q_OBJECT

public:
    PlaceholderScreen(NorvDestination destination, const QLocale &locale,
                      QWidget *parent = nullptr);
};

} // namespace norv
