/*
 * Builds a ring of numbers and a selector that hops from one to the next on a one-shot timer,
 * which nextRouletteMove sets again after each hop. The button callback and update only raise
 * `stopped`; the next step reads it, starts the blinking and then calls exitLayer, which hands the
 * number under the selector to the match board and removes the layer.
 */
#include "hud/RouletteLayer.h"

#include "app/services/Sounds.h"
#include "app/services/hSound.h"
#include "hud/HudConstants.h"
#include "hud/MatchBoard.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kStepKey = "nextRouletteMove";
}  // namespace

// The double modulo brings negative positions into range too: with six positions, -1 gives -1 + 6
// = 5, and 7 gives 1. kValues counts from zero, hence the 1 added.
int RouletteLayer::numberAt(int position) {
    const int k = ((position % Roulette::kPositions) + Roulette::kPositions) % Roulette::kPositions;
    return Roulette::kValues[k] + 1;
}

bool RouletteLayer::init() {
    if (!eng::Layer::init()) return false;
    hSound::sharedInstand()->Sound_Effect(Sounds::RouletteSpin);
    stopped = false;
    ui::addBackdrops(this);

    const eng::Size win = ui::winSize();
    const eng::Vec2 b(win.width * Roulette::kBgX, win.height * Roulette::kBgY);
    if (eng::Sprite* bg = eng::Sprite::create(Roulette::kBackground)) {
        bg->setPosition(b);
        addChild(bg);
    }
    // Pressing the button stops the selector; a tap too short to be seen pressed in any frame
    // stops it all the same.
    stopButton =
        ui::pictureButton(Roulette::kStopButton, Roulette::kStopId, [this](eng::Ref*) { stopped = true; });
    if (stopButton)
        addChild(
            ui::menuAt(eng::Vec2(win.width * Roulette::kStopX, win.height * Roulette::kStopY), {stopButton}));

    for (int k = 0; k < Roulette::kPositions; ++k) {
        positions_[k] = b + Roulette::kOffsets[k];
        if (eng::Sprite* number = eng::Sprite::create(ui::pathf(Roulette::kNumber, numberAt(k)))) {
            number->setPosition(positions_[k]);
            addChild(number, Roulette::kNumberDepth);
        }
    }
    selectedIndex = eng::Random::next() % Roulette::kPositions;
    selector = eng::Sprite::create(Roulette::kSelector);
    // An empty sprite stands in for a missing picture, so the selector can be moved and blinked
    // without null checks.
    if (!selector) selector = eng::Sprite::create();
    selector->setOpacity(Roulette::kSelectorOpacity);
    addChild(selector, Roulette::kSelectorDepth);
    placeSelector();

    scheduleOnce([this](float) { nextRouletteMove(); }, Roulette::kFirstStep, kStepKey);
    scheduleUpdate();
    return true;
}

void RouletteLayer::placeSelector() {
    selector->setPosition(positions_[selectedIndex]);
    selector->setRotation(Roulette::kTurn * float(selectedIndex));
}

void RouletteLayer::update(float) {
    if (stopButton && stopButton->isSelected()) stopped = true;
}

void RouletteLayer::nextRouletteMove() {
    if (leaving_) return;
    if (stopped) {
        // No further step is scheduled from here, so selectedIndex stays put until exitLayer reads
        // it after the blinking.
        leaving_ = true;
        selector->runAction(eng::Sequence::create(eng::Blink::create(Roulette::kBlinkTime, Roulette::kBlinks),
                                                  eng::DelayTime::create(Roulette::kExitDelay),
                                                  eng::CallFunc::create([this] { exitLayer(); })));
        return;
    }
    // Wraps from the last position to the first: 5 becomes 6 % 6 = 0.
    selectedIndex = (selectedIndex + 1) % Roulette::kPositions;
    placeSelector();
    scheduleOnce([this](float) { nextRouletteMove(); }, Roulette::kStep, kStepKey);
}

void RouletteLayer::exitLayer() {
    // removeFromParent may drop the last reference while this method is still running.
    eng::RefPtr<RouletteLayer> keep(this);
    const int number = numberAt(selectedIndex);
    if (MatchBoard* board = MatchBoard::current()) board->rouletteThrow(number);
    unscheduleUpdate();
    removeFromParent(true);
}
