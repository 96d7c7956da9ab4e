/*
 * Builds buttons, backdrops and menus from engine nodes for callers to add to their own scenes. A
 * picture that fails to load yields a null button, which menuAt drops, so a missing image costs
 * one button, not the menu.
 */
#include "hud/HudWidgets.h"

#include <cstdio>

#include "hud/HudConstants.h"

namespace hudw {

eng::Size winSize() {
    return eng::Director::getInstance()->getWinSize();
}

eng::MenuItemSprite* greyButton(const std::string& picture, int id, eng::MenuItem::Callback cb) {
    eng::Sprite* normal = eng::Sprite::create(picture);
    eng::Sprite* pressed = eng::Sprite::create(picture);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(eng::Color3B::GRAY);
    for (eng::Sprite* s : {normal, pressed}) {
        s->setAnchorPoint(eng::Vec2(0.f, 0.f));
        s->setPosition(0.f, 0.f);
    }
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(normal, pressed, std::move(cb));
    if (!item) return nullptr;
    item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    item->setUserValue(id);
    return item;
}

void addBackdrops(eng::Node* parent, int z) {
    eng::Size win = winSize();
    for (int i = 0; i < 2; ++i) {
        // Two layers of alpha 120 stack: each passes 135/255 of the light, so about 28% remains.
        eng::LayerColor* normal = eng::LayerColor::create(eng::Color4B(0, 0, 0, Popup::kBackdropAlpha));
        eng::LayerColor* pressed = eng::LayerColor::create(eng::Color4B(0, 0, 0, Popup::kBackdropAlpha));
        // Failing in the second pass leaves the first backdrop in place.
        if (!normal || !pressed) return;
        normal->setPosition(0.f, 0.f);
        pressed->setPosition(0.f, 0.f);
        eng::MenuItemSprite* item = eng::MenuItemSprite::create(normal, pressed, nullptr);
        if (!item) return;
        item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        item->setUserValue(kBackdropId);
        parent->addChild(menuAt(eng::Vec2(win.width * 0.5f, win.height * 0.5f), {item}), z);
    }
}

eng::Menu* menuAt(eng::Vec2 position, const std::vector<eng::MenuItem*>& items) {
    std::vector<eng::MenuItem*> present;
    for (eng::MenuItem* i : items)
        if (i) present.push_back(i);
    eng::Menu* menu = eng::Menu::createWithArray(present);
    // Items all land on the menu's origin, so a caller passing several must spread them
    // afterwards.
    for (eng::MenuItem* i : present) i->setPosition(0.f, 0.f);
    menu->setPosition(position);
    return menu;
}

// `format` needs exactly one int conversion: "more/button%d.png" with 2 gives "more/button2.png".
// Results beyond 255 characters are cut off.
std::string pathf(const char* format, int n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

}  // namespace hudw
