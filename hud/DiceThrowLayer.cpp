/*
 * Plays a dice roll and then swaps in the picture of the value it was given. Creation starts the
 * roll at once: diceThrowUp() runs an action sequence on the dice sprite, whose last step calls
 * diceThrowDown(). The value is stored before the roll, because the face is looked up when the
 * roll ends.
 */
#include "hud/DiceThrowLayer.h"

#include "app/services/AppConstants.h"
#include "app/services/Sounds.h"
#include "app/services/hSound.h"
#include "hud/HudConstants.h"
#include "hud/MatchBoard.h"
#include "hud/MatchConstants.h"
#include "state/GameMode.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kFirstFace = "game/dice/game_ani_dicenum1.png";
}  // namespace

DiceThrowLayer* DiceThrowLayer::createWithThrowDice(int value) {
    auto* layer = new DiceThrowLayer();
    if (!layer->initWithThrowDice(value)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool DiceThrowLayer::initWithThrowDice(int value) {
    value_ = value;
    if (!eng::Layer::init()) return false;
    diceThrowUp();
    return true;
}

void DiceThrowLayer::diceThrowUp() {
    hSound::sharedInstand()->Sound_Effect(Sounds::DiceUp);
    eng::Sprite* dice = eng::Sprite::create(kFirstFace);
    // An empty sprite can still run the sequence and take the face texture at its end.
    if (!dice) dice = eng::Sprite::create();
    addChild(dice);

    eng::Animation* roll = nullptr;
    if (MatchBoard* board = MatchBoard::current()) roll = board->diceRollAnimation();
    std::vector<eng::FiniteTimeAction*> steps;
    // Without a board or its frames, a delay of the frame time multiplied by the frame count
    // stands in for the roll, so the face still comes after a wait.
    if (roll && !roll->getFrames().empty())
        steps.push_back(eng::Animate::create(roll));
    else
        steps.push_back(eng::DelayTime::create(Match::kThrowFrameDelay * Match::kThrowFrames));
    steps.push_back(eng::CallFuncN::create([this, dice](eng::Node* n) { diceThrowDown(n, dice); }));
    dice->runAction(eng::Sequence::create(steps));
    setContentSize(dice->getContentSize());
}

void DiceThrowLayer::diceThrowDown(eng::Node*, eng::Sprite* dice) {
    hSound::sharedInstand()->Sound_Effect(Sounds::DiceDown);
    if (dice) dice->setTexture(ui::pathf(Hud::kDiceFace, value_));
}
