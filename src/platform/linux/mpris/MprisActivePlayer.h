#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace norv::mpris {

/** What Norv knows of one MPRIS player at a time: its status and when it last changed. */
struct PlayerState
{
    /** The well-known name, "org.mpris.MediaPlayer2.<player>". */
    QString busName;
    /** PlaybackStatus: "Playing", "Paused", "Stopped", or empty when unknown. */
    QString status;
    /** When it last started playing (a tick of its PlayerHistory; 0 never seen starting). */
    qint64 playingSince = 0;
    /** When it last appeared or changed anything (a tick). */
    qint64 changedAt = 0;

    friend bool operator==(const PlayerState &, const PlayerState &) = default;
};

/**
 * The active player, the one every part of Norv shows and commands: the player that most
 * recently started playing among those playing; else the most recently changed paused player;
 * ties go to the smaller bus name, so the choice never depends on the order of the list or of
 * the players' answers. Stopped players and players of unknown status are never active.
 */
std::optional<QString> activePlayer(const QList<PlayerState> &players);

/**
 * Players' statuses as they are seen over time, stamped with a counter so that activePlayer()
 * can tell which started or changed last. Fed by signals (the adapter) or by polls (the
 * in-process reader, the nook's music button): a poll that sees a status different from the last
 * one counts as a change, a new player as a change too.
 */
class PlayerHistory
{
public:
    /** Notes `status` for `busName`; `touched` counts it as a change even when the status is
     *  the same (new metadata). An empty `status` keeps the known one. */
    void record(const QString &busName, const QString &status, bool touched = false);
    /** The player left the bus. */
    void forget(const QString &busName);
    /** A full listing: players missing from it are forgotten; the changes it shows count as
     *  seen at one time (so two players seen starting in it tie, to the smaller bus name). */
    void recordAll(const QList<std::pair<QString, QString>> &statuses);

    QList<PlayerState> players() const;
    std::optional<PlayerState> player(const QString &busName) const;
    std::optional<QString> active() const { return activePlayer(players()); }

private:
    void recordAt(const QString &busName, const QString &status, bool touched, qint64 tick);

    QHash<QString, PlayerState> m_players;
    qint64 m_tick = 0;
};

} // namespace norv::mpris
