/*
 * Runs the ghosts' side of a survival match on the scene's piece slots. playerTurnOver clears the
 * player's cell, may add one ghost and schedules enemyDiceDrow; that sets each ghost's target, and
 * enemyDiceDrowDelayTime starts all the walks together. Each walk loops between nextEnemyMove and
 * addEnemyMove, one cell per animation, until the target or the goal is reached. enemyTurnOver
 * settles meetings, and handBack returns the turn once no ghost still has cells to go. The state
 * lives in the scene's PlayerInfo records: cellIndex differs from targetCell while a ghost walks,
 * and an empty slot means it is gone.
 */
#include "board/SurvivalEnemies.h"

#include "app/services/hSound.h"
#include "board/BoardConstants.h"
#include "board/SurvivalRules.h"
#include "board/TorvanelScene.h"
#include "hud/MyColonNumberLayer.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {

using namespace Board::Enemy;

hGamehandler* state() {
    return hGamehandler::sharedInstand();
}
void play(const char* path) {
    hSound::sharedInstand()->Sound_Effect(path);
}
// Delayed calls and animation callbacks can still fire after the match has ended, so the steps of
// the enemies' turn test this before they go on.
bool matchOver() {
    return state()->turnPhase == TurnPhase::Over;
}
// The still picture of a look is the first frame of its animation, so a ghost looks right even
// when the animation cannot run.
std::string lookFrame(bool alert) {
    return ui::pathf(kFrameFile, alert ? kAlertFirstFrame : kCalmFirstFrame);
}

}  // namespace

int SurvivalEnemies::count() const {
    int n = 0;
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k)
        if (scene_.pieceAt(k)) ++n;
    return n;
}

// Compares the record itself, not its playerIndex. The walk and the arrival use -1 as the sign
// that the ghost was removed in the meantime.
int SurvivalEnemies::slotOf(const PlayerInfo* enemy) const {
    if (!enemy) return -1;
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k)
        if (scene_.pieceAt(k) == enemy) return k;
    return -1;
}

// ---- appearing ----------------------------------------------------------------------------------

std::optional<int> SurvivalEnemies::enemyCreatePos() {
    // Without a player piece the window is taken around cell 0.
    const PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    const int c = player ? player->cellIndex : 0;
    // A cell is refused when the player stands on it, when a ride starts there, or when another
    // ghost is on it now; where ghosts are heading plays no part.
    auto isFree = [&](int cell) {
        if (cell == c || SurvivalRules::isRideStart(cell)) return false;
        for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k)
            if (const PlayerInfo* e = scene_.pieceAt(k); e && e->cellIndex == cell) return false;
        return true;
    };
    const SurvivalRules::Window w = SurvivalRules::spawnWindow(c);
    if (w.count <= 0) return std::nullopt;
    for (int draw = 0; draw < kSpawnDraws; ++draw) {
        // The remainder keeps the candidate inside the window: with lo 8 and count 5, a draw of 13
        // gives 13 % 5 + 8 = 11, and the possible cells are 8 to 12.
        const int candidate = eng::Random::next() % w.count + w.lo;
        if (isFree(candidate)) return candidate;
    }
    // Drawing again and again could go on for ever on a window with no free cell left; after a
    // fixed number of draws the first free cell of the window is taken, and none means no enemy.
    for (int cell = w.lo; cell < w.lo + w.count; ++cell)
        if (isFree(cell)) return cell;
    return std::nullopt;
}

// Each look's animation is built at its first use and then shared by all ghosts. A failed build
// leaves the cache empty, so the next call tries again.
eng::Animation* SurvivalEnemies::lookAnimation(bool alert) {
    eng::RefPtr<eng::Animation>& cached = alert ? alert_ : calm_;
    if (!cached)
        cached.reset(eng::Animation::createWithFiles(
            ui::numberedPaths(kFrameFile, kLookFrames, alert ? kAlertFirstFrame : kCalmFirstFrame), kFrame));
    return cached.get();
}

// Adds the endless animation without stopping what already runs: a new ghost fades in at the same
// time, and a change of look must stop the old animation first.
void SurvivalEnemies::runLook(PlayerInfo* enemy, bool alert) {
    eng::Animation* look = lookAnimation(alert);
    if (!enemy->ponSprite || !look || look->getFrames().empty()) return;
    enemy->ponSprite->runAction(eng::RepeatForever::create(eng::Animate::create(look)));
}

void SurvivalEnemies::addEffect(const char* file, eng::Vec2 at) {
    if (eng::ParticleSystem* effect = eng::ParticleSystem::create(file)) {
        effect->setPosition(at);
        // A burst that ends by its file goes away by itself; an endless one stays, as the file says.
        effect->setAutoRemoveOnFinish(true);
        scene_.addChild(effect);
    }
}

bool SurvivalEnemies::createEnemy(int cell) {
    // Cell 0 is refused as well: ghosts appear on cells 1 up to the goal.
    if (cell < 1 || cell > Match::kGoalCell) return false;
    int slot = -1;
    // The slot < 0 condition ends the search at the first empty slot, which makes it the lowest
    // one.
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot && slot < 0; ++k)
        if (!scene_.pieceAt(k)) slot = k;
    if (slot < 0) return false;
    play(Sounds::GhostInto);

    PlayerInfo* enemy = PlayerInfo::create();
    // The index follows from the slot, so no two ghosts present share one; enemyTurnOver and
    // destroyEnemyInfo tell ghosts apart by it.
    enemy->playerIndex = slot + kPlayerIndexBase;
    enemy->cellIndex = cell;
    // The target means nothing until enemyDiceDrow sets it. Until then allArrived counts this
    // ghost as still under way, so it must not be asked between creation and throw.
    enemy->targetCell = 0;
    enemy->cellSlot = 0;
    enemy->shieldTurns = 0;
    // The slot takes its own reference to the autoreleased record, which keeps the ghost alive
    // beyond this frame.
    scene_.pons[size_t(slot)].reset(enemy);

    const bool alert = isEnemyWarningCheck(enemy);
    enemy->sleepState = alert ? kAlert : kCalm;
    const eng::Vec2 at = scene_.cells[size_t(cell)]->position;
    eng::Sprite* ghost = eng::Sprite::create(lookFrame(alert));
    if (!ghost) ghost = eng::Sprite::create();  // an invisible ghost still plays its part
    ghost->setPosition(at);
    ghost->setOpacity(0);
    ghost->setScale(kScale);
    ghost->setAnchorPoint(kAnchor);
    scene_.addChild(ghost, BoardDepth::Piece);
    enemy->ponSprite = ghost;
    runLook(enemy, alert);
    ghost->runAction(eng::FadeIn::create(kFadeIn));
    if (alert) addEffect(kFireEffect, at);
    addEffect(kCreateEffect, at + eng::Vec2(0.f, kEffectLift));
    return true;
}

bool SurvivalEnemies::isEnemyWarningCheck(const PlayerInfo* enemy) const {
    const PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    return enemy && player && SurvivalRules::canReach(enemy->cellIndex, player->cellIndex);
}

// Only ghosts whose look has to change are touched, so the others keep their animation running
// without a jump and the fire effect appears just on the change from calm to alert.
void SurvivalEnemies::enemyWarningCheck() {
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k) {
        PlayerInfo* e = scene_.pieceAt(k);
        if (!e || !e->ponSprite) continue;
        const bool reach = isEnemyWarningCheck(e);
        if (reach == (e->sleepState == kAlert)) continue;
        e->sleepState = reach ? kAlert : kCalm;
        // This would also cancel a step and the callback that continues the walk. The calls in
        // this class therefore come before the throw and after the last arrival, when no ghost is
        // walking.
        e->ponSprite->stopAllActions();
        // A ghost that had not finished fading in is shown whole from now on.
        e->ponSprite->setOpacity(255);
        e->ponSprite->setTexture(lookFrame(reach));
        runLook(e, reach);
        if (reach) addEffect(kFireEffect, e->ponSprite->getPosition());
    }
}

// ---- the enemies' turn --------------------------------------------------------------------------

void SurvivalEnemies::playerTurnOver() {
    PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    if (!player) return;
    // Comes before the search for a new cell and slot, so the places of the ghosts destroyed here
    // can be used again at once.
    destroyEnemiesOn(player->cellIndex);
    scene_.turnIndex = 1;

    const int score = state()->survivalPoint;
    const std::optional<int> cell = enemyCreatePos();
    // The score limits which slots may be filled, not how many ghosts may exist: with a limit of 2
    // and slots 1 and 2 taken, room stays false although 3 to 6 are empty. createEnemy takes the
    // lowest empty slot, so the new ghost always falls within the limit.
    const int slots = SurvivalRules::spawnSlots(score);
    bool room = false;
    for (int k = Survival::kFirstEnemySlot; k < Survival::kFirstEnemySlot + slots; ++k)
        if (!scene_.pieceAt(k)) room = true;
    if (room && cell) createEnemy(*cell);

    // Counts all slots, so ghosts beyond the current limit still get their throw.
    if (count() > 0) {
        scene_.scheduleOnce([this](float dt) { enemyDiceDrow(dt); }, kThrowDelay, Board::kEnemyThrowKey);
        scene_.whoTurnPlayer();
        enemyWarningCheck();
    } else {
        handBack();
    }
}

void SurvivalEnemies::enemyDiceDrow(float) {
    if (matchOver()) return;
    bool threw = false;
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k) {
        PlayerInfo* e = scene_.pieceAt(k);
        if (!e) continue;
        const int d = eng::Random::next() % Board::kDiceFaces + 1;
        // The target may lie past the goal: a ghost one cell before it that throws 4 aims three
        // cells beyond. The walk still ends at the goal, because nextEnemyMove tests for that
        // first.
        e->targetCell = e->cellIndex + d;
        threw = true;

        scene_.placeEnemyDice(e->cellIndex, d, e->cellIndex < kHighCells ? kDiceLow : kDiceHigh);
    }
    if (threw) {
        scene_.scheduleOnce([this](float dt) { enemyDiceDrowDelayTime(dt); }, kThrowToMove,
                            Board::kEnemyMoveKey);
        return;
    }
    // No ghost was left to throw, so no arrival would ever hand the turn back; it is passed on
    // here instead.
    scene_.passTurn();
    scene_.whoTurnPlayer();
}

void SurvivalEnemies::enemyDiceDrowDelayTime(float) {
    // The dice go before the match test, so they do not stay on the board when the match has ended
    // during the wait.
    scene_.removeAllChildrenByTag(BoardTag::EnemyDice);
    if (matchOver()) return;
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k)
        if (PlayerInfo* e = scene_.pieceAt(k)) nextEnemyMove(nullptr, e, false);
}

// Two fainter copies set off after the ghost, each with its own delay and opacity, walk the same
// step and remove themselves.
void SurvivalEnemies::afterimages(const PlayerInfo* enemy, eng::Vec2 from, eng::Vec2 to) {
    const std::string frame = lookFrame(enemy->sleepState == kAlert);
    for (int i = 0; i < 2; ++i) {
        eng::Sprite* image = eng::Sprite::create(frame);
        if (!image) return;
        image->setPosition(from);
        image->setAnchorPoint(kAnchor);
        image->setScale(kScale);
        image->setOpacity(kAfterimageOpacity[i]);
        scene_.addChild(image, BoardDepth::Piece, BoardTag::SurvivalEffect);
        image->runAction(eng::Sequence::create(eng::DelayTime::create(kAfterimageDelay[i]),
                                               eng::MoveTo::create(kStep, to), eng::RemoveSelf::create()));
    }
}

// Called once per cell: from cell 12 with target 14 it starts the steps to 13 and 14, and the
// third call finds the ghost arrived. The arrival test is for equality, so a target behind the
// ghost would never match and it would walk on to the goal.
void SurvivalEnemies::nextEnemyMove(eng::Node*, PlayerInfo* enemy, bool) {
    if (matchOver()) return;
    const int slot = slotOf(enemy);
    if (slot < 0 || !enemy->ponSprite) return;

    // Tested before the arrival, so a throw that ends exactly on the goal also makes the ghost
    // leave. It goes through dropEnemy alone and earns the player no points.
    if (enemy->cellIndex >= Match::kGoalCell) {
        if (scene_.getChildByTag(BoardTag::Result)) return;
        play(Sounds::Goal);
        addEffect(kDestroyEffect, enemy->ponSprite->getPosition() + eng::Vec2(0.f, kEffectLift));
        dropEnemy(slot);
        // The leaving ghost may have been the last one walking, and no enemyTurnOver follows for
        // it, so the turn is handed back here.
        if (allArrived()) handBack();
        return;
    }
    if (enemy->cellIndex == enemy->targetCell) {
        play(Sounds::CursorMove);
        if (scene_.checkSpecialMove(enemy)) return;
        scene_.turnOverEvent(nullptr, enemy);
        return;
    }
    play(Sounds::GhostMove);
    const eng::Vec2 from = scene_.cells[size_t(enemy->cellIndex)]->position;
    // Stays within the cell list, since a ghost on the goal has already returned above.
    const int next = enemy->cellIndex + 1;
    const eng::Vec2 to = scene_.cells[size_t(next)]->position;
    // The callback holds its own reference, so the record outlives a slot emptied during the step;
    // addEnemyMove then finds no slot and ends the walk.
    eng::RefPtr<PlayerInfo> keep(enemy);
    enemy->ponSprite->runAction(eng::Sequence::create(
        eng::MoveTo::create(kStep, to),
        eng::CallFuncN::create([this, keep](eng::Node* n) { addEnemyMove(n, keep.get()); })));
    afterimages(enemy, from, to);
}

void SurvivalEnemies::addEnemyMove(eng::Node* sender, PlayerInfo* enemy) {
    if (slotOf(enemy) < 0) return;
    enemy->cellIndex += 1;
    nextEnemyMove(sender, enemy, true);
}

// Empty slots do not count, so the answer is also true when the last ghost has just been removed.
bool SurvivalEnemies::allArrived() const {
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k)
        if (const PlayerInfo* e = scene_.pieceAt(k); e && e->cellIndex != e->targetCell) return false;
    return true;
}

void SurvivalEnemies::handBack() {
    scene_.turnIndex = Survival::kPlayerSlot;
    scene_.whoTurnPlayer();
}

void SurvivalEnemies::enemyTurnOver(PlayerInfo* enemy) {
    if (scene_.getChildByTag(BoardTag::Result) || matchOver()) return;
    if (slotOf(enemy) < 0) return;
    eng::RefPtr<PlayerInfo> keep(enemy);
    // The values on arrival, also when the shield destroys this enemy below.
    const int index = enemy->playerIndex;
    const int target = enemy->targetCell;

    PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    // Compares where both moves end, not where the pieces stand now.
    if (player && target == player->targetCell) {
        if (player->shieldTurns < 1) {
            playerDies();
            return;
        }
        // The shield is used up by one hit, however many turns it had left. The ghost it destroys
        // earns points, and the code goes on, because this may have been the last arrival.
        if (player->ponSprite) player->ponSprite->removeAllChildrenByTag(BoardTag::Shield);
        player->shieldTurns = 0;
        destroyEnemyInfo(nullptr, enemy);
    }
    // The first to arrive keeps the cell, and others with the same target go without points, even
    // while still walking. Ghosts on 10 and 12 that throw 5 and 3 both aim at 15; the one from 12
    // needs fewer steps, and the other is removed on its way.
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k) {
        const PlayerInfo* other = scene_.pieceAt(k);
        if (!other || other->playerIndex == index || other->targetCell != target) continue;
        const int cell = std::clamp(target, 0, Match::kGoalCell);
        addEffect(kDestroyEffect, scene_.cells[size_t(cell)]->position + eng::Vec2(0.f, kEffectLift));
        dropEnemy(k);
    }
    // Everything below happens once per enemies' turn, at the arrival that leaves no ghost
    // walking.
    if (!allArrived()) return;
    enemyWarningCheck();
    if (player && player->shieldTurns >= 1) {
        // One turn of the shield is spent: from 2 to 1 its picture gets fainter, from 1 to 0 it
        // disappears.
        const int n = player->shieldTurns;
        player->shieldTurns = n - 1;
        if (eng::Node* shield =
                player->ponSprite ? player->ponSprite->getChildByTag(BoardTag::Shield) : nullptr) {
            if (n - 1 == 0)
                shield->removeFromParent(true);
            else
                shield->setOpacity(
                    uint8_t((n - 1) * Board::Item::kShieldFadeStep + Board::Item::kShieldFadeBase));
        }
    }
    handBack();
}

// ---- the enemies' end ---------------------------------------------------------------------------

void SurvivalEnemies::dropEnemy(int slot) {
    PlayerInfo* e = scene_.pieceAt(slot);
    if (!e) return;
    // Emptying the slot may release the last reference, and the record is still needed for the
    // picture below.
    eng::RefPtr<PlayerInfo> keep(e);
    scene_.pons[size_t(slot)].reset();
    if (eng::Sprite* ghost = e->ponSprite) ghost->removeFromParent(true);
    // Animation callbacks may still hold the record; the null pointer tells them that the picture
    // is gone.
    e->ponSprite = nullptr;
}

// The position comes by value because dropEnemy removes the picture it was read from.
void SurvivalEnemies::awardDestroyed(int slot, eng::Vec2 figureAt) {
    if (eng::LabelAtlas* plus = addPlusTTF(kDestroyPoints)) {
        plus->setPosition(figureAt);
        scene_.addChild(plus, BoardDepth::Piece, BoardTag::SurvivalEffect);
        plus->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveBy::create(kPlusTime, eng::Vec2(0.f, kPlusRise)),
                               eng::FadeOut::create(kPlusTime)),
            eng::RemoveSelf::create()));
    }
    addEffect(kDestroyEffect, figureAt + eng::Vec2(0.f, kEffectLift));
    state()->setAchevementRecode(_achievementType::EnemyDestroyed, 1);
    dropEnemy(slot);
    scene_.scoreParts_.destroyed += 1;
    scene_.addSurvivalScore(kDestroyPoints);
}

void SurvivalEnemies::destroyEnemy(int k) {
    PlayerInfo* e = scene_.pieceAt(k);
    if (k < Survival::kFirstEnemySlot || k > Survival::kLastEnemySlot || !e || !e->ponSprite) return;
    play(Sounds::GhostAttack);
    awardDestroyed(k, e->ponSprite->getPosition() + eng::Vec2(0.f, kEffectLift));
}

void SurvivalEnemies::destroyEnemyInfo(eng::Node*, PlayerInfo* enemy) {
    if (!enemy) return;
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k) {
        PlayerInfo* e = scene_.pieceAt(k);
        if (!e || e->playerIndex != enemy->playerIndex || !e->ponSprite) continue;
        awardDestroyed(k, e->ponSprite->getPosition());
        return;
    }
}

void SurvivalEnemies::destroyEnemiesOn(int cell) {
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k)
        if (const PlayerInfo* e = scene_.pieceAt(k); e && e->cellIndex == cell) destroyEnemy(k);
}

void SurvivalEnemies::playerDies() {
    // Ends the match before anything else, so the ghosts still walking stop at their next step and
    // no later arrival is settled.
    state()->enterPhase(TurnPhase::Over);
    play(Sounds::YouAttack);
    PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    eng::Sprite* pic = player ? player->ponSprite : nullptr;
    if (!pic) {
        scene_.delayResult();
        return;
    }
    pic->stopAllActions();
    pic->setTexture(kDeadPicture);
    // The four shakes add up to nothing: the picture goes to -kShake, 0, +kShake and back to 0
    // while it rises and fades. The result follows only when the whole group has finished.
    pic->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(kDeathTime, eng::Vec2(0.f, kDeathRise)),
                           eng::Sequence::create(eng::MoveBy::create(kShakeStep, eng::Vec2(-kShake, 0.f)),
                                                 eng::MoveBy::create(kShakeStep, eng::Vec2(kShake, 0.f)),
                                                 eng::MoveBy::create(kShakeStep, eng::Vec2(kShake, 0.f)),
                                                 eng::MoveBy::create(kShakeStep, eng::Vec2(-kShake, 0.f))),
                           eng::FadeOut::create(kDeathTime)),
        eng::CallFunc::create([this] { scene_.delayResult(); })));
}
