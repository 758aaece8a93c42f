#pragma once

#include "core/shortcuts/HotKeyBackend.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>

namespace norv {

/**
 * Hot keys through the desktop portal's GlobalShortcuts interface, for Wayland sessions where an
 * X grab only sees keys while an X window has the focus. Norv asks for a session once
 * (CreateSession), sends its whole set with BindShortcuts after every change, each shortcut
 * named by the action and carrying its combination as the preferred trigger ("SHIFT+LOGO+m"),
 * and turns the portal's Activated signals into presses. The desktop may assign other triggers
 * or none; that is its choice and the user's.
 *
 * Registration answers at once for every key in KeyCodeTable; the set is sent when the session
 * exists. isAvailable() is true until the portal is found missing or refuses the session.
 * Every D-Bus call is asynchronous. Main thread.
 */
class PortalHotKeyBackend : public HotKeyBackend
{
    Q_OBJECT

public:
    explicit PortalHotKeyBackend(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);

    std::optional<HotKeyHandle> registerHotKey(const HotKeyRequest &request) override;
    void unregisterHotKey(HotKeyHandle handle) override;
    void endUpdate() override;
    bool isAvailable() const override { return m_state != State::unavailable; }
    QString name() const override { return QStringLiteral("the desktop portal's GlobalShortcuts"); }

    /** The portal's text of a stored combination: "SHIFT+LOGO+m"; empty for a key outside
     *  KeyCodeTable. */
    static QString preferredTrigger(quint32 keyCode, quint32 mask);

    /** The session's object path once the portal created it. */
    QString sessionHandle() const { return m_session; }

Q_SIGNALS:
    /** The portal answered BindShortcuts (the set sent was accepted, or refused when false). */
    void shortcutsBound(bool accepted);

private Q_SLOTS:
    void onCreateSessionResponse(uint response, const QVariantMap &results);
    void onBindResponse(uint response, const QVariantMap &results);
    void onActivated(const QDBusObjectPath &session, const QString &shortcutId,
                     qulonglong timestamp, const QVariantMap &options);

private:
    enum class State { probing, creatingSession, ready, unavailable };

    void createSession();
    void bindShortcuts();
    void fail(const QString &reason);
    QString requestPath(const QString &token) const;

    QDBusConnection m_bus;
    State m_state = State::probing;
    QString m_session;
    bool m_bindPending = false;
    int m_tokenCounter = 0;
    QMap<HotKeyHandle, HotKeyRequest> m_requests;
    HotKeyHandle m_lastHandle = 0;
};

} // namespace norv
