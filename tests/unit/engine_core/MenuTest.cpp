// Menus: hit-testing, swallowing, the popup backdrop that blocks taps under it, callbacks that
// remove their own menu or replace the scene, pictures per state and layout.
#include "CoreFixtures.h"

using namespace eng;
using fixture::button;
using fixture::joined;
using P = EventDispatcher::TouchPhase;

namespace {

// Sends touches at window coordinates and checks, mostly through names logged by button callbacks,
// how menus pick, press and activate their items. A touch reaches a menu, which looks for an item
// under the finger; if it finds one it takes the touch, shows the item as pressed, and runs the
// callback when the finger lifts while still on it. Menus here are placed at the window centre,
// (240, 400), and items are positioned relative to that point. The remaining tests check layout,
// failed creation and where an item's pictures sit.
class MenuTest : public fixture::CoreTest {};

}  // namespace

TEST_F(MenuTest, AMenuSitsAtTheWindowCentreAndItsItemsTakeTouchesInsideTheirRectangle) {
    MenuItemSprite* item = button("ok", log);  // 100 x 50, centred on the menu's position
    Menu* menu = Menu::create(item);
    scene->addChild(menu);
    EXPECT_EQ(item->getWorldAnchorPosition(), Vec2(240, 400));
    // The rectangle is in the menu's coordinates, so the centred item spans -50 to 50 across and
    // -25 to 25 up.
    EXPECT_EQ(item->rect(), Rect(-50, -25, 100, 50));

    struct Case {
        const char* name;
        Vec2 at;
        bool hit;
    };
    // In window coordinates the item covers 240 ± 50 by 400 ± 25, that is 190 to 290 and 375 to
    // 425. Points on the edges count as hits; 189 and 426 lie one unit outside.
    const Case cases[] = {
        {"centre", {240, 400}, true},         {"bottom-left edge", {190, 375}, true},
        {"top-right edge", {290, 425}, true}, {"left of it", {189, 400}, false},
        {"above it", {240, 426}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        tap(c.at.x, c.at.y);
        EXPECT_EQ(joined(log), c.hit ? "ok" : "");
    }
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndDisabledMenusIgnoreTouches) {
    struct Case {
        const char* name;
        std::function<void(Menu*, MenuItem*)> change;
    };
    const Case cases[] = {
        {"item disabled", [](Menu*, MenuItem* i) { i->setEnabled(false); }},
        {"item hidden", [](Menu*, MenuItem* i) { i->setVisible(false); }},
        {"menu disabled", [](Menu* m, MenuItem*) { m->setEnabled(false); }},
        {"menu hidden", [](Menu* m, MenuItem*) { m->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The changes are not undone, so each case builds a new item and menu.
        scene->removeAllChildren();
        // The scene itself stays from case to case, so the "under" listener tied to it has to be
        // removed here or it would log twice.
        dispatcher()->removeAllEventListeners();
        MenuItemSprite* item = button("ok", log);
        Menu* menu = Menu::create(item);
        scene->addChild(menu);
        // The scene lies below its own children, so this listener hears the tap only if the menu
        // lets it through.
        fixture::touchLogger(scene, "under", log);
        c.change(menu, item);
        tap(240, 400);
        EXPECT_EQ(joined(log), "under") << "the touch is neither taken nor swallowed";
    }
}

TEST_F(MenuTest, APopupBackdropBlocksTapsUnderItWhileThePopupsButtonsWork) {
    scene->addChild(Menu::create(button("under", log)));  // at the window centre

    Layer* popup = Layer::create();
    scene->addChild(popup, 10);
    popup->addChild(LayerColor::create(Color4B(0, 0, 0, 120)));
    // The backdrop: one window-sized button that does nothing.
    MenuItemSprite* backdrop = MenuItemSprite::create(fixture::picture(480, 800), nullptr, nullptr);
    popup->addChild(Menu::create(backdrop), 0);
    MenuItemSprite* close = button("close", log);
    // Relative to the menu at (240, 400), this puts the button at (240, 600), where the second tap
    // lands.
    close->setPosition(0, 200);
    // With z 1 this menu is asked before the backdrop's menu at z 0, which would otherwise swallow
    // the tap.
    popup->addChild(Menu::create(close), 1);

    tap(240, 400);
    EXPECT_EQ(joined(log), "");
    tap(240, 600);
    EXPECT_EQ(joined(log), "close");

    log.clear();
    // The popup takes its menus' listeners with it, so the same tap now reaches the button
    // underneath.
    scene->removeChild(popup);
    tap(240, 400);
    EXPECT_EQ(joined(log), "under");
}

TEST_F(MenuTest, ACallbackMayRemoveItsOwnMenuOrReplaceTheScene) {
    Layer* popup = Layer::create();
    scene->addChild(popup, 10, 42);
    Menu* menu = nullptr;
    // The closure captures item by reference because create has not returned yet at this point;
    // the value is read only when the tap comes.
    MenuItemSprite* item = MenuItemSprite::create(fixture::picture(100, 50), nullptr, [&](Ref* sender) {
        log.push_back(sender == item ? "self" : "other");
        director()->replaceScene(Scene::create());
        scene->removeChildByTag(42);  // the popup, its menu and this very item
        // Logged after the item that owns this closure has left the tree, so the item and its
        // callback must stay alive until the call returns.
        log.push_back("after");
    });
    menu = Menu::create(item);
    popup->addChild(menu);
    frames(1);  // only the tree owns them now
    tap(240, 400);
    EXPECT_EQ(joined(log), "self after");
    EXPECT_EQ(scene->getChildByTag(42), nullptr);
    frames(1);
    // Checked only after a frame has run, since the callback merely asks for the replacement and
    // goes on using the old scene.
    EXPECT_NE(runningScene(), scene);
}

TEST_F(MenuTest, AFingerThatSlidesOffDoesNotActivateAndThePressedPictureShowsMeanwhile) {
    Node* normal = fixture::picture(100, 50);
    Node* pressed = fixture::picture(100, 50);
    Node* disabled = fixture::picture(100, 50);
    MenuItemSprite* item =
        MenuItemSprite::create(normal, pressed, disabled, [&](Ref*) { log.push_back("ok"); });
    Menu* menu = Menu::create(item);
    scene->addChild(menu);
    EXPECT_EQ(item->getContentSize(), Size(100, 50));
    // Adds one letter per visible picture, so a result of "n" also proves that the other two are
    // hidden; two at once would give "np".
    auto shown = [&] {
        return std::string(normal->isVisible() ? "n" : "") + (pressed->isVisible() ? "p" : "") +
               (disabled->isVisible() ? "d" : "");
    };
    EXPECT_EQ(shown(), "n");
    touch(P::BEGAN, 240, 400);
    EXPECT_EQ(shown(), "p");
    EXPECT_EQ(menu->getSelectedItem(), item);
    // Sliding off brings the normal picture back at once, before the finger lifts.
    touch(P::MOVED, 10, 10);
    EXPECT_EQ(shown(), "n");
    touch(P::ENDED, 10, 10);
    EXPECT_EQ(joined(log), "");
    touch(P::BEGAN, 240, 400);
    // The point (250, 410) is still inside 190 to 290 by 375 to 425, so moving within the item
    // keeps it pressed.
    touch(P::MOVED, 250, 410);
    touch(P::ENDED, 250, 410);
    EXPECT_EQ(joined(log), "ok");
    item->setEnabled(false);
    EXPECT_EQ(shown(), "d");
}

TEST_F(MenuTest, TheTopMostOfOverlappingItemsWins) {
    MenuItemSprite* lower = button("lower", log);
    MenuItemSprite* upper = button("upper", log);
    // Both items share the same place and z, so the one added later lies on top and gets the tap.
    Menu* menu = Menu::create(lower, upper);
    scene->addChild(menu);
    tap(240, 400);
    EXPECT_EQ(joined(log), "upper");
}

TEST_F(MenuTest, ItemsLineUpCentredOnTheMenu) {
    MenuItemSprite* a = button("a", log, 10, 10);
    MenuItemSprite* b = button("b", log, 20, 20);
    MenuItemSprite* c = button("c", log, 30, 30);
    Menu* menu = Menu::create(a, b, c);
    // Heights 10 + 20 + 30 and two gaps of 5 make 70, so the column runs from 35 down to -35. Item
    // a is centred at 35 - 5 = 30, b at 25 - 5 - 10 = 10, and c at 0 - 5 - 15 = -20.
    menu->alignItemsVerticallyWithPadding(5);
    EXPECT_EQ(a->getPosition(), Vec2(0, 30));
    EXPECT_EQ(b->getPosition(), Vec2(0, 10));
    EXPECT_EQ(c->getPosition(), Vec2(0, -20));
    // The same sum across, now from left to right: starting at -35, the centres fall at -30, -10
    // and 20. The other coordinate goes back to 0.
    menu->alignItemsHorizontallyWithPadding(5);
    EXPECT_EQ(a->getPosition(), Vec2(-30, 0));
    EXPECT_EQ(b->getPosition(), Vec2(-10, 0));
    EXPECT_EQ(c->getPosition(), Vec2(20, 0));
}

TEST_F(MenuTest, AnItemWhosePictureCannotBeLoadedIsNotCreated) {
    // A failed load yields null, not an item without a picture, so callers have to check before
    // adding the result to a menu.
    EXPECT_EQ(MenuItemImage::create("no/such/picture.png", ""), nullptr);
    EXPECT_EQ(MenuItemSprite::create(nullptr, nullptr), nullptr);
}

// An item's pictures hang from its bottom-left corner at the position they were given: a pressed
// look scaled up and moved back by half its growth stays centred on the normal one, whether it
// came with the item or was swapped in later; a fresh picture sits in the corner itself.
TEST_F(MenuTest, PicturesKeepThePositionTheyWereGiven) {
    // Converts the middle of the node's own content to window coordinates, which brings in its
    // scale and position, so scaled and plain pictures can be compared directly.
    auto centreOf = [](const Node* n) {
        const Size s = n->getContentSize();
        return n->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f));
    };
    auto grown = [] {
        Node* p = fixture::picture(100, 50);
        p->setScale(1.1f);
        // Scaled from its corner, the picture is 110 x 55. Moved back, it spans -5 to 105 and -2.5
        // to 52.5, so its middle is (50, 25), the same as the normal picture's.
        p->setPosition(-5.f, -2.5f);  // half of the 10 x 5 it grows by
        return p;
    };
    Node* normal = fixture::picture(100, 50);
    Node* pressed = grown();
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
    Menu* menu = Menu::create(item);
    scene->addChild(menu);
    EXPECT_EQ(normal->getPosition(), Vec2(0, 0));
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(pressed->getPosition(), Vec2(-5.f, -2.5f));
    EXPECT_EQ(centreOf(pressed), centreOf(normal));
    EXPECT_EQ(centreOf(normal), Vec2(240, 400));

    Node* swapped = grown();
    item->setSelectedImage(swapped);
    EXPECT_EQ(swapped->getPosition(), Vec2(-5.f, -2.5f));
    EXPECT_EQ(centreOf(swapped), Vec2(240, 400));
    Node* fresh = fixture::picture(100, 50);
    item->setNormalImage(fresh);
    EXPECT_EQ(centreOf(fresh), Vec2(240, 400)) << "a fresh picture fills the item from its corner";
    // The press proves that the swapped pictures really took over their roles: swapped is shown as
    // the pressed look and fresh is hidden as the normal one.
    touch(P::BEGAN, 240, 400);
    EXPECT_TRUE(swapped->isVisible());
    EXPECT_FALSE(fresh->isVisible());
    touch(P::ENDED, 240, 400);
}
