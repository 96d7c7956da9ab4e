#pragma once
// Menus of picture buttons. A menu registers a swallowing one-by-one touch listener with scene
// graph priority when it enters; a touch that begins on one of its enabled, visible items (hit
// test: the item's rectangle (0,0,content size) in its own space) is taken and swallowed; the item
// shows its selected image while the finger stays on it and activates when the touch ends on it.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/ListenerHandle.h"
#include "engine/core/Node.h"

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    [[nodiscard]] static MenuItem* create(Callback cb = nullptr);
    virtual bool initWithCallback(Callback cb);

    /// Runs the callback (when enabled). The callback may remove the item, its menu, or replace
    /// the scene: the item is kept alive for the duration of the call.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    /// The rectangle in the parent's (the menu's) space that takes touches.
    Rect rect() const;

protected:
    MenuItem() = default;
    ~MenuItem() override;

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

/// An item drawn with one of three images (any nodes, usually sprites): normal, selected and
/// disabled. The images become children of the item, anchored at their bottom-left corner and
/// kept at the position they were given (a fresh picture's (0, 0) is the item's corner); its
/// content size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    [[nodiscard]] static MenuItemSprite* create(Node* normal, Node* selected, Callback cb = nullptr);
    [[nodiscard]] static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                                Callback cb = nullptr);
    /// The three images, by name; only the normal one is needed.
    struct Images {
        Node* normal = nullptr;
        Node* selected = nullptr;
        Node* disabled = nullptr;
    };
    virtual bool initWithImages(const Images& images, Callback cb);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

protected:
    MenuItemSprite() = default;
    ~MenuItemSprite() override;

private:
    void updateImagesVisibility();
    Node* normal_ = nullptr;
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
};

/// Sprites made from picture paths; nullptr when the normal picture cannot be loaded. An empty
/// selected or disabled path means none.
class MenuItemImage : public MenuItemSprite {
public:
    [[nodiscard]] static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                               Callback cb = nullptr);
    [[nodiscard]] static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                               const std::string& disabled, Callback cb = nullptr);
    virtual bool initWithFiles(const std::string& normal, const std::string& selected,
                               const std::string& disabled, Callback cb);

protected:
    MenuItemImage() = default;
};

/// Holds items. Positioned like a layer (its position is its bottom-left corner, default the
/// window centre, content size the window), so items placed at (0,0) sit at the menu's position.
class Menu : public Node {
public:
    [[nodiscard]] static Menu* create();
    [[nodiscard]] static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... Items>
    [[nodiscard]] static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    /// Lays the items out side by side, centred on (0,0), `padding` apart.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.f); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5.f); }
    void alignItemsVerticallyWithPadding(float padding);
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    void onEnter() override;
    void onExit() override;

protected:
    Menu() = default;
    ~Menu() override;

private:
    MenuItem* itemForTouch(Touch* touch) const;
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

    ListenerHandle listener_;        // from onEnter to onExit
    RefPtr<MenuItem> selectedItem_;  // kept alive while a finger is on it
    bool enabled_ = true;
    bool tracking_ = false;
};

}  // namespace eng
