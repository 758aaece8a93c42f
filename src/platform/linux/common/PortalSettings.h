#pragma once

#include "core/base/NorvLogCategory.h"

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;

namespace norv::portalSettings {

/**
 * The XDG settings portal (org.freedesktop.portal.Settings), as the watchers of the desktop's
 * preferences read it: one setting at a time, asynchronously, and its SettingChanged signal.
 */

/**
 * Connects `slot` of `receiver` (a public slot taking QString namespace, QString key and
 * QDBusVariant value) to SettingChanged. No service name is given: with one, QtDBus asks the
 * bus for the service's owner and waits for the answer on this thread; the object path and
 * interface are the portal's own. A refusal is logged under `category`; returns whether it
 * was connected.
 */
bool follow(QDBusConnection &bus, QObject *receiver, const char *slot, NorvLogCategory category);

/**
 * Reads one setting without waiting (2 s at most); `value` gets it on `receiver`'s thread, its
 * variant wrappers removed, unless `receiver` is gone. No portal, or a desktop without the key,
 * is not an answer and not a fault: logged at debug level under `category`, `value` not called.
 */
void read(QDBusConnection &bus, QObject *receiver, const QString &settingNamespace,
          const QString &key, NorvLogCategory category,
          std::function<void(const QVariant &value)> value);

/** A portal value with its variant wrappers removed (older portals wrap it twice). */
QVariant unwrap(QVariant value);

} // namespace norv::portalSettings
