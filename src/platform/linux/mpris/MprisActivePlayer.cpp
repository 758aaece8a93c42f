/*
 * Picks the active MPRIS player from remembered player states and keeps those states over time,
 * stamped by a counter that only grows. PlayerHistory gives each appearance and status change a
 * tick. activePlayer() then compares playingSince among Playing players, or changedAt among Paused
 * ones, and breaks ties on bus name. recordAll() shares one tick across a listing and drops
 * players the listing no longer shows.
 */
#include "platform/linux/mpris/MprisActivePlayer.h"

#include <QSet>

namespace norv::mpris {

namespace {

/** Whether `a` beats `b` on `key`, ties to the smaller bus name. */
bool beats(const PlayerState &a, const PlayerState &b, qint64 PlayerState::*key)
{
    // The pointer to member lets one comparison serve both playingSince and changedAt.
    if (a.*key != b.*key)
        return a.*key > b.*key;
    return a.busName < b.busName;
}

} // namespace

std::optional<QString> activePlayer(const QList<PlayerState> &players)
{
    const PlayerState *best = nullptr;
    for (const PlayerState &player : players)
        if (player.status == QLatin1String("Playing") &&
            (!best || beats(player, *best, &PlayerState::playingSince)))
            best = &player;
    // Paused players count only when no player is Playing, and Stopped or empty statuses match
    // neither loop.
    if (!best) {
        for (const PlayerState &player : players)
            if (player.status == QLatin1String("Paused") &&
                (!best || beats(player, *best, &PlayerState::changedAt)))
                best = &player;
    }
    return best ? std::optional(best->busName) : std::nullopt;
}

void PlayerHistory::record(const QString &busName, const QString &status, bool touched)
{
    recordAt(busName, status, touched, ++m_tick);
}

void PlayerHistory::recordAt(const QString &busName, const QString &status, bool touched,
                             qint64 tick)
{
    auto it = m_players.find(busName);
    if (it == m_players.end()) {
        // A new player starts with no status and ticks 0, and counts as changed, so changedAt gets
        // this tick even when the status is empty.
        it = m_players.insert(busName, PlayerState{busName, QString(), 0, 0});
        touched = true;
    }
    // playingSince moves only on a transition into Playing, so repeated Playing reports keep the
    // first start tick.
    if (!status.isEmpty() && status != it->status) {
        if (status == QLatin1String("Playing"))
            it->playingSince = tick;
        it->status = status;
        touched = true;
    }
    if (touched)
        it->changedAt = tick;
}

void PlayerHistory::forget(const QString &busName)
{
    m_players.remove(busName);
}

void PlayerHistory::recordAll(const QList<std::pair<QString, QString>> &statuses)
{
    // What one listing shows is seen at one time: changes in it share a tick.
    const qint64 tick = ++m_tick;
    QSet<QString> seen;
    for (const auto &[name, status] : statuses) {
        seen.insert(name);
        recordAt(name, status, false, tick);
    }
    // Players absent from the listing are erased: a history of {A, B} and a listing of {B, C}
    // leaves {B, C}.
    for (auto it = m_players.begin(); it != m_players.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = m_players.erase(it);
    }
}

QList<PlayerState> PlayerHistory::players() const
{
    return m_players.values();
}

std::optional<PlayerState> PlayerHistory::player(const QString &busName) const
{
    const auto it = m_players.constFind(busName);
    return it == m_players.constEnd() ? std::nullopt : std::optional(*it);
}

} // namespace norv::mpris
