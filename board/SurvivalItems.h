#pragma once
// The mystery boxes of a survival match and the six items they give: the boxes on their nine
// cells, the draw when the player lands on one, the slot machine that shows it, and each item's
// effect (shield, step back, cross explosion, triple score, sleep, one more enemy). Between the
// landing and the item's end the player's turn stays open; it ends through turnOver or the step
// back's own move. Main thread only; it lives and dies with its board scene and acts on it alone.
#include "engine/Engine.h"

class TorvanelScene;

class SurvivalItems {
public:
    explicit SurvivalItems(TorvanelScene& scene) : scene_(scene) {}
    SurvivalItems(const SurvivalItems&) = delete;
    SurvivalItems& operator=(const SurvivalItems&) = delete;

    /// Puts a box on every box cell that has none.
    void setMysteryBox();
    /// Removes every box (a new match places them again).
    void removeMysteryBoxes();
    /// False for a cell without a box; otherwise bursts the box and returns true (the slot
    /// machine follows).
    bool isMysteryBox(int cell);
    /// Removes the box (nullptr: none), draws the item and shows the slot machine.
    void startSlotMachine(eng::Node* box);
    /// Applies the item (0..5) and schedules the end of the player's turn.
    void setSlotItemEffect(int item);

    void itemuse_CrossBoom();
    /// One explosion on the cell after `delay` seconds; enemies there are tinted at once and
    /// destroyed 0.5 s later.
    void itemuse_CrossBoomAni(int cell, float delay);
    void itemuse_Sleep();
    /// Wakes the player: the lost turn ends and the enemies move.
    void itemuse_DestroySleep();
    /// Scheduled once by an item: ends the player's turn.
    void turnOver(float dt);

private:
    void endTurnAfter(float seconds);
    void raiseShield();
    void showTriple(int cell);
    eng::Animation* frames(eng::RefPtr<eng::Animation>& cache, const char* format, int count, float delay);

    TorvanelScene& scene_;
    eng::RefPtr<eng::Animation> boom_;
    eng::RefPtr<eng::Animation> sleep_;
};
