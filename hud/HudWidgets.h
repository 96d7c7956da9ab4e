#pragma once
// Small builders shared by the HUD and the popups of a match.
#include <string>

#include "engine/Engine.h"

namespace hudw {

/// The button id of the backdrops: no handler ever acts on it.
inline constexpr int kBackdropId = -1;

/// The window (design) size.
eng::Size winSize();
/// A picture button: normal image the picture, pressed image the same picture tinted grey. Both
/// images sit at the item's bottom-left corner; the item is anchored at its centre. nullptr when
/// the picture cannot be loaded.
eng::MenuItemSprite* greyButton(const std::string& picture, int id, eng::MenuItem::Callback cb);
/// Two full-window black layers of alpha 120, each the picture of a button without an action in
/// its own menu on the window's centre: they darken what is below and swallow every tap on it.
void addBackdrops(eng::Node* parent, int z = 0);
/// A menu at `position` holding `items`.
eng::Menu* menuAt(eng::Vec2 position, const std::vector<eng::MenuItem*>& items);
/// printf-style path with one integer.
std::string pathf(const char* format, int n);

}  // namespace hudw
