/*
 * Drives the GlobalShortcuts portal over D-Bus as a small state machine: a version probe, then
 * CreateSession, whose Response makes the state ready. registerHotKey and unregisterHotKey only
 * edit the local m_requests map. endUpdate marks the set dirty, and once ready bindShortcuts sends
 * the whole map in one BindShortcuts call, so changes made during setup are sent when the session
 * arrives. Answers come as Response signals on request paths built from a counter token, and
 * Activated signals are mapped back to requests by id. Any failure goes through fail, which is
 * final.
 */
#include "platform/linux/shortcuts/PortalHotKeyBackend.h"

#include "core/base/NorvLogger.h"
#include "core/shortcuts/KeyCodeFormatter.h"
#include "core/shortcuts/KeyCodeTable.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace norv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Each asynchronous call errors after 5000 ms without an answer, which leads to fail or a warning
// like any other error.
constexpr int kCallTimeoutMs = 5000;

} // namespace

/** One entry of the portal's a(sa{sv}) shortcut list. */
struct PortalShortcut
{
    // The shortcut id; bindShortcuts puts the request's name here, and onActivated matches
    // Activated signals against it.
    QString id;
    QVariantMap properties;
};

// Written as a D-Bus structure of a string and a{sv}, so a list of these marshals as the a(sa{sv})
// that BindShortcuts takes.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace norv

// Lets QVariant and qDBusRegisterMetaType handle PortalShortcut, which the list passed in
// bindShortcuts needs.
Q_DECLARE_METATYPE(norv::PortalShortcut)

namespace norv {

PortalHotKeyBackend::PortalHotKeyBackend(const QDBusConnection &bus, QObject *parent)
    : HotKeyBackend(parent)
    , m_bus(bus)
{
    // Both the element and the list type must be registered before QtDBus can marshal the shortcut
    // list.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (!m_bus.isConnected()) {
        // Deferred so the owner can connect to availabilityChanged first.
        QMetaObject::invokeMethod(
            this, [this] { fail(QStringLiteral("no session bus")); }, Qt::QueuedConnection);
        return;
    }
    // Reading the interface's version property works as a presence check: a portal without
    // GlobalShortcuts answers with an error, which leads to fail.
    QDBusMessage probe = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    probe << kInterface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(probe, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // deleteLater because the watcher is still emitting this signal.
        w->deleteLater();
        if (w->isError()) {
            fail(w->error().message());
            return;
        }
        createSession();
    });
}

QString PortalHotKeyBackend::preferredTrigger(quint32 keyCode, quint32 mask)
{
    // The order is always CTRL, ALT, SHIFT, LOGO, then the key. Example: shift plus command on the
    // key whose keysym name is "m" gives "SHIFT+LOGO+m"; option maps to ALT and command to LOGO.
    const KeyCodeTable::Entry *entry = KeyCodeTable::forKeyCode(keyCode);
    if (!entry)
        return {};
    QStringList parts;
    if (mask & shortcut_modifier::control)
        parts << QStringLiteral("CTRL");
    if (mask & shortcut_modifier::option)
        parts << QStringLiteral("ALT");
    if (mask & shortcut_modifier::shift)
        parts << QStringLiteral("SHIFT");
    if (mask & shortcut_modifier::command)
        parts << QStringLiteral("LOGO");
    parts << QString::fromLatin1(entry->keysymName);
    return parts.join(QLatin1Char('+'));
}

std::optional<HotKeyHandle> PortalHotKeyBackend::registerHotKey(const HotKeyRequest &request)
{
    // Refused after a failure, and for keys without a KeyCodeTable entry, which have no trigger
    // text.
    if (m_state == State::unavailable || !KeyCodeTable::forKeyCode(request.keyCode))
        return std::nullopt;
    // A second request for the same key and modifiers is refused, so one combination belongs to
    // one action.
    for (const HotKeyRequest &held : std::as_const(m_requests)) {
        if (held.keyCode == request.keyCode && held.modifiers == request.modifiers)
            return std::nullopt;
    }
    // Pre-increment from 0, so handles start at 1 and are never reused.
    const HotKeyHandle handle = ++m_lastHandle;
    m_requests.insert(handle, request);
    return handle;
}

void PortalHotKeyBackend::unregisterHotKey(HotKeyHandle handle)
{
    // Only the local map changes; the portal sees the removal at the next endUpdate.
    m_requests.remove(handle);
}

void PortalHotKeyBackend::endUpdate()
{
    // The flag keeps the change while probing or creating the session; onCreateSessionResponse
    // then sends it.
    m_bindPending = true;
    if (m_state == State::ready)
        bindShortcuts();
}

// The request path is predicted from the bus's unique name. Example: ":1.42" becomes "1_42",
// giving the portal path + "/request/1_42/norv3" for token "norv3".
QString PortalHotKeyBackend::requestPath(const QString &token) const
{
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalHotKeyBackend::createSession()
{
    m_state = State::creatingSession;
    // One counter serves CreateSession and BindShortcuts, so every call gets its own request path.
    const QString token = QStringLiteral("norv%1").arg(++m_tokenCounter);
    // Listening before the call leaves no gap for the Response to slip through.
    m_bus.connect(kService, requestPath(token), kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onCreateSessionResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), QStringLiteral("norv_session")}};
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, token](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                // The call's reply is the object path of the request that will carry the Response.
                QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError()) {
                    fail(reply.error().message());
                    return;
                }
                // Old portals answer on a request path of their own choosing.
                if (reply.value().path() != requestPath(token))
                    m_bus.connect(kService, reply.value().path(), kRequestInterface,
                                  QStringLiteral("Response"), this,
                                  SLOT(onCreateSessionResponse(uint, QVariantMap)));
            });
}

void PortalHotKeyBackend::onCreateSessionResponse(uint response, const QVariantMap &results)
{
    // Responses outside creatingSession are ignored: a second delivery when two request paths were
    // connected, or any that arrive after fail.
    if (m_state != State::creatingSession)
        return;
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // The handle may come as an object path or as a plain string; both are accepted.
    m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                     : handle.toString();
    // A nonzero response code or a missing handle ends the backend for this session.
    if (response != 0 || m_session.isEmpty()) {
        fail(QStringLiteral("the portal refused a session (response %1)").arg(response));
        return;
    }
    m_state = State::ready;
    // Activated is subscribed only once a session exists; onActivated still filters by session
    // path.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    qCInfo(NorvLogger::log(NorvLogCategory::app), "Global shortcuts: portal session %s",
           qUtf8Printable(m_session));
    // Sends the set registered while the session was being created.
    if (m_bindPending)
        bindShortcuts();
}

void PortalHotKeyBackend::bindShortcuts()
{
    // Cleared first, so a later endUpdate sends the set again.
    m_bindPending = false;
    QList<PortalShortcut> shortcuts;
    for (const HotKeyRequest &request : std::as_const(m_requests)) {
        shortcuts.append({request.name,
                          {{QStringLiteral("description"), request.description},
                           {QStringLiteral("preferred_trigger"),
                            preferredTrigger(request.keyCode, request.modifiers)}}});
    }
    const QString token = QStringLiteral("norv%1").arg(++m_tokenCounter);
    m_bus.connect(kService, requestPath(token), kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onBindResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("BindShortcuts"));
    // Arguments in order: session path, shortcut list, an empty parent-window identifier, and
    // options carrying the handle token for the Response.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    // An error here is only logged; the state stays ready and a later endUpdate tries again.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            qCWarning(NorvLogger::log(NorvLogCategory::app),
                      "Global shortcuts: BindShortcuts failed: %s",
                      qUtf8Printable(w->error().message()));
    });
}

void PortalHotKeyBackend::onBindResponse(uint response, const QVariantMap &)
{
    if (response != 0)
        qCWarning(NorvLogger::log(NorvLogCategory::app),
                  "Global shortcuts: the portal did not bind the shortcuts (response %u)",
                  response);
    // Emitted on every answer, true only for response code 0.
    Q_EMIT shortcutsBound(response == 0);
}

void PortalHotKeyBackend::onActivated(const QDBusObjectPath &session, const QString &shortcutId,
                                      qulonglong, const QVariantMap &)
{
    // Activations from any other session are ignored.
    if (session.path() != m_session)
        return;
    // The first request whose name equals the id is reported; timestamp and options are unused.
    for (const HotKeyRequest &request : std::as_const(m_requests)) {
        if (request.name == shortcutId) {
            Q_EMIT activated(request.signature, request.number);
            return;
        }
    }
}

void PortalHotKeyBackend::fail(const QString &reason)
{
    // Only the first failure logs and emits, since later ones find the state already unavailable.
    if (m_state == State::unavailable)
        return;
    qCWarning(NorvLogger::log(NorvLogCategory::app),
              "Global shortcuts: the desktop portal's GlobalShortcuts is not available (%s); "
              "no shortcut works in this session",
              qUtf8Printable(reason));
    m_state = State::unavailable;
    // With the requests cleared and the state unavailable, registerHotKey refuses every later
    // request and isAvailable stays false.
    m_requests.clear();
    Q_EMIT availabilityChanged();
}

} // namespace norv
