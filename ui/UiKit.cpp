/*
 * Builds the buttons, menus, popup shades and captions of a screen from engine nodes, and formats
 * picture paths. Button builders store an id as the item's user value, and idOf reads it back from
 * the sender in the callback. A picture that fails to load travels on as a null item until menuAt
 * drops it, so callers can nest these calls without checks. Nothing here keeps state between
 * calls.
 */
#include "ui/UiKit.h"

#include <algorithm>
#include <cstdio>

namespace ui {

eng::Size winSize() {
    return eng::Director::getInstance()->getWinSize();
}

eng::MenuItemSprite* pictureButton(const std::string& picture, int id, eng::MenuItem::Callback cb,
                                   eng::Color3B pressedTint) {
    eng::Sprite* normal = eng::Sprite::create(picture);
    eng::Sprite* pressed = eng::Sprite::create(picture);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(pressedTint);
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(normal, pressed, std::move(cb));
    if (item) item->setUserValue(id);
    return item;
}

eng::MenuItemSprite* plainButton(const std::string& picture, int id, eng::MenuItem::Callback cb) {
    return pictureButton(picture, id, std::move(cb), eng::Color3B::kWhite);
}

eng::Menu* menuAt(eng::Vec2 position, const std::vector<eng::MenuItem*>& items) {
    // Nulls are filtered out first because the positioning loop below dereferences each entry.
    std::vector<eng::MenuItem*> present;
    for (eng::MenuItem* i : items)
        if (i) present.push_back(i);
    eng::Menu* menu = eng::Menu::createWithArray(present);
    // Items all land on the menu's own origin, so a caller with several must spread them out after
    // this call.
    for (eng::MenuItem* i : present) i->setPosition(0.f, 0.f);
    menu->setPosition(position);
    return menu;
}

eng::Menu* backdrop(eng::Color4B colour, eng::Size size) {
    eng::LayerColor* shade = eng::LayerColor::create(colour, size.width, size.height);
    eng::MenuItemSprite* item = shade ? eng::MenuItemSprite::create(shade, nullptr) : nullptr;
    if (item) item->setUserValue(kNoId);
    const eng::Size win = winSize();
    return menuAt(eng::Vec2(win.width * 0.5f, win.height * 0.5f), {item});
}

void addBackdrops(eng::Node* parent, int z, eng::Size size) {
    // With ordinary blending each shade at alpha 120 lets 135/255, about 53%, of the picture
    // through; the two together leave about 28%.
    for (int i = 0; i < 2; ++i) parent->addChild(backdrop(kBackdropColour, size), z);
}

eng::Rect panelInner(eng::Size size, eng::Vec2 border) {
    // A rim wider than half the panel gives an empty area, not a negative one: width 100 with
    // border 60 yields 0, not -20.
    return eng::Rect(border.x, border.y, std::max(0.f, size.width - 2 * border.x),
                     std::max(0.f, size.height - 2 * border.y));
}

eng::Label* fittedText(const std::string& text, float fontSize, eng::Size box, eng::Color4B colour,
                       const std::string& font) {
    eng::Label* label = eng::Label::createWithSystemFont(
        text, font, fontSize, box, eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setOverflow(eng::TextOverflow::SHRINK);
    label->setBalanced(true);
    label->setTextColor(colour);
    return label;
}

void centreByInk(eng::Label* label, eng::Vec2 centre) {
    if (!label) return;
    // Set before measuring, so a label with no picture or no ink still ends up centred by its box.
    label->setPosition(centre);
    eng::Texture* picture = eng::FontLibrary::getInstance()->render(label->getString(), label->getStyle());
    if (!picture) return;
    const int w = picture->getPixelsWide(), h = picture->getPixelsHigh();
    const std::vector<uint8_t>& px = picture->getRGBA();
    // The bounds start inverted; bottom stays -1 if no pixel has any alpha.
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (bottom < 0) return;
    // The picture hangs from the label's top left corner, its rows from the top; the label is
    // anchored at the middle of its content.
    const eng::Size size = label->getContentSize();
    // The +1 counts the last pixel's full width: columns 10 to 19 have their middle at 15.
    const float inkMidX = float(left + right + 1) * 0.5f;
    // Rows count downwards but y grows upwards, hence the flip: at height 40, rows 10 to 19 give
    // 25, which is 5 above the middle, so the label moves down by 5.
    const float inkMidY = size.height - float(top + bottom + 1) * 0.5f;
    label->setPosition(centre.x - (inkMidX - size.width * 0.5f), centre.y - (inkMidY - size.height * 0.5f));
}

int idOf(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getUserValue() : kNoId;
}

std::string pathf(const char* format, int n) {
    char buf[256];
    // The format must take exactly one int; results beyond 255 characters are cut.
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

std::vector<std::string> numberedPaths(const char* format, int count, int first) {
    std::vector<std::string> paths;
    // A negative count cast directly to size_t would request a huge reservation.
    paths.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) paths.push_back(pathf(format, first + i));
    return paths;
}

std::string languagePicture(const char* stem, int languageIndex) {
    const int n = (languageIndex == 1 || languageIndex == 2) ? languageIndex : 0;
    char path[256];
    std::snprintf(path, sizeof path, "%s_%d.png", stem, n);
    return path;
}

}  // namespace ui
