/*
 * Turns touches into callbacks of the items in a menu. While it is in a running scene, Menu
 * listens for single touches, finds the item under the finger, shows it as selected and activates
 * it if the finger lifts on it. One touch is followed at a time: tracking_ says that there is one,
 * and selectedItem_ holds the item now pressed, or null when the finger is off the items.
 * MenuItemSprite adds up to three pictures as children and picks the visible one from the enabled
 * and selected flags, and MenuItemImage loads those pictures from files.
 */
#include "engine/core/Menu.h"

#include "Create.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/Sprite.h"

namespace eng {

// ---- MenuItem -----------------------------------------------------------------------------------

MenuItem::~MenuItem() = default;

MenuItem* MenuItem::create(Callback cb) {
    auto* item = new MenuItem();
    return finishCreate(item, item->initWithCallback(std::move(cb)));
}

bool MenuItem::initWithCallback(Callback cb) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = std::move(cb);
    return true;
}

// The item is held for the length of the call, so the callback may remove it from its menu.
void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);
    // A copy: the callback may replace the item's callback, or destroy the menu holding it.
    Callback cb = callback_;
    cb(this);
}

void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}
void MenuItem::setEnabled(bool on) {
    enabled_ = on;
}

// This box is in the parent's space; touches are tested against the item's own unrotated rectangle
// instead, in Menu::itemForTouch.
Rect MenuItem::rect() const {
    return getBoundingBox();
}

// ---- MenuItemSprite -----------------------------------------------------------------------------

MenuItemSprite::~MenuItemSprite() = default;

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback cb) {
    return create(normal, selected, nullptr, std::move(cb));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback cb) {
    auto* item = new MenuItemSprite();
    return finishCreate(
        item,
        item->initWithImages({.normal = normal, .selected = selected, .disabled = disabled}, std::move(cb)));
}

// Only the normal picture is required. One node given for two roles is taken for the first alone:
// by the second it already has a parent, so swapImage refuses it and the normal picture stands in.
bool MenuItemSprite::initWithImages(const Images& images, Callback cb) {
    if (!images.normal) return false;
    if (!initWithCallback(std::move(cb))) return false;
    setNormalImage(images.normal);
    setSelectedImage(images.selected);
    setDisabledImage(images.disabled);
    return true;
}

namespace {

// Swaps one of the item's pictures: the old one leaves the item, the new one hangs from its
// bottom-left corner at the position it was given (a fresh picture's (0, 0): the corner itself),
// so a pressed look that its maker moved, to grow about the centre for one, stays where it was put.
void swapImage(Node* item, Node*& slot, Node* image) {
    if (slot == image) return;
    if (image && image->getParent()) return;  // already shown elsewhere
    // The slot is a plain pointer, and the item's child list is what holds the picture. The old
    // one may be freed here, so the slot is overwritten at once.
    if (slot) item->removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0.f, 0.f));
        item->addChild(image);
    }
}

}  // namespace

void MenuItemSprite::setNormalImage(Node* image) {
    swapImage(this, normal_, image);
    // The item takes the size of its normal picture, which is also the area that reacts to
    // touches. Without a normal picture the last size stays.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    swapImage(this, selected_, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    swapImage(this, disabled_, image);
    updateImagesVisibility();
}

// The flag changes first, because updateImagesVisibility reads it; unselected and setEnabled keep
// the same order.
void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Exactly one picture shows; the normal one stands in for a missing selected or disabled one.
    Node* shown = normal_;
    // Disabled goes before selected: a disabled item without a disabled picture shows the normal
    // one even while its selected flag is set.
    if (!isEnabled()) {
        if (disabled_) shown = disabled_;
    } else if (isSelected() && selected_) {
        shown = selected_;
    }
    for (Node* n : {normal_, selected_, disabled_})
        if (n) n->setVisible(n == shown);
}

// ---- MenuItemImage ------------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Callback cb) {
    return create(normal, selected, std::string(), std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback cb) {
    auto* item = new MenuItemImage();
    return finishCreate(item, item->initWithFiles(normal, selected, disabled, std::move(cb)));
}

bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected,
                                  const std::string& disabled, Callback cb) {
    Images images{.normal = Sprite::create(normal)};
    if (!images.normal) return false;
    // A selected or disabled picture that cannot be loaded is treated as none.
    if (!selected.empty()) images.selected = Sprite::create(selected);
    if (!disabled.empty()) images.disabled = Sprite::create(disabled);
    return initWithImages(images, std::move(cb));
}

// ---- Menu ---------------------------------------------------------------------------------------

Menu::~Menu() = default;

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    return finishCreate(menu, menu->initWithArray(items));
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Node::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    // With the anchor ignored, the position places the menu's bottom-left corner, so the menu's
    // origin lies at half the window size: at 800 x 600 that is (400, 300). An item at (0, 0) thus
    // appears in the middle of the window if the menu's parent sits at the window's corner.
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    for (MenuItem* item : items)
        if (item) addChild(item);
    return true;
}

void Menu::onEnter() {
    Node::onEnter();
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // The closures hold a bare `this`, so the listener must not outlive the menu's stay in the
    // scene; onExit stops it.
    touches->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touches->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touches->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touches->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    listener_.listenWithSceneGraphPriority(touches, this);
}

void Menu::onExit() {
    // A touch cut short by leaving the scene activates nothing, and the item is released from its
    // pressed look, so that it does not come back pressed.
    if (tracking_) {
        tracking_ = false;
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
    }
    listener_.stop();
    Node::onExit();
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const auto& children = getChildren();
    // Top-most first: the last drawn item wins where items overlap.
    for (size_t i = children.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(children[i]);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space takes in the rotation and scale of the item and all its
        // ancestors.
        const Vec2 local = item->convertToNodeSpace(touch->getLocation());
        const Size s = item->getContentSize();
        if (Rect(0.f, 0.f, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    // A second finger is turned away while the first is tracked, so selectedItem_ belongs to one
    // touch.
    if (!enabled_ || !isVisible() || tracking_) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_.reset(item);
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    // Null counts as a place too: sliding off the items unselects but keeps tracking, so sliding
    // back on, or onto another item, selects again.
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset(item);
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    if (!tracking_) return;
    // The callback may remove this menu or replace the scene: nothing of `this` is used after it.
    RefPtr<Menu> keep(this);
    // The state is cleared before the callback runs: if that removes the menu, onExit finds no
    // touch left to undo.
    tracking_ = false;
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_ = nullptr;
    if (!item) return;
    item->unselected();
    // The item may have been removed, disabled or moved during the touch, so both its parent and
    // the hit are checked again. It is unselected by now, whether or not it activates.
    if (item->getParent() == this && itemForTouch(touch) == item.get()) item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    if (!tracking_) return;
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

// Stacks the children downwards in drawing order, centred on the menu's origin. The positions are
// centres, which suits items with the default anchor of (0.5, 0.5).
void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at -padding cancels the one gap too many that the loop adds. Two items 40 high with
    // padding 10 give 90, so y starts at 45 and the centres land at 25 and -25.
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height * 0.5f;
    for (Node* c : getChildren()) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0.f, y - h * 0.5f);
        y -= h + padding;
    }
}

// The same from left to right: widths 100 and 60 with padding 20 give 180, so x starts at -90 and
// the centres land at -40 and 60.
void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width * 0.5f;
    for (Node* c : getChildren()) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w * 0.5f, 0.f);
        x += w + padding;
    }
}

}  // namespace eng
