#pragma once
// The online one-to-one match on the board scene: the local piece in slot 0, the opponent's in
// slot 1. Each phone runs both pieces itself; the opponent's piece moves only on the throws the
// other phone reports. The host's messages arrive as events in the bridge's queue
// (OnlineProtocol); the network update takes them off one per frame, each only in the turn phase
// it waits for, so an early one holds everything behind it. The local turn tells the host its
// throw and its end. Main thread only; it lives and dies with its board scene and acts on it alone.
#include "engine/Engine.h"

class MessageStack;
class PlayerInfo;
class TorvanelScene;

class OnlineMatch {
public:
    explicit OnlineMatch(TorvanelScene& scene) : scene_(scene) {}
    OnlineMatch(const OnlineMatch&) = delete;
    OnlineMatch& operator=(const OnlineMatch&) = delete;

    /// Schedules / stops the network update (every frame while the online board runs).
    void startNetworkUpdate();
    void stopNetworkUpdate();
    /// Acts on the event at the head of the queue when the match is where the event expects it.
    void networkUpdate(float dt);

    /// Starts the match (again): both pieces on the start, the opener by the start sides.
    void multiModeStart();
    /// The opponent's throw: its dice over its piece, the move 1.1 s later; at its first throw the
    /// piece enters the board first.
    void multiEnemyDiceDrow(eng::Node* sender, int value);
    /// Brings the opponent's piece onto the start position; its fade-in ends in the throw.
    void multiEnemyCreatePon(int value);
    /// 1.1 s after the opponent's throw: the dice go and the piece moves.
    void enemyDiceDrowDelayTime(float dt);
    /// One step of the opponent's move, its arrival, or its goal.
    void nextEnemyMove(eng::Node* sender, PlayerInfo* p, bool stepped);
    /// The end of a step: the piece stands on the next cell.
    void addEnemyMove(eng::Node* sender, PlayerInfo* p);

    // ---- the local side ----------------------------------------------------------------------
    /// The local throw: host message 55 with it; the turn time limit stops.
    void localThrew(int value);
    /// The turn has passed after a move (not after spreading on a shared cell). True when the
    /// next turn is to be shown now: the local move's end tells the host (56) and the opponent's
    /// turn begins; after the opponent's move the local turn waits for its turn-over message.
    bool turnPassed();
    /// The turn has just passed to the opponent: its next throw may come.
    void opponentTurnBegins() { opponentThrew_ = false; }
    /// The result screen's retry: host message 58, then the match again at once when the
    /// opponent asked first, else the standby panel until it does.
    void rematch();
    /// The player is on the way out to the main menu: nothing of the match acts any more (the
    /// turn cycle, the watchdog and the time limit, the host's messages, the back key).
    void leave();

private:
    /// Whether the event at the head can be handled now; an event that waits returns false.
    bool handle(MessageStack& event);
    void opponentLeft();
    void networkError();
    /// The opponent lost outside a match: acts (true) only before the match starts or after it.
    bool connectionLost();
    /// Stops the wait watchdog and the turn time limit and closes the pause popup.
    void stopWaiting();
    void opponentGoal();
    void addNotice(int mode);

    TorvanelScene& scene_;
    /// The opponent's throw of this turn has come: a further one waits for its next turn.
    bool opponentThrew_ = false;
};
