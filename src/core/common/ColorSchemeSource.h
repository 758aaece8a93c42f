#pragma once

#include <QObject>

namespace norv {

/** The colour scheme the desktop asks applications to use. */
enum class DesktopColorScheme { noPreference, dark, light };

/**
 * The desktop's dark/light preference, followed live. Implementations live in the platform layer
 * (the settings portal, the desktops' own settings) and in tests. Main thread.
 */
class ColorSchemeSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /** The preference now; noPreference until the desktop has answered, or when it has none. */
    virtual DesktopColorScheme colorScheme() const = 0;

Q_SIGNALS:
    /** colorScheme() changed (including a first answer arriving). */
    void colorSchemeChanged();
};

} // namespace norv
