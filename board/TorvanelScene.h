#pragma once
// The board scene: one per match. The singleton pointer holds one reference; the engine scene it
// is added to holds another, so releasing the singleton while the scene still runs is safe.
//
// The turn cycle is a chain of engine actions and timers, ordered by the turn phase in the game
// state: throw (phase 4), 1.1 s later the move (phase 5) hop by hop, a ladder or snake ride, the
// spreading of pieces that share a cell, then the next turn (phase 3) or the end at cell 100 (8).
// A survival match hands the end of each move to its enemies (enemies()) and a landing on a
// mystery box to its items (items()); an online match moves the opponent's piece and follows the
// host's messages by its own rules (onlineMatch()).
#include <array>
#include <functional>

#include "board/CellInfo.h"
#include "board/MatchAssets.h"
#include "board/OnlineMatch.h"
#include "board/PlayerInfo.h"
#include "board/SurvivalEnemies.h"
#include "board/SurvivalItems.h"
#include "hud/GameUI.h"

namespace Board {
struct DicePlacement;
}

class TorvanelScene : public GameUI {
public:
    /// The board scene, created and initialised on the first call of a match.
    static TorvanelScene* sharedInstand();
    /// A new engine scene holding the board scene singleton.
    static eng::Scene* scene();
    /// Drops the singleton's reference and clears it; the next call builds a fresh board.
    static void releaseInstance();
    /// The board of the running match, or nullptr; never creates one.
    static TorvanelScene* current() { return instance_; }

    bool init() override;

    // ---- modes ------------------------------------------------------------------------------
    /// Local match of 2..4 players (the count is the game mode code).
    void vsModeStart();
    void comModeStart() override;
    /// The survival match: the player alone on the start, no enemies, the boxes placed.
    void survivalModeStart() override;
    /// The online match: both pieces on the start, the opener by the start sides (OnlineMatch).
    void multiModeStart() override;
    /// Restarts the match of the current mode (the result screen's retry).
    void resetGame() override;

    // ---- turn cycle -------------------------------------------------------------------------
    /// The dice button: acts only on button id 12 while the turn waits for its throw (phase 3).
    void ButtonCallback(eng::Ref* sender) override;
    void diceDrowDelayTime(float dt);
    void ponMove(int index, int steps);
    /// Puts pons[index] on `cell` and fades it in; the fade's end continues the move.
    void createPon(int index, int cell);
    void nextMove(eng::Node* sender, PlayerInfo* p);
    bool checkSpecialMove(PlayerInfo* p);
    void specialMoveDelay(eng::Node* sender, PlayerInfo* p);
    void samePosJudge_Start();
    bool samePosJudge();
    /// Moves pons[index] to a position slot of its cell; returns whether it moved.
    bool cellMove(int index, int slot, bool passTurn);
    void turnOverEvent(eng::Node* sender, PlayerInfo* p);
    void turnOverEvent_notCheck();
    void delayResult();
    void haltMatch() override;
    void leaveMatch() override;
    eng::Animation* diceRollAnimation() const override;
    std::optional<PieceState> pieceState(int slot) const override;
    void setAutoPlay(int slot, bool on) override;
    void setSlotItemEffect(int item) override;
    void itemuse_DestroySleep() override;
    void rouletteThrow(int number) override;
    void soundEffect(eng::Node* sender, int kind);
    void destroyImg(eng::Node* sender);

    // ---- online -----------------------------------------------------------------------------
    OnlineMatch& onlineMatch() { return online_; }

    // ---- survival ---------------------------------------------------------------------------
    SurvivalEnemies& enemies() { return enemies_; }
    SurvivalItems& items() { return items_; }
    /// Awards survival points through the HUD's score counter (the running survival score).
    void addSurvivalScore(int points);
    /// What the running survival score is made of, for those who check it.
    struct ScoreParts {
        int landings = 0;   // the cells reached, once each (an item's landing included)
        int destroyed = 0;  // enemies destroyed by the player, a shield or an item, 50 each
        int tripled = 0;    // the triple score item's three times the cell
    };
    const ScoreParts& scoreParts() const { return scoreParts_; }
    /// The piece in slot `index`, or nullptr.
    PlayerInfo* pieceAt(int index) const;
    /// The survival goal: enemies on cell 100 destroyed, the result shown.
    void survivalGoal();

    /// Index 0 is the start position beside the board, 1..100 the cells.
    std::array<eng::RefPtr<CellInfo>, 101> cells;
    std::array<eng::RefPtr<PlayerInfo>, 7> pons;
    eng::RefPtr<eng::Animation> throwAnimation;
    /// What the match shows, plays and emits later, loaded as the board is built.
    MatchAssets assets;
    int diceValue = 0;

protected:
    TorvanelScene() = default;
    ~TorvanelScene() override;

private:
    friend class OnlineMatch;
    friend class SurvivalEnemies;
    friend class SurvivalItems;

    /// The start of every match: the old one halted and its pieces gone, turn 0 and no throw, then
    /// `prepare` (what the mode resets or decides first, the opening turn included), then the start
    /// message and the bottom panel, which show what it set.
    void beginMatch(const std::function<void()>& prepare = {});
    void removePieces();
    void addPiece(int slot, int playerIndex, const std::string& picture, float scale);
    /// Scale of the pieces in the current mode: 1 in local matches, 0.5 otherwise.
    float pieceScale() const;
    bool smallPieces() const;
    /// Where a piece's shadow rests in the piece picture's own coordinates.
    eng::Vec2 shadowRest(const eng::Sprite* pic) const;
    /// The hop of a piece to `to` with its squash, and the shadow's hop in place.
    eng::FiniteTimeAction* hopTo(PlayerInfo* p, eng::Vec2 to, float height);
    /// The shadow under a piece's picture as it leaves the start, fading in with it.
    void addShadow(eng::Sprite* pic);
    /// The dice of a survival enemy or the online opponent that threw `value`, over `cell`.
    void placeEnemyDice(int cell, int value, const Board::DicePlacement& at);
    void showResult();
    void passTurn();
    int indexOf(const PlayerInfo* p) const;
    bool survival() const;
    bool online() const;
    void awardLanding(int points);

    OnlineMatch online_{*this};
    SurvivalEnemies enemies_{*this};
    SurvivalItems items_{*this};
    ScoreParts scoreParts_;

    /// The singleton pointer and the HUD's running board (MatchBoard::current()) always alike.
    static void setInstance(TorvanelScene* board);

    static TorvanelScene* instance_;
};
