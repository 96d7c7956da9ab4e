/*
 * Helpers that build picture buttons, menus around a single item and full-screen shades, and that
 * store an integer id in each item as its user value. idOf reads that id back from the sender, so
 * one callback can serve many buttons.
 */
#include "menu/MenuButtons.h"

#include <cstdio>

eng::MenuItemSprite* MenuButtons::picture(const std::string& path, int id, eng::MenuItem::Callback cb,
                                          eng::Color3B pressedTint) {
    eng::Sprite* normal = eng::Sprite::create(path);
    eng::Sprite* pressed = eng::Sprite::create(path);
    // Either sprite failing to load gives null, so callers must check before adding the item to a
    // menu.
    if (!normal || !pressed) return nullptr;
    pressed->setColor(pressedTint);
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(normal, pressed, std::move(cb));
    if (item) item->setUserValue(id);
    return item;
}

eng::MenuItemSprite* MenuButtons::plain(const std::string& path, int id, eng::MenuItem::Callback cb) {
    // White as a tint leaves the colours unchanged, so pressing shows no difference.
    return picture(path, id, std::move(cb), eng::Color3B::WHITE);
}

eng::Menu* MenuButtons::single(eng::MenuItem* item, eng::Vec2 position) {
    // A null item gives an empty menu, so the result can be added as it is.
    eng::Menu* menu = item ? eng::Menu::create(item) : eng::Menu::create();
    if (item) item->setPosition(0.f, 0.f);
    menu->setPosition(position);
    return menu;
}

eng::Menu* MenuButtons::backdrop(eng::Size size, eng::Color4B color) {
    eng::LayerColor* shade = eng::LayerColor::create(color, size.width, size.height);
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(shade, nullptr);
    item->setUserValue(kNoId);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    return single(item, eng::Vec2(win.width * 0.5f, win.height * 0.5f));
}

int MenuButtons::idOf(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getUserValue() : -1;
}

std::string MenuButtons::languagePicture(const char* stem, int languageIndex) {
    // Indexes other than 1 and 2 fall back to picture 0: 2 gives "stem_2.png", 7 gives
    // "stem_0.png".
    const int n = (languageIndex == 1 || languageIndex == 2) ? languageIndex : 0;
    char path[256];
    std::snprintf(path, sizeof path, "%s_%d.png", stem, n);
    return path;
}
