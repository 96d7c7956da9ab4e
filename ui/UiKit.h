#pragma once
// The few builders every screen uses: picture buttons with the pressed look, the menus that hold
// them, the full-window backdrops that make a popup modal, and the small path helpers. Buttons are
// told apart by the id stored as their user value; every screen has one handler for all of them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace ui {

/// The id of a button without action (the backdrops): no handler ever acts on it.
inline constexpr int kNoId = -1;
/// A popup darkens what lies under it with two backdrops of this black.
inline constexpr uint8_t kBackdropAlpha = 120;
inline constexpr eng::Color4B kBackdropColour{0, 0, 0, kBackdropAlpha};

/// The window (design) size.
eng::Size winSize();

/// A button of two sprites of `picture`; the second, the pressed look, is tinted `pressedTint`
/// (grey by default). `id` is stored as the item's user value; the item is anchored at its centre
/// with its images in its bottom-left corner. nullptr when the picture cannot be loaded.
eng::MenuItemSprite* pictureButton(const std::string& picture, int id, eng::MenuItem::Callback cb,
                                   eng::Color3B pressedTint = eng::Color3B::kGray);
/// The same without a tint: the pressed look is the same picture.
eng::MenuItemSprite* plainButton(const std::string& picture, int id, eng::MenuItem::Callback cb);
/// A menu at `position` holding `items` (the null ones left out; none: an empty menu).
eng::Menu* menuAt(eng::Vec2 position, const std::vector<eng::MenuItem*>& items);

/// A window-centred menu holding one button without action (id kNoId) whose picture is a colour
/// layer of `size`: it darkens what is below and takes (and swallows) every tap on it.
eng::Menu* backdrop(eng::Color4B colour = kBackdropColour, eng::Size size = winSize());
/// The two backdrops of a popup, window-centred and of `size` (the window's by default), added to
/// `parent` at depth `z`.
void addBackdrops(eng::Node* parent, int z = 0, eng::Size size = winSize());

/// Where text may go on a nine-slice panel of `size` whose stretchable centre starts at `border`
/// (its rim): the panel less that rim on every side, in the panel's own coordinates.
eng::Rect panelInner(eng::Size size, eng::Vec2 border);
/// A text fitted to a box of `box`: wrapped to the box's width in even lines, drawn smaller until
/// it fits (never cut), centred in the box both ways, in `colour`. Anchored at its centre, as every label is.
eng::Label* fittedText(const std::string& text, float fontSize, eng::Size box, eng::Color4B colour,
                       const std::string& font = "Helvetica");

/// Places a label so that the middle of its drawn glyphs (not of its line box, which a Thai or
/// Devanagari font makes taller above the letters) lies on `centre`: a caption centred on its
/// button in every script.
void centreByInk(eng::Label* label, eng::Vec2 centre);

/// The id stored with a tapped item (the sender of a button callback); kNoId for anything else.
int idOf(eng::Ref* sender);
/// printf-style path with one integer ("game/game_unit_pon%d.png").
std::string pathf(const char* format, int n);
/// pathf(format, i) for i = first .. first + count - 1: the frames of an animation.
std::vector<std::string> numberedPaths(const char* format, int count, int first = 0);
/// "<stem>_<n>.png" for the language: Korean (1) and Japanese (2) have pictures of their own,
/// every other language uses 0.
std::string languagePicture(const char* stem, int languageIndex);

}  // namespace ui
