/*
 * Provides window-sized container nodes and a layer that fills its rectangle with one colour.
 * Scene and Layer share the same set-up of size and anchor, and LayerColor builds on Layer. The
 * colour is stored as the node's own colour and opacity, so draw picks up the displayed values at
 * each frame.
 */
#include "engine/core/Scene.h"

#include "Create.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"

namespace eng {

namespace {

// Full-window containers: the position names the bottom-left corner, scaling and rotation act
// about the centre.
void makeFullWindow(Node* n) {
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace

Scene* Scene::create() {
    auto* s = new Scene();
    return finishCreate(s, s->init());
}

bool Scene::init() {
    if (!Node::init()) return false;
    makeFullWindow(this);
    // Replaces the window size just set by makeFullWindow, so a scene covers the visible area
    // while a layer keeps the window size.
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Layer* Layer::create() {
    auto* l = new Layer();
    return finishCreate(l, l->init());
}

bool Layer::init() {
    if (!Node::init()) return false;
    makeFullWindow(this);
    return true;
}

LayerColor* LayerColor::create(Color4B color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    auto* l = new LayerColor();
    return finishCreate(l, l->initWithColor(color, width, height));
}

bool LayerColor::init() {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    // The explicit Layer:: matters: a plain init() would call LayerColor::init, which comes back
    // here without end.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Must follow Layer::init, which sets the window size.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    const Size s = getContentSize();
    const uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0 || s.width <= 0.f || s.height <= 0.f) return;
    // Corners run counter-clockwise from the bottom left.
    const Vec2 corners[4] = {nodeToWorld.apply({0.f, 0.f}), nodeToWorld.apply({s.width, 0.f}),
                             nodeToWorld.apply({s.width, s.height}), nodeToWorld.apply({0.f, s.height})};
    ctx.drawQuad(nullptr, corners, Rect(0, 0, 1, 1), Color4B(getDisplayedColor(), alpha));
}

}  // namespace eng
