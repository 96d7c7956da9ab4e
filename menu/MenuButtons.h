#pragma once
// Small builders shared by the front-end screens: picture buttons with the usual pressed look,
// the full-window backdrops that make a popup modal, and one-item menu containers.
#include <string>

#include "engine/Engine.h"

class MenuButtons {
public:
    /// The id of a button without action (the backdrops).
    static constexpr int kNoId = -1;

    /// A button of two sprites of `picture`; the second (the pressed look) is tinted `pressedTint`
    /// (grey by default). `id` is stored as the item's user value. nullptr when the picture cannot
    /// be loaded.
    static eng::MenuItemSprite* picture(const std::string& picture, int id, eng::MenuItem::Callback cb,
                                        eng::Color3B pressedTint = eng::Color3B::GRAY);
    /// The same without a tint: the pressed look is the same picture.
    static eng::MenuItemSprite* plain(const std::string& picture, int id, eng::MenuItem::Callback cb);
    /// A menu container holding `item` at `position` (nothing when `item` is nullptr: an empty menu).
    static eng::Menu* single(eng::MenuItem* item, eng::Vec2 position);
    /// A window-centred menu holding one button without action whose picture is a colour layer of
    /// `size` and whose id is kNoId; it takes (and swallows) every tap on it.
    static eng::Menu* backdrop(eng::Size size, eng::Color4B color);
    /// The id stored with a tapped item (sender of a menu callback); -1 for anything else.
    static int idOf(eng::Ref* sender);
    /// "%s_%d.png" of `stem` and the language's picture number: 1 and 2 have their own pictures,
    /// every other language uses 0.
    static std::string languagePicture(const char* stem, int languageIndex);
};
