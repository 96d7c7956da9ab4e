#pragma once
// A match on the real board scene, headless: start a mode with queued dice faces, tap at design
// coordinates, let virtual time pass, find overlays by tag, read host calls, sounds (with the
// game time they were played at) and the record file.
#include <functional>
#include <string>
#include <vector>

#include "app/services/AppConstants.h"
#include "board/BoardConstants.h"
#include "board/PlayerInfo.h"
#include "board/TorvanelScene.h"
#include "hud/HudConstants.h"
#include "state/hGamehandler.h"
#include "support/EngineTest.h"

namespace support {

class MatchFixture : public EngineTest {
protected:
    void SetUp() override;
    /// No pictures: frames are not drawn.
    GameDriver::Options sessionOptions() const override;

    /// Writes the mode code and runs a scene with a fresh board, as the main menu does. Local
    /// matches (2..4) go through the player count selection, as the players would.
    void startMatch(GameMode mode);
    /// Runs until the current turn waits for its throw (phase 3), at most `limit` seconds.
    bool untilWaiting(double limit = 10.0);
    /// Runs frame by frame until `done` holds, at most `limit` seconds; false on time-out.
    bool until(const std::function<bool()>& done, double limit);
    /// The next dice throws show these faces (1..6), in order.
    void queueDice(const std::vector<int>& faces);
    /// Puts a piece on a cell at rest (as if it had walked there), picture included.
    void placePiece(int index, int cell);

    // ---- survival ----------------------------------------------------------------------------
    /// A survival match without its tip (dismissed five times before), run until the player's
    /// first throw is open.
    void startSurvival();
    /// A new enemy on the cell, at rest and fully shown; its slot (1..6), or -1 when none is free.
    int addEnemy(int cell);
    /// The enemies present, slot order.
    std::vector<PlayerInfo*> enemies() const;
    /// The enemy standing on the cell, or nullptr.
    PlayerInfo* enemyOn(int cell) const;
    /// The next raw random values (0..2147483647), in order.
    void queueRaw(const std::vector<int64_t>& values) { eng::Random::queue(values); }
    /// A raw value that draws this item (0..5) with fewer than four enemies present.
    static int64_t drawOf(int item);
    /// Runs until the player's turn waits for its throw again (the turn banner gone too).
    bool untilPlayerWaits(double limit = 30.0);

    /// A tap on the centre of a node (a button), in design coordinates.
    void tapNode(eng::Node* node);
    void tapDice() { tap(240.f, Board::kDiceButtonY); }
    void tapPause() { tap(app::kDesignWidth * Hud::kPauseX, app::kDesignHeight * Hud::kPauseY); }
    /// The menu item with this button id under `root` (the running scene by default).
    eng::MenuItem* buttonWithId(int id, eng::Node* root = nullptr) const;
    void tapButton(int id, eng::Node* root = nullptr);

    TorvanelScene* board() const { return TorvanelScene::current(); }
    hGamehandler* state() const { return hGamehandler::sharedInstand(); }
    PlayerInfo* piece(int index) const;
    TurnPhase phase() const { return state()->turnPhase; }
    int turn() const { return board() ? board()->turnIndex : -1; }
    double now() const { return director()->getGameTime(); }
    /// Nodes with the tag under the board.
    size_t countTag(int tag) const;

    /// Game time at which each effect was played, in order.
    struct Played {
        double time;
        std::string path;
    };
    std::vector<Played> played;
    /// Times at which `path` was played.
    std::vector<double> timesOf(const std::string& path) const;
    /// The record file as key -> value ("" when absent).
    std::string record(const std::string& key) const { return driver().record(key); }

private:
    GameDriver::Subscription effects_;
};

}  // namespace support
