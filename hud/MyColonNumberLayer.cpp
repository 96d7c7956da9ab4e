/*
 * Builds a number out of child nodes: each redraw discards the digit groups and separators and
 * lays new ones leftwards from x = 0. The digit strip is stored at initialisation, and a redraw
 * takes its number from value_ alone. The running survival score lives in
 * hGamehandler::survivalPoint; setScore and resetScore change it there, bring value_ into line and
 * then redraw.
 */
#include "hud/MyColonNumberLayer.h"

#include <algorithm>
#include <cstdio>

#include "hud/HudConstants.h"
#include "state/hGamehandler.h"

MyColonNumberLayer* MyColonNumberLayer::createWithResultLayer(long value, const Counter::Strip& strip,
                                                              float scale) {
    auto* layer = new MyColonNumberLayer();
    if (!layer->initWithResultLayer(value, strip, scale)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MyColonNumberLayer::initWithResultLayer(long value, const Counter::Strip& strip, float scale) {
    if (!eng::Layer::init()) return false;
    value_ = int(value);
    digits_ = strip.digits;
    separator_ = strip.separator;
    cellWidth_ = strip.cellWidth;
    cellHeight_ = strip.cellHeight;
    scale_ = scale;
    width_ = height_ = 0.f;
    updateAtlasValues();
    return true;
}

// Digit groups and separators share one tag, and a lookup by tag yields one child at a time, hence
// the loop that clears them. The text is then cut from its end: 1234567 gives "567", "234" and
// "1", with a separator after each of the first two because digits remain to their left.
void MyColonNumberLayer::updateAtlasValues() {
    while (eng::Node* old = getChildByTag(Counter::kGroupTag)) removeChild(old, true);

    char text[16];
    std::snprintf(text, sizeof text, "%d", value_);
    const std::string s = text;
    float x = 0.f, left = 0.f;
    width_ = height_ = 0.f;

    int end = int(s.size());
    while (end > 0) {
        const int begin = end > 3 ? end - 3 : 0;
        eng::LabelAtlas* group = eng::LabelAtlas::create(s.substr(size_t(begin), size_t(end - begin)),
                                                         digits_, cellWidth_, cellHeight_, '0');
        if (!group) break;
        group->setScale(scale_);
        group->setAnchorPoint(eng::Vec2(1.f, 0.f));
        group->setPosition(x, 0.f);
        addChild(group, 0, Counter::kGroupTag);
        const eng::Size gs = group->getContentSize();
        // x is the right edge of the next node and left the furthest point reached. With 20-wide
        // digits, a 10-wide separator and scale 0.5, 1234 puts "234" at 0 to -30, the separator to
        // -35 and "1" to -45, so the drawn width is 45. width_ ignores the scale and counts half
        // the separator: 60 + 5 + 20 = 85.
        left = std::min(left, x - gs.width * scale_);
        width_ += gs.width;
        height_ = gs.height;
        if (begin > 0) {
            x -= gs.width * scale_;
            if (eng::Sprite* sep = eng::Sprite::create(Counter::kSeparator)) {
                sep->setAnchorPoint(eng::Vec2(1.f, 0.f));
                sep->setPosition(x, 0.f);
                sep->setScale(scale_);
                addChild(sep, 0, Counter::kGroupTag);
                x -= sep->getContentSize().width * scale_;
                width_ += sep->getContentSize().width * 0.5f;
            }
        }
        end = begin;
    }
    drawnWidth_ = -left;
    setContentSize(eng::Size(width_, height_));
}

void MyColonNumberLayer::setScore(long points) {
    hGamehandler* state = hGamehandler::sharedInstand();
    // Zero points add nothing and float no figure, but the total is still read back from the
    // shared state, reported and redrawn.
    if (points != 0) {
        state->survivalPoint += int(points);
        if (eng::LabelAtlas* plus = addPlusTTF(int(points))) {
            plus->setPosition(Counter::kPlusX, Counter::kPlusY);
            addChild(plus, 0, Counter::kPlusTag);
            plus->runAction(eng::Sequence::create(
                eng::Spawn::create(
                    eng::MoveBy::create(Counter::kPlusTime, eng::Vec2(0.f, Counter::kPlusRise)),
                    eng::FadeOut::create(Counter::kPlusTime)),
                eng::CallFunc::create([this] { removePlusImg(); })));
        }
    }
    value_ = state->survivalPoint;
    state->setAchevementRecode(_achievementType::SurvivalScore, value_);
    updateAtlasValues();
}

void MyColonNumberLayer::removePlusImg() {
    while (eng::Node* plus = getChildByTag(Counter::kPlusTag)) removeChild(plus, true);
}

void MyColonNumberLayer::resetScore() {
    hGamehandler::sharedInstand()->survivalPoint = 0;
    value_ = 0;
    updateAtlasValues();
}

eng::LabelAtlas* addPlusTTF(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    eng::LabelAtlas* label =
        eng::LabelAtlas::create(text, Counter::kBlueDigits, Counter::kBlueWidth, Counter::kBlueHeight, '0');
    if (!label) return nullptr;
    // The sign is a child of the digits, so it travels with them; without its picture the bare
    // digits are returned.
    if (eng::Sprite* sign = eng::Sprite::create(Counter::kBluePlus)) {
        sign->setPosition(Counter::kPlusSignX, label->getContentSize().height * 0.5f);
        label->addChild(sign);
    }
    return label;
}
