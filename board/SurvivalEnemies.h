#pragma once
// The ghost enemies of a survival match, in the board scene's piece slots 1 to 6: where and when
// they appear, their looks, their throw and their moves cell by cell, the meetings with the player
// and with each other, and the end of each side's turn. The player's end of turn hands over to
// them; the last enemy to arrive hands the turn back. Main thread only; it lives and dies with its
// board scene and acts on it alone.
#include <optional>

#include "engine/Engine.h"

class PlayerInfo;
class TorvanelScene;

class SurvivalEnemies {
public:
    explicit SurvivalEnemies(TorvanelScene& scene) : scene_(scene) {}
    SurvivalEnemies(const SurvivalEnemies&) = delete;
    SurvivalEnemies& operator=(const SurvivalEnemies&) = delete;

    /// A free cell for a new enemy around the player, or nullopt when the window has none left.
    std::optional<int> enemyCreatePos();
    /// A new enemy on the cell in the lowest free slot; false when all six slots are taken (or the
    /// cell is off the board).
    bool createEnemy(int cell);
    /// Whether the enemy can reach the player with one throw.
    bool isEnemyWarningCheck(const PlayerInfo* enemy) const;
    /// Brings every enemy's look (alert or calm) in line with the reach test.
    void enemyWarningCheck();

    /// The enemies' throw, 1.6 s after the player's turn ended.
    void enemyDiceDrow(float dt);
    /// All enemy moves start at once, 1.1 s after their throw.
    void enemyDiceDrowDelayTime(float dt);
    /// One step of the enemy's move, its arrival, or its leaving at the goal.
    void nextEnemyMove(eng::Node* sender, PlayerInfo* enemy, bool stepped);
    /// The end of a step's animation: the enemy stands on the next cell.
    void addEnemyMove(eng::Node* sender, PlayerInfo* enemy);

    /// The player destroys the enemy in slot k (1..6): 50 points.
    void destroyEnemy(int k);
    /// A shield or an item destroys the enemy: 50 points, no sound.
    void destroyEnemyInfo(eng::Node* sender, PlayerInfo* enemy);
    /// destroyEnemy for every enemy on the cell.
    void destroyEnemiesOn(int cell);

    /// The end of the player's turn: enemies on its cell destroyed, at most one new enemy, then
    /// the enemies' throw (or, with none on the board, the player's next turn).
    void playerTurnOver();
    /// The end of an enemy's move: the meeting with the player and with other enemies, and once
    /// the last enemy has arrived the turn back to the player.
    void enemyTurnOver(PlayerInfo* enemy);

    /// Enemies present (slots 1..6 filled).
    int count() const;
    /// The slot (1..6) of the enemy, or -1 when it is not on the board any more.
    int slotOf(const PlayerInfo* enemy) const;

private:
    /// Empties the enemy's slot and removes its ghost.
    void dropEnemy(int slot);
    /// The 50 points and their figure for an enemy destroyed at `figureAt`.
    void awardDestroyed(int slot, eng::Vec2 figureAt);
    /// Runs the endless ghost animation of the look on the enemy's picture.
    void runLook(PlayerInfo* enemy, bool alert);
    void addEffect(const char* file, eng::Vec2 at);
    void afterimages(const PlayerInfo* enemy, eng::Vec2 from, eng::Vec2 to);
    bool allArrived() const;
    /// The turn back to the player (the HUD shows it and opens the throw).
    void handBack();
    void playerDies();
    eng::Animation* lookAnimation(bool alert);

    TorvanelScene& scene_;
    eng::RefPtr<eng::Animation> calm_;
    eng::RefPtr<eng::Animation> alert_;
};
