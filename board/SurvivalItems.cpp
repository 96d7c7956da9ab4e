/*
 * Handles the mystery boxes of a survival match and the items they give. isMysteryBox bursts the
 * box the player landed on, startSlotMachine draws the item and shows the slot machine, and
 * setSlotItemEffect applies the result. Most items then end the turn through the delayed call of
 * endTurnAfter; the step back leaves that to the move it starts. Boxes and effects are found again
 * by their tags on the scene, and only the frame animations are cached here.
 */
#include "board/SurvivalItems.h"

#include <vector>

#include "app/services/hSound.h"
#include "board/BoardConstants.h"
#include "board/SurvivalRules.h"
#include "board/TorvanelScene.h"
#include "hud/ItemSlotMachineLayer.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {

using namespace Board::Item;

bool matchOver() {
    return hGamehandler::sharedInstand()->turnPhase == TurnPhase::Over;
}
bool isBoxCell(int cell) {
    return std::find(std::begin(kBoxCells), std::end(kBoxCells), cell) != std::end(kBoxCells);
}

}  // namespace

// The format, count and delay matter only while the cache is empty, so each cache has to stay with
// one animation.
eng::Animation* SurvivalItems::frames(eng::RefPtr<eng::Animation>& cache, const char* format, int count,
                                      float delay) {
    if (!cache) cache.reset(eng::Animation::createWithFiles(ui::numberedPaths(format, count), delay));
    return cache.get();
}

// ---- boxes ----------------------------------------------------------------------------------------

void SurvivalItems::setMysteryBox() {
    for (int c : kBoxCells) {
        // A box still on its cell is left alone, so a repeated call only fills the gaps.
        if (scene_.getChildByTag(BoardTag::BoxBase + c)) continue;
        eng::Sprite* box = eng::Sprite::create(kBoxPicture);
        if (!box) continue;
        const eng::Vec2 at = scene_.cells[size_t(c)]->position;
        box->setPosition(at);
        box->setOpacity(0);
        scene_.addChild(box, BoardDepth::Box, BoardTag::BoxBase + c);
        // The jump ends where it starts, which makes the box hop on its cell after fading in.
        box->runAction(eng::Sequence::create(eng::FadeIn::create(kBoxFadeIn),
                                             eng::JumpTo::create(kBoxJump, at, kBoxJumpHeight, 1)));
    }
}

void SurvivalItems::removeMysteryBoxes() {
    for (int c : kBoxCells) scene_.removeAllChildrenByTag(BoardTag::BoxBase + c);
}

// More than a test: on a box cell it destroys the ghosts on the player's cell and starts the draw.
// The result is true for every box cell, whether or not a box is shown there; for other cells
// nothing happens.
bool SurvivalItems::isMysteryBox(int cell) {
    if (!isBoxCell(cell)) return false;
    if (const PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot))
        scene_.enemies().destroyEnemiesOn(player->cellIndex);
    eng::Node* box = scene_.getChildByTag(BoardTag::BoxBase + cell);
    if (!box) {
        // No box to burst (it could not be drawn): the draw goes on all the same, so that the
        // turn is not left open.
        startSlotMachine(nullptr);
        return true;
    }
    // A fade-in or hop still running would work against the burst's own fade and scaling.
    box->stopAllActions();
    box->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(kBoxBurst, kBoxBurstScale), eng::FadeOut::create(kBoxBurst)),
        eng::CallFuncN::create([this](eng::Node* n) { startSlotMachine(n); })));
    return true;
}

void SurvivalItems::startSlotMachine(eng::Node* box) {
    // Removed before the match test, so a burst box does not stay behind when the match has ended
    // meanwhile.
    if (box) box->removeFromParent(true);
    if (matchOver()) return;
    std::vector<eng::Sprite*> pictures;
    for (int i = 0; i < Survival::kItemCount; ++i) {
        eng::Sprite* picture = eng::Sprite::create(ui::pathf(Survival::kItemPicture, i));
        // A picture that fails to load is replaced by an empty one, because the position in the
        // list is the item's number.
        pictures.push_back(picture ? picture : eng::Sprite::create());
    }
    // The item is settled before the machine is shown; the number of ghosts present goes into the
    // draw.
    const int item = int(SurvivalRules::drawItem(eng::Random::next(), scene_.enemies().count()));
    scene_.removeChildByTag(BoardTag::SlotMachine);
    if (ItemSlotMachineLayer* slot = ItemSlotMachineLayer::createWithSlotMachine(pictures, item))
        scene_.addChild(slot, BoardDepth::SlotMachine, BoardTag::SlotMachine);
    else
        setSlotItemEffect(item);  // nothing to show it on: the item still takes effect
}

// ---- items ----------------------------------------------------------------------------------------

void SurvivalItems::endTurnAfter(float seconds) {
    scene_.scheduleOnce([this](float dt) { turnOver(dt); }, seconds, Board::kTurnOverKey);
}

void SurvivalItems::turnOver(float) {
    scene_.turnOverEvent(nullptr, scene_.pieceAt(Survival::kPlayerSlot));
}

void SurvivalItems::showTriple(int cell) {
    eng::Sprite* figure = eng::Sprite::create(kTriplePicture);
    if (!figure) return;
    figure->setPosition(scene_.cells[size_t(cell)]->position + eng::Vec2(0.f, kTripleLift));
    figure->setScale(kTripleScale);
    scene_.addChild(figure, BoardDepth::Piece, BoardTag::SurvivalEffect);
    figure->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(kTripleTime, eng::Vec2(0.f, kTripleRise)),
                           eng::FadeOut::create(kTripleTime)),
        eng::RemoveSelf::create()));
}

void SurvivalItems::raiseShield() {
    PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    if (!player) return;
    // A second shield sets the turns anew and does not add to those left. This happens before the
    // picture is made, so the protection holds even when the shield cannot be drawn.
    player->shieldTurns = kShieldTurns;
    eng::Sprite* pic = player->ponSprite;
    if (!pic) return;
    pic->removeAllChildrenByTag(BoardTag::Shield);
    eng::Sprite* shield = eng::Sprite::create(kShieldPicture);
    if (!shield) return;
    const eng::Size size = shield->getContentSize();
    shield->setScale(kShieldStartScale);
    shield->setOpacity(0);
    shield->setPosition(kShieldPlace * size.width, kShieldPlace * size.height + kShieldLift);
    // As a child of the piece the shield moves along with it; the ghosts' code finds it there by
    // this tag to fade or remove it.
    pic->addChild(shield, BoardDepth::Shield, BoardTag::Shield);
    shield->runAction(eng::Spawn::create(eng::FadeIn::create(kShieldGrow),
                                         eng::ScaleTo::create(kShieldGrow, kShieldScale)));
    // A separate action, so the sound keeps its own delay whatever the growing takes.
    shield->runAction(
        eng::Sequence::create(eng::DelayTime::create(kShieldSound),
                              eng::CallFuncN::create([this](eng::Node* n) { scene_.soundEffect(n, 2); })));
}

void SurvivalItems::setSlotItemEffect(int item) {
    PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    if (!player || matchOver() || item < 0 || item >= Survival::kItemCount) return;
    const int cell = std::clamp(player->cellIndex, 0, Match::kGoalCell);
    const auto which = SurvivalItem(item);
    // Handled before awardLanding, so this item gives its own score in place of the landing's: on
    // cell 20 it adds kTripleFactor * 20.
    if (which == SurvivalItem::TripleScore) {
        showTriple(cell);
        scene_.scoreParts_.tripled += kTripleFactor * cell;
        scene_.addSurvivalScore(kTripleFactor * cell);
        endTurnAfter(kTurnEnd[item]);
        return;
    }
    // Comes before the item acts, so a step back is still credited for the cell the player landed
    // on.
    scene_.awardLanding(cell);
    switch (which) {
        case SurvivalItem::Shield:
            raiseShield();
            break;
        case SurvivalItem::StepBack:
            scene_.ponMove(scene_.turnIndex, -1);
            return;  // the turn ends with that move
        case SurvivalItem::CrossBoom:
            itemuse_CrossBoom();
            break;
        case SurvivalItem::Sleep:
            // Set apart from the picture, so the player sleeps even when the effect cannot be
            // shown.
            player->sleepState = kAsleep;
            itemuse_Sleep();
            break;
        case SurvivalItem::ExtraEnemy:
            // With no free cell or slot no ghost appears, and the turn ends as usual.
            if (const std::optional<int> at = scene_.enemies().enemyCreatePos())
                scene_.enemies().createEnemy(*at);
            break;
        case SurvivalItem::TripleScore:
            break;
    }
    // The delays are listed by item number, so their order has to match the SurvivalItem values.
    endTurnAfter(kTurnEnd[item]);
}

void SurvivalItems::itemuse_CrossBoom() {
    const PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    if (!player) return;
    for (const SurvivalRules::Blast& blast : SurvivalRules::crossBlasts(player->cellIndex))
        itemuse_CrossBoomAni(blast.cell, blast.delay);
}

void SurvivalItems::itemuse_CrossBoomAni(int cell, float delay) {
    // Blasts beyond either end of the board are dropped here, so the caller need not check its
    // cells.
    if (cell < 1 || cell > Match::kGoalCell) return;
    eng::Vec2 at = scene_.cells[size_t(cell)]->position;
    if (cell > kBoomHighCell) at.y += kBoomHighLift;
    if (eng::Sprite* boom = eng::Sprite::create(ui::pathf(kBoomFrame, 0))) {
        boom->setPosition(at);
        boom->setOpacity(0);
        scene_.addChild(boom, BoardDepth::Piece, BoardTag::SurvivalEffect);
        // The sprite stays invisible through the delay, and the sound comes once it has faded in.
        // RemoveSelf is added last, so the sprite goes even when there are no frames to play.
        std::vector<eng::FiniteTimeAction*> steps{
            eng::DelayTime::create(delay), eng::FadeIn::create(kBoomFadeIn),
            eng::CallFuncN::create([this](eng::Node* n) { scene_.soundEffect(n, 3); })};
        eng::Animation* anim = frames(boom_, kBoomFrame, kBoomFrames, kBoomFrameTime);
        if (anim && !anim->getFrames().empty()) steps.push_back(eng::Animate::create(anim));
        steps.push_back(eng::RemoveSelf::create());
        boom->runAction(eng::Sequence::create(steps));
    }
    // The ghosts hit are those on the cell at the moment of this call. They turn black at once and
    // are destroyed after a wait that does not depend on the blast's delay.
    for (int k = Survival::kFirstEnemySlot; k <= Survival::kLastEnemySlot; ++k) {
        PlayerInfo* e = scene_.pieceAt(k);
        if (!e || e->cellIndex != cell || !e->ponSprite) continue;
        e->ponSprite->setColor(eng::Color3B::kBlack);
        // Keeps the record valid until the callback, which looks the ghost up again by its
        // playerIndex.
        eng::RefPtr<PlayerInfo> keep(e);
        e->ponSprite->runAction(eng::Sequence::create(eng::DelayTime::create(kBoomDestroy),
                                                      eng::CallFuncN::create([this, keep](eng::Node* n) {
                                                          scene_.enemies().destroyEnemyInfo(n, keep.get());
                                                      })));
    }
}

void SurvivalItems::itemuse_Sleep() {
    const PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot);
    if (!player || !player->ponSprite) return;
    eng::Sprite* zzz = eng::Sprite::create(ui::pathf(kSleepFrame, 0));
    if (!zzz) return;
    zzz->setPosition(player->ponSprite->getPosition() + kSleepOffset);
    zzz->setScale(kSleepScale);
    // Added to the scene and not to the piece, so it does not follow the player. Its animation
    // never ends by itself; itemuse_DestroySleep removes it by the tag.
    scene_.addChild(zzz, BoardDepth::SleepEffect, BoardTag::SleepEffect);
    eng::Animation* anim = frames(sleep_, kSleepFrame, kSleepFrames, kSleepFrameTime);
    if (anim && !anim->getFrames().empty())
        zzz->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
}

void SurvivalItems::itemuse_DestroySleep() {
    scene_.removeAllChildrenByTag(BoardTag::SleepEffect);
    // The player is woken before the match test, so neither the effect nor the sleep state
    // outlasts the match.
    if (PlayerInfo* player = scene_.pieceAt(Survival::kPlayerSlot)) player->sleepState = kAwake;
    if (matchOver()) return;
    scene_.turnOverEvent(nullptr, nullptr);
}
