#include "platform/linux/mpris/MprisActivePlayer.h"

#include <gtest/gtest.h>

using namespace norv::mpris;

TEST(MprisActivePlayer, RuleTable)
{
    struct Case
    {
        const char *what;
        QList<PlayerState> players;
        std::optional<QString> expected;
    };
    const QString a = QStringLiteral("org.mpris.MediaPlayer2.a");
    const QString b = QStringLiteral("org.mpris.MediaPlayer2.b");
    const QString c = QStringLiteral("org.mpris.MediaPlayer2.c");
    const Case cases[] = {
        {"no players", {}, std::nullopt},
        {"one playing", {{a, "Playing", 1, 1}}, a},
        {"the one that started playing last wins, whatever changed since",
         {{a, "Playing", 5, 9}, {b, "Playing", 7, 7}},
         b},
        {"a playing player beats a paused one that changed later",
         {{a, "Paused", 8, 20}, {b, "Playing", 3, 3}},
         b},
        {"among paused players the last changed wins",
         {{a, "Paused", 10, 11}, {b, "Paused", 2, 15}, {c, "Stopped", 0, 30}},
         b},
        {"stopped and unknown players are never active",
         {{a, "Stopped", 4, 4}, {b, QString(), 0, 9}},
         std::nullopt},
        {"equal ticks go to the smaller bus name, in any order",
         {{c, "Playing", 0, 0}, {a, "Playing", 0, 0}, {b, "Playing", 0, 0}},
         a},
        {"equal ticks among paused ones too", {{b, "Paused", 0, 3}, {a, "Paused", 0, 3}}, a},
    };
    for (const Case &t : cases)
        EXPECT_EQ(activePlayer(t.players), t.expected) << t.what;
}

TEST(MprisActivePlayer, HistoryStampsStartsAndChanges)
{
    const QString a = QStringLiteral("org.mpris.MediaPlayer2.a");
    const QString b = QStringLiteral("org.mpris.MediaPlayer2.b");
    PlayerHistory history;
    // A poll sees a playing and a paused player; then the paused one starts and wins.
    history.recordAll({{a, "Playing"}, {b, "Paused"}});
    EXPECT_EQ(history.active(), a);
    history.record(b, QStringLiteral("Playing"));
    EXPECT_EQ(history.active(), b);
    // The same status again is no new start: a stays second even when it changes track.
    history.record(a, QStringLiteral("Playing"), true);
    EXPECT_EQ(history.active(), b);
    // b pauses: a plays on and is active; a pauses too, and is the paused player changed last.
    history.record(b, QStringLiteral("Paused"));
    EXPECT_EQ(history.active(), a);
    history.record(a, QStringLiteral("Paused"));
    EXPECT_EQ(history.active(), a);
    // An unanswered status keeps the known one.
    history.recordAll({{a, QString()}, {b, "Paused"}});
    EXPECT_EQ(history.player(a)->status, QStringLiteral("Paused"));
    // A listing without a forgets it.
    history.recordAll({{b, "Paused"}});
    EXPECT_FALSE(history.player(a));
    EXPECT_EQ(history.active(), b);
    history.forget(b);
    EXPECT_EQ(history.active(), std::nullopt);

    // Two players first seen playing in one listing started at the same time, as far as Norv
    // knows: the smaller bus name, whatever the listing's order.
    PlayerHistory fresh;
    fresh.recordAll({{b, "Playing"}, {a, "Playing"}});
    EXPECT_EQ(fresh.active(), a);
}
