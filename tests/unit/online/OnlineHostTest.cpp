// The host side of online play against the real match service on the in-memory broker: the game's
// host codes become the service's frames, and what the service says becomes the bytes and
// callbacks the game expects, once each and in order, whatever the link does to the frames.
#include <gtest/gtest.h>

#include "OnlineWorld.h"
#include "host/online/Frame.h"
#include "host/online/Protocol.h"

namespace {

using onlinetest::Player;
using onlinetest::World;
using Words = std::vector<std::string>;

// take() empties the list of words told to the game, so each check below sees just what came since
// the last one. The second sign-in has to bring a "g1" of its own, and the sign-out a single "g0".
TEST(OnlineHostSignIn, SaysSignedInOnlyOnceTheServiceTookTheHello) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    ann.code(HostMessage::SignIn);
    EXPECT_TRUE(ann.take().empty()) << "nothing before the welcome, and never from inside the host call";
    w.run(0.1);
    EXPECT_EQ(ann.take(), (Words{"g1"}));
    EXPECT_TRUE(ann.host.signedIn());

    ann.code(HostMessage::SignIn);  // again, already signed in
    w.run(0.1);
    EXPECT_EQ(ann.take(), (Words{"g1"}));

    ann.code(HostMessage::SignOut);
    w.run(0.1);
    EXPECT_EQ(ann.take(), (Words{"g0"}));
    EXPECT_FALSE(ann.host.signedIn());
    EXPECT_EQ(w.service.players(), 0u) << "the goodbye took the player off the service";
}

// The refusal is set before the sign-in, so the first attempt already meets it. The game then
// hears "g0" within 0.1 s and is not left waiting for an answer.
TEST(OnlineHostSignIn, SaysSignedOutWhenTheBrokerCannotBeReached) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    ann.transport.refuse(true);
    ann.code(HostMessage::SignIn);
    w.run(0.1);
    EXPECT_EQ(ann.take(), (Words{"g0"}));
}

// A broker that does not answer holds up nothing: the sign-in returns at once, frames go on,
// and the hello goes out from a later frame, once the link is up.
TEST(OnlineHostSignIn, WaitsForTheLinkFromTheFrameLoopAndSaysHelloOnceItIsUp) {
    struct Case {
        const char* what;
        bool refused;  // how the connection ends
        bool signOut;  // the player signs out while it is under way
        Words told;    // what the game hears at the end
    };
    const Case cases[] = {
        {"the broker answers", false, false, {"g1"}},
        {"the broker refuses", true, false, {"g0"}},
        {"signed out meanwhile", false, true, {"g0"}},
    };
    for (const Case& c : cases) {
        World w;
        Player& ann = w.add(0xa1, "Ann");
        // A stalled transport leaves the connection under way, neither up nor refused, until the
        // stall is lifted below.
        ann.transport.stall(true);
        ann.code(HostMessage::SignIn);
        EXPECT_TRUE(ann.transport.connecting()) << c.what;
        w.broker.clearLog();
        w.run(3);  // sixty frames while the broker says nothing
        EXPECT_TRUE(ann.take().empty()) << c.what;
        EXPECT_TRUE(w.broker.log().empty()) << c.what << ": nothing can go out before the link";
        // A host already signed in answers a repeated sign-in with another "g1", as the first test
        // shows. Here the expected list holds one word, so the two taps must end in one answer
        // between them.
        ann.code(HostMessage::SignIn);  // a second tap while it connects starts nothing more
        if (c.signOut) ann.code(HostMessage::SignOut);
        // How the attempt ends is chosen before the stall is lifted. In the other order the
        // connection could come up before the refusal was set.
        ann.transport.refuse(c.refused);
        ann.transport.stall(false);
        w.run(0.2);
        // In the sign-out case the broker does accept the connection in the end, yet the game must
        // hear "g0" and no "g1": the sign-out outlasts the attempt it interrupted.
        EXPECT_EQ(ann.take(), c.told) << c.what;
        EXPECT_EQ(ann.host.signedIn(), c.told == Words{"g1"}) << c.what;
    }
}

TEST(OnlineHostSignIn, ALostHelloIsSaidAgain) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    int hellos = 0;
    // The filter returns how many copies of a frame the broker delivers: 0 loses it, 1 lets it
    // through, 2 doubles it. Frames that are not for Ann's service subject, do not decode or do
    // not begin with payload byte 1 pass untouched and uncounted.
    w.broker.setFilter([&](const std::string& subject, const std::vector<uint8_t>& data) {
        auto f = online::Frame::decode(data);
        if (subject != online::serviceSubject(0xa1) || !f || f->payload.empty() || f->payload[0] != 1)
            return 1;
        // The first hello makes the count 1 and returns 0, so it is lost; the second makes it 2
        // and returns 1, so it arrives.
        return ++hellos == 1 ? 0 : 1;
    });
    ann.code(HostMessage::SignIn);
    // The repeat has to fall between these two runs: nothing is told by 0.3 s, and "g1" is there
    // by 0.7 s. The count of 2 at the end also shows that the hello is not repeated once it was
    // answered.
    w.run(0.3);
    EXPECT_TRUE(ann.take().empty());
    w.run(0.4);
    EXPECT_EQ(ann.take(), (Words{"g1"}));
    EXPECT_EQ(hellos, 2);
}

TEST(OnlineHostMatch, PairsThenStartsWithTheOpponentsNameNationAndPointsBeforeC) {
    World w;
    Player& ann = w.add(0xa1, "Ann", "kr");
    Player& ben = w.add(0xb2, "Ben", "fr");
    for (Player* p : {&ann, &ben}) p->code(HostMessage::SignIn);
    w.run(0.2);
    ann.take();
    ben.take();
    ann.code(HostMessage::QuickMatch);
    w.run(0.2);
    EXPECT_TRUE(ann.take().empty()) << "alone in the queue";
    ben.code(HostMessage::QuickMatch);
    w.run(0.2);
    EXPECT_EQ(ann.take(), (Words{"name Ben", "nation fr", "w"}));
    EXPECT_EQ(ben.take(), (Words{"name Ann", "nation kr", "w"}));

    // Each side's points travel to the other and are told just before the start: Ann's 120 reaches
    // Ben as "points 120", Ben's 45 reaches Ann.
    ann.code(HostMessage::OwnPoints, 120);
    ann.code(HostMessage::BoardBuilt);
    w.run(0.2);
    EXPECT_TRUE(ann.take().empty()) << "the start waits for both boards";
    ben.code(HostMessage::OwnPoints, 45);
    ben.code(HostMessage::BoardBuilt);
    w.run(0.2);
    const Words a = ann.take(), b = ben.take();
    // The sizes are asserted, not just expected, because the lines below index up to element 3 and
    // a shorter list would be read past its end.
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ((Words{a[0], a[1], a[2]}), (Words{"name Ben", "nation fr", "points 45"}));
    EXPECT_EQ((Words{b[0], b[1], b[2]}), (Words{"name Ann", "nation kr", "points 120"}));
    // "c0" goes to the side that opens and "c1" to the one that waits. Either player may be the
    // opener, so both splits pass, but two equal words fail.
    EXPECT_TRUE((a[3] == "c0" && b[3] == "c1") || (a[3] == "c1" && b[3] == "c0"))
        << "one opener, decided by the service: " << a[3] << " " << b[3];
}

TEST(OnlineHostMatch, ThrowsAndTurnOversReachThePeerOnceEachInOrderOverALossyLink) {
    struct Case {
        const char* what;
        int everyNth;  // the filter's period
        int copies;    // what it does to every n-th frame
    };
    // With period 3 and 0 copies, frames 1 and 2 pass and the third is lost. With period 1 the
    // remainder is 0 for every frame, so each one is delivered twice.
    const Case cases[] = {
        {"every third frame lost", 3, 0}, {"every frame twice", 1, 2}, {"every other one lost", 2, 0}};
    for (const Case& c : cases) {
        World w;
        Player& ann = w.add(0xa1, "Ann");
        Player& ben = w.add(0xb2, "Ben");
        Player& opener = w.start(ann, ben);
        Player& other = &opener == &ann ? ben : ann;
        int n = 0;
        // The filter goes in after the start, so the pairing runs over a clean link. It counts all
        // frames alike, whoever sent them, so answers and repeats are lost or doubled as well as
        // moves.
        w.broker.setFilter([&](const std::string&, const std::vector<uint8_t>&) {
            return ++n % c.everyNth == 0 ? c.copies : 1;
        });
        // Four turns each with no shared cells and no ladder or snake: 1, 2, 3, 5 and 2, 3, 5, 6.
        // Each side plays only once it heard the other's turn over, as the game does.
        const int mine[] = {1, 2, 3, 5}, theirs[] = {2, 3, 5, 6};
        // Adding up the throws, the opener stands on 1, 3, 6 and 11 and the other on 2, 5, 10 and
        // 16. The told lists gather what each game heard over the whole match.
        Words expectOther, expectOpener, toldOther, toldOpener;
        auto heardTurnOver = [](Player& p, Words& log) {
            return [&p, &log] {
                // told() must look before take() empties the list, or the "t" would be gone and
                // the wait would run out. The words taken are kept in the log, so a repeat
                // arriving during the wait still shows in the final comparison.
                const bool got = p.told("t");
                for (auto& word : p.take()) log.push_back(word);
                return got;
            };
        };
        for (int turn = 0; turn < 4; ++turn) {
            opener.code(HostMessage::OwnThrow, mine[turn]);
            opener.code(HostMessage::OwnTurnOver);
            ASSERT_TRUE(w.runUntil(heardTurnOver(other, toldOther), 10)) << c.what;
            other.code(HostMessage::OwnThrow, theirs[turn]);
            other.code(HostMessage::OwnTurnOver);
            ASSERT_TRUE(w.runUntil(heardTurnOver(opener, toldOpener), 10)) << c.what;
            expectOther.push_back("m" + std::to_string(mine[turn]));
            expectOther.push_back("t");
            expectOpener.push_back("m" + std::to_string(theirs[turn]));
            expectOpener.push_back("t");
        }
        w.run(3);  // and any late repeat would come now
        for (auto& word : other.take()) toldOther.push_back(word);
        for (auto& word : opener.take()) toldOpener.push_back(word);
        // Comparing the whole lists catches a lost word, a repeated one and a swapped pair alike.
        EXPECT_EQ(toldOther, expectOther) << c.what;
        EXPECT_EQ(toldOpener, expectOpener) << c.what;
        // A repeated throw must not be judged as a new move out of turn, which the service would
        // count as a violation.
        EXPECT_EQ(w.service.counters().violations, 0u) << c.what;
    }
}

TEST(OnlineHostMatch, FramesHeldBackAndReleasedInReverseComeOutInOrder) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    Player& opener = w.start(ann, ben);
    Player& other = &opener == &ann ? ben : ann;
    // The hold has to be set before the two codes, as it catches the next frames published.
    // Released in reverse, the turn over arrives ahead of its throw, which the service would
    // punish as a forged move if it judged frames as they came.
    w.broker.holdNext(2);  // the throw and the turn over
    opener.code(HostMessage::OwnThrow, 3);
    opener.code(HostMessage::OwnTurnOver);
    w.broker.releaseHeld(true);
    w.run(0.3);
    EXPECT_EQ(other.take(), (Words{"m3", "t"}));
}

TEST(OnlineHostMatch, ALinkDownBrieflyLosesNothingAndOneDownTooLongIsANetworkFailure) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    Player& opener = w.start(ann, ben);
    Player& other = &opener == &ann ? ben : ann;
    w.broker.down();
    opener.code(HostMessage::OwnThrow, 4);  // lost while the broker is away
    w.run(1.5);
    w.broker.up();
    w.run(0.2);
    EXPECT_EQ(other.take(), (Words{"m4"})) << "resent right after the reconnect";
    EXPECT_TRUE(opener.take().empty());

    // The second outage lasts 6.5 s in all, and the failure must come in its last second. The
    // broker is still down then, so each "e" comes from the player's own host and not from the
    // service.
    w.broker.down();
    w.run(5.5);
    EXPECT_TRUE(other.take().empty()) << "within the link's limit";
    w.run(1);
    EXPECT_EQ(other.take(), (Words{"e"}));
    EXPECT_EQ(opener.take(), (Words{"e"}));
    EXPECT_FALSE(opener.host.inMatch());
}

TEST(OnlineHostMatch, ABoardBuiltWithNoMatchBehindItStartsANewSearch) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    Player& cat = w.add(0xc3, "Cat");
    for (Player* p : {&ann, &ben, &cat}) p->code(HostMessage::SignIn);
    w.run(0.2);
    ann.code(HostMessage::QuickMatch);
    ben.code(HostMessage::QuickMatch);
    w.run(0.2);
    // Ann's game gave up (123) just as the "w" came: the pairing is dropped...
    ann.code(HostMessage::SearchGivenUp);
    w.run(0.2);
    ann.take();
    // takeMessages() leaves out the name, nation and points words, so Ben's list shows just the
    // sign-in, the pairing and the "x" that ended it.
    EXPECT_EQ(ben.takeMessages(), (Words{"g1", "w", "x"}));
    // ...and the stale "w" still builds a board, whose 53 finds a new opponent.
    ann.code(HostMessage::OwnPoints, 10);
    ann.code(HostMessage::BoardBuilt);
    cat.code(HostMessage::QuickMatch);
    w.run(0.2);
    EXPECT_EQ(ann.take(), (Words{"name Cat", "nation kr"})) << "no second \"w\": the board is there";
    // Ann does not report her board again. The one she built before Cat was found counts for the
    // new match, so Cat's board is the last thing the start waits for.
    cat.code(HostMessage::BoardBuilt);
    w.run(0.2);
    const Words a = ann.takeMessages();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][0], 'c');
}

TEST(OnlineHostMatch, ARematchStartsWithAFreshCToBothTheOtherOneOpeningAndNeverAZ) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    Player& opener = w.start(ann, ben);
    Player& other = &opener == &ann ? ben : ann;
    // The opener wins: 0 -> 4 (ladder) 16 -> 20 (ladder) 74 -> 80 (ladder) 100 on throws 4, 4, 6.
    const int throws[] = {4, 4, 6};
    for (int i = 0; i < 3; ++i) {
        opener.code(HostMessage::OwnThrow, throws[i]);
        // The third throw reaches 100 and ends the game, so no turn over follows it and the other
        // side does not throw again.
        if (i < 2) {
            opener.code(HostMessage::OwnTurnOver);
            w.run(0.2);
            other.code(HostMessage::OwnThrow, 1 + i);
            other.code(HostMessage::OwnTurnOver);
        }
        w.run(0.2);
    }
    EXPECT_EQ(other.takeMessages(), (Words{"m4", "t", "m4", "t", "m6"}));
    EXPECT_EQ(opener.takeMessages(), (Words{"m1", "t", "m2", "t"}));

    opener.code(HostMessage::Rematch);
    w.run(0.3);
    EXPECT_TRUE(other.take().empty()) << "no \"z\": the barrier waits for both";
    other.code(HostMessage::Rematch);
    w.run(0.3);
    const Words a = opener.takeMessages(), b = other.takeMessages();
    // The winner opened the first game, so it now gets "c1" and the other side "c0".
    EXPECT_EQ(a, (Words{"c1"}));
    EXPECT_EQ(b, (Words{"c0"}));
}

TEST(OnlineHostCodes, IgnoresCodesThatAreNotOnlinePlaysAndThrowsOutOfRange) {
    World w;
    Player& ann = w.add(0xa1, "Ann");
    Player& ben = w.add(0xb2, "Ben");
    Player& opener = w.start(ann, ben);
    w.broker.clearLog();
    // The argument 5 would be a valid throw, so a frame kept back here is kept back because of its
    // code. The throws of 0 and 7 below are the nearest values outside 1 to 6.
    for (int code : {73, 74, 75, 76, 80, 81, 92, 122}) opener.host.hostMessage(code, 5);
    opener.code(HostMessage::OwnThrow, 0);
    opener.code(HostMessage::OwnThrow, 7);
    w.pollAll();
    for (const auto& published : w.broker.log()) {
        auto f = online::Frame::decode(published.data);
        ASSERT_TRUE(f);
        EXPECT_NE(f->type, online::FrameType::GAME) << "nothing of it reaches the peer";
    }
    // The service counts a violation for a throw out of range, so a zero here shows that the host
    // stopped these before they were sent.
    EXPECT_EQ(w.service.counters().violations, 0u);
}

TEST(OnlineHostCodes, LeavingTellsThePeerOduringAGameAndXAfterIt) {
    struct Case {
        const char* what;
        HostMessage code;
        bool afterTheGame;
        const char* peerHears;
    };
    const Case cases[] = {
        {"back to the menu during the game", HostMessage::BackToMenu, false, "o"},
        {"a forfeit during the game", HostMessage::GiveUp, false, "o"},
        {"the menu after the end", HostMessage::LeaveFinishedMatch, true, "x"},
    };
    for (const Case& c : cases) {
        World w;
        Player& ann = w.add(0xa1, "Ann");
        Player& ben = w.add(0xb2, "Ben");
        Player& opener = w.start(ann, ben);
        Player& other = &opener == &ann ? ben : ann;
        if (c.afterTheGame) {
            for (int v : {4, 4, 6}) {  // straight to the goal, the other throwing 1 and 2
                opener.code(HostMessage::OwnThrow, v);
                // The 6 wins the game, so the opener has no turn to hand over and the loop ends
                // there.
                if (v == 6) break;
                opener.code(HostMessage::OwnTurnOver);
                w.run(0.2);
                other.code(HostMessage::OwnThrow, 1);
                other.code(HostMessage::OwnTurnOver);
                w.run(0.2);
            }
            w.run(0.2);
            // The words of the finished game are cleared away, so that the "x" is all the check
            // below can find.
            other.take();
        }
        opener.code(c.code);
        opener.code(c.code);  // twice, as the time-out sends its 57
        w.run(0.3);
        // The code was sent twice, but the peer must hear one word: the second leaving finds no
        // match left to leave.
        EXPECT_EQ(other.takeMessages(), (Words{c.peerHears})) << c.what;
    }
}

}  // namespace
