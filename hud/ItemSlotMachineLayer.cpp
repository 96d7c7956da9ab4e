#include "hud/ItemSlotMachineLayer.h"

#include "app/services/Sounds.h"
#include "app/services/hSound.h"
#include "hud/HudConstants.h"
#include "hud/MatchBoard.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kDestroyKey = "destroyLayer";
}  // namespace

ItemSlotMachineLayer* ItemSlotMachineLayer::createWithSlotMachine(const std::vector<eng::Sprite*>& pictures,
                                                                  int result) {
    auto* layer = new ItemSlotMachineLayer();
    if (!layer->initWithSlotMachine(pictures, result)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ItemSlotMachineLayer::initWithSlotMachine(const std::vector<eng::Sprite*>& pictures, int result) {
    if (!eng::Layer::init()) return false;
    // A result with no picture would roll for ever without stopping.
    if (pictures.empty() || result < 0 || result >= int(pictures.size())) return false;
    for (eng::Sprite* p : pictures)
        if (!p) return false;
    ui::addBackdrops(this);
    const eng::Size win = ui::winSize();
    frame_ = eng::Sprite::create(SlotMachine::kFrame);
    if (!frame_) frame_ = eng::Sprite::create();
    frame_->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(frame_, SlotMachine::kFrameDepth);
    step_ = SlotMachine::kFirstStep;

    for (eng::Sprite* p : pictures) pictures_.emplace_back(p);
    current_ = result_ = result;
    height_ = pictures_[0]->getContentSize().height;
    roll(current_, (current_ + 1) % int(pictures_.size()));
    return true;
}

void ItemSlotMachineLayer::roll(int out, int in) {
    ++rolls_;
    const eng::Vec2 centre = frame_->getPosition();
    // Both pictures show through a bar reveal: the outgoing one shrinks towards its bottom while
    // it moves up by its own height, the incoming one grows from its top while it moves up into
    // the window, so the reel seems to roll upwards through a fixed window.
    if (eng::ProgressTimer* leaving = eng::ProgressTimer::create(pictures_[size_t(out)].get())) {
        leaving->setType(eng::ProgressTimer::Type::BAR);
        leaving->setBarChangeRate(eng::Vec2(0.f, 1.f));
        leaving->setMidpoint(eng::Vec2(0.f, 0.f));
        leaving->setPercentage(100.f);
        leaving->setPosition(centre);
        addChild(leaving, SlotMachine::kPictureDepth);
        leaving->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::ProgressFromTo::create(step_, {.from = 100.f, .to = 0.f}),
                               eng::MoveBy::create(step_, eng::Vec2(0.f, height_))),
            eng::CallFuncN::create([this](eng::Node* n) { destroyImg(n); })));
    }
    if (eng::ProgressTimer* coming = eng::ProgressTimer::create(pictures_[size_t(in)].get())) {
        coming->setType(eng::ProgressTimer::Type::BAR);
        coming->setBarChangeRate(eng::Vec2(0.f, 1.f));
        coming->setMidpoint(eng::Vec2(0.f, 1.f));
        coming->setPercentage(0.f);
        coming->setPosition(centre - eng::Vec2(0.f, height_));
        addChild(coming, SlotMachine::kPictureDepth);
        coming->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::ProgressFromTo::create(step_, {.from = 0.f, .to = 100.f}),
                               eng::MoveTo::create(step_, centre)),
            eng::CallFuncN::create([this](eng::Node* n) { nextImg(n); })));
    }
}

void ItemSlotMachineLayer::nextImg(eng::Node* picture) {
    if (done_) return;
    const int count = int(pictures_.size());
    current_ = (current_ + 1) % count;
    const float next = step_ + step_ * step_;
    if (next > SlotMachine::kStopAbove) {
        if (current_ == result_) {
            done_ = true;
            hSound::sharedInstand()->Sound_Effect(Sounds::SlotResult);
            scheduleOnce([this](float dt) { destroyLayer(dt); }, SlotMachine::kEffectDelay, kDestroyKey);
            return;  // the result's picture stays in the window
        }
        step_ = SlotMachine::kStallStep;
    } else {
        hSound::sharedInstand()->Sound_Effect(Sounds::SlotSpin);
        step_ = next;
    }
    // The picture that has just arrived goes out again in the next roll, from where it stands.
    if (picture) picture->removeFromParent(true);
    roll(current_, (current_ + 1) % count);
}

void ItemSlotMachineLayer::destroyImg(eng::Node* picture) {
    if (picture) picture->removeFromParent(true);
}

void ItemSlotMachineLayer::destroyLayer(float) {
    eng::RefPtr<ItemSlotMachineLayer> keep(this);
    if (MatchBoard* board = MatchBoard::current()) board->setSlotItemEffect(result_);
    removeFromParent(true);
}
