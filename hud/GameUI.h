#pragma once
// The match's heads-up display and the base of the board scene: one layer carrying the board and
// everything drawn over it. It builds the background, the pause button, the goal picture and the
// bottom player panels, shows whose turn it is and opens each throw, and handles the pause and
// auto buttons and the back key. In an online match it also shows the standby panel, runs the wait
// watchdog and the local turn's time limit. The board scene provides the mode set-ups and the dice.
#include <string>

#include "engine/Engine.h"
#include "hud/MatchBoard.h"
#include "state/TurnPhase.h"

class MultiPlayerInfo;
class MyColonNumberLayer;

class GameUI : public eng::Layer, public MatchBoard {
public:
    bool init() override;

    /// The mode set-ups the board scene provides (the HUD itself has no board).
    virtual void comModeStart() {}
    virtual void survivalModeStart() {}
    virtual void multiModeStart();
    /// The dice button's handler (button id 12).
    virtual void ButtonCallback(eng::Ref* sender) { (void)sender; }

    /// Clears the board's overlays and starts the set-up of the current mode.
    void retryStandby(float dt) override;
    /// The blinking start message; its end opens the first turn.
    void gameStartMsg();
    void gameStart();
    /// The bottom player panels of the current mode, with the auto buttons.
    void bottomUI();
    void setAutoImg(const std::string& picture, int id, eng::Vec2 position);
    /// Shows the turn cursor of `turnIndex`; its animation ends by opening the throw. In survival
    /// the turn banner comes first, and the enemies' turn shows the banner alone.
    void whoTurnPlayer();
    /// Survival: the banner of the player's turn (0) or the enemies' (1).
    void whoTurnPannel(int who);
    void removeTurnPannel();
    /// Sets the turn phase; phase 3 waits for the dice button or throws for an automatic player.
    void stateChange(eng::Node* sender, TurnPhase type);
    void dicedrowHelpArrayAni();
    /// Pause (10), roulette (11) and auto buttons (100..103).
    void MenuCallback(eng::Ref* sender);
    void onKeyReleased(int key, eng::Event* event);
    /// The survival roulette button's animation; nothing in the other modes.
    void setRouletteAni(bool on);
    /// Lowers the roulette gauge by `points` (never below 0), the cover following in 1 s.
    void setRoulettePer(int points);
    /// The gauge full again and the roulette button off (a survival start).
    void resetRoulettePer();

    // ---- online -------------------------------------------------------------------------------
    /// The standby panel (tag 203) until the match starts, and the 20 s wait watchdog.
    void StandbyPannel();
    /// The wait watchdog: host message 66 unless the match is over. It ends nothing here; the host
    /// is expected to follow with a leaving or error message.
    void delayTimeOver(float dt);
    /// Every second of the local player's turn: the countdown toasts, then at 21 s the time-out
    /// (host message 57, the match lost: result kind 2).
    void multiGameLimitTime(float dt);
    /// Closes the pause and notice popups and shows the result screen of `kind` (0: an ordinary
    /// end; ResultId::TimeOver, ResultId::OpponentLost: an online match broken off), unless it
    /// is showing already: one result screen a match.
    void showResultLayer(int kind = 0);

    void setKeyHandling(bool on) override { keyHandling_ = on; }
    bool isKeyHandling() const { return keyHandling_; }
    void stopMatchTimers() override;

    eng::ListenerHandle keyListener;  // fixed priority 1; stops with the layer
    float cursorX[4] = {0.f, 0.f, 0.f, 0.f};
    int turnIndex = 0;
    int rouletteGauge = 100;
    MyColonNumberLayer* topScoreCounter = nullptr;
    MyColonNumberLayer* scoreCounter = nullptr;
    eng::MenuItemSprite* rouletteButton = nullptr;
    eng::ProgressTimer* rouletteTimer = nullptr;
    int limitCount = 0;

    void onEnter() override;
    void onExit() override;

protected:
    GameUI() = default;
    ~GameUI() override = default;

    /// Takes the last match's overlays off the board: the slot machine, the roulette, the dice
    /// thrown and their hints, the sleep effect and the shield. Every restart of a match runs it,
    /// so a new match opens on the idle dice button with the animated hint.
    void clearOverlays();
    /// Hands a throw to the dice button's handler, as the computer and automatic players do.
    void throwAtOnce();
    /// Adds the pause popup unless it is open already.
    void openPause();
    /// Stops the online turn time limit (the throw, the goal).
    void stopTurnLimit();

private:
    void registerKeys();
    /// The survival part of the bottom panel: roulette, the player's auto button, the score.
    void survivalPanel(float y);
    void openRoulette();
    /// The online bottom panel: the two participants with flags, names and points.
    void onlinePanel(float y);
    void onlineSide(int side, const MultiPlayerInfo& who, float y);
    void onlineAutoButton(eng::Vec2 at);
    bool keyHandling_ = true;
    /// The lit roulette button's frames, made at its first lighting.
    eng::RefPtr<eng::Animation> rouletteLit_;
};
