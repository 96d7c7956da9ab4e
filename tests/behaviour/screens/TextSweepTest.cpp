// Every screen that carries text, drawn in every language: each text's ink lies inside its box
// (where it has one), inside the panel it stands on, inside the screen, clear of every other text
// and of every button it is not the caption of.
//
// A screen is a row of kScreens: a name and how to open it. A row opens its screen from nothing
// (any scene, any popup may be left from the row before) and runs the frames it needs; the sweep
// then finds the texts itself. A text is a label, a digit strip, a picture that spells a word
// (kWordPictures) or a note the desktop host draws over the game.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ContinueQuestion.h"
#include "DesktopHost.h"
#include "DesktopNotes.h"
#include "HostRecords.h"
#include "HostScreenTexts.h"
#include "HostScreens.h"
#include "app/services/hNetworkMessage.h"
#include "board/TorvanelScene.h"
#include "consent/AgreeLayer.h"
#include "consent/GdprScene.h"
#include "consent/PopupGDPRLayer.h"
#include "hud/GameTipLayer.h"
#include "hud/HudConstants.h"
#include "hud/MatchConstants.h"
#include "hud/MyColonNumberLayer.h"
#include "hud/PauseLayer.h"
#include "hud/ResultLayer.h"
#include "menu/GameExitLayer.h"
#include "menu/GoogleSidebarLayer.h"
#include "menu/MainMenuScene.h"
#include "menu/MenuConstants.h"
#include "menu/NetworkWaitScene.h"
#include "menu/NoticesLayer.h"
#include "menu/OptionLayer.h"
#include "menu/PlayerSelectLayer.h"
#include "menu/ReviewLayer.h"
#include "state/NationWordTable.h"
#include "support/OnlineFixture.h"
#include "ui/UiKit.h"

namespace {

constexpr const char* kLanguages[nationword::kLanguageCount] = {
    "English",    "Korean",     "Japanese",   "Chinese (traditional)",
    "Spanish",    "Russian",    "Portuguese", "German",
    "French",     "Chinese",    "Italian",    "Thai",
    "Indonesian", "Vietnamese", "Hindi",      "Turkish"};

// Pictures that spell a word, or go with a text (the waiting band's turning picture): texts as
// much as a label is.
constexpr const char* kWordPictures[] = {Hud::kStartText,
                                         OnlineHud::kLoading,
                                         Hud::kPanelMe,
                                         Hud::kPanelCom,
                                         "game/result/game_text_new.png",
                                         "game/result/game_text_top.png",
                                         "game/game_text_score.png",
                                         "game/game_text_total.png"};

// How far a text keeps from the edge of a picture it stands on (a button, a small panel): the
// picture's rim is drawn there.
constexpr float kRim = 4.f;
// Rounding of pixel pictures drawn at fractional positions.
constexpr float kSlack = 0.5f;

eng::Rect worldRect(const eng::Node* node, eng::Rect local) {
    const eng::Vec2 a = node->convertToWorldSpace(local.origin);
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(local.getMaxX(), local.getMaxY()));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

eng::Rect worldRect(const eng::Node* node) {
    const eng::Size s = node->getContentSize();
    return worldRect(node, eng::Rect(0, 0, s.width, s.height));
}

eng::Rect inset(const eng::Rect& r, float dx, float dy) {
    return eng::Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
           inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX()) > kSlack &&
           std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY()) > kSlack;
}

bool contains(const eng::Rect& r, eng::Vec2 p) {
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}

std::string show(const eng::Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)-(%.1f, %.1f)", double(r.getMinX()), double(r.getMinY()),
                  double(r.getMaxX()), double(r.getMaxY()));
    return buf;
}

/// The inked part of an RGBA picture (rows top first), in its pixels: x right, y down.
std::optional<eng::Rect> inkOf(eng::Texture* picture, eng::Rect part) {
    if (!picture) return std::nullopt;
    const int w = picture->getPixelsWide();
    const std::vector<uint8_t>& px = picture->getRGBA();
    const int x0 = int(part.getMinX()), y0 = int(part.getMinY());
    const int x1 = std::min(int(part.getMaxX()), w),
              y1 = std::min(int(part.getMaxY()), picture->getPixelsHigh());
    int left = x1, right = -1, top = y1, bottom = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    return eng::Rect(float(left - x0), float(top - y0), float(right + 1 - left), float(bottom + 1 - top));
}

/// One text as the screen shows it, in design coordinates.
struct Text {
    std::string what;
    eng::Rect ink;
    /// The box the text was laid out in, when it has one, and whether the text is cut to it (a
    /// word wider than the box, lines below it) instead of fitting.
    std::optional<eng::Rect> box;
    bool cut = false;
    /// Where text may go on the panel it stands on, when it stands on one.
    std::optional<eng::Rect> panel;
    std::string panelName;
    /// The node that draws it (none for the desktop's note) and the button it is the caption of.
    const eng::Node* node = nullptr;
    const eng::Node* button = nullptr;
    /// How many modal backdrops lie under it: a text is only compared with texts and buttons of
    /// its own level (what a backdrop covers is out of play).
    int level = 0;
};

/// A surface a text may stand on: a nine-slice panel, a colour band, a picture, a button.
struct Surface {
    const eng::Node* node;
    eng::Rect rect;   // where it is drawn
    eng::Rect inner;  // where text may go on it
    std::string name;
    size_t order;  // drawing order
    int level;     // modal backdrops under it
};

/// A text on one line of the report.
std::string oneLine(std::string s) {
    for (size_t at = s.find('\n'); at != std::string::npos; at = s.find('\n', at)) s.replace(at, 1, " | ");
    return s;
}

std::string pictureOf(const eng::Node* n) {
    if (auto* s = dynamic_cast<const eng::Sprite*>(n))
        return s->getTexture() ? s->getTexture()->getPath() : std::string();
    if (auto* s = dynamic_cast<const eng::Scale9Sprite*>(n))
        return s->getTexture() ? s->getTexture()->getPath() : std::string();
    return {};
}

bool isWordPicture(const std::string& path) {
    return std::any_of(std::begin(kWordPictures), std::end(kWordPictures),
                       [&](const char* p) { return path.size() >= std::strlen(p) && path.ends_with(p); });
}

const char* kindOf(const eng::Node* n) {
    if (dynamic_cast<const eng::Label*>(n)) return "label";
    if (dynamic_cast<const MyColonNumberLayer*>(n)) return "counter";
    if (dynamic_cast<const eng::LabelAtlas*>(n)) return "digits";
    return "picture";
}

/// Walks the scene in drawing order, collecting its texts and the surfaces under them.
class SceneTexts {
public:
    explicit SceneTexts(eng::Node* root) {
        if (root) walk(root, true);
    }
    std::vector<Text> texts;
    std::vector<Surface> surfaces;
    /// The buttons on the screen: their rects, a text may not cover one it is not the caption of.
    struct Button {
        const eng::Node* node;
        eng::Rect rect;
        int level;
        size_t order;  // drawing order
        /// A panel that takes taps (the side bar's): texts stand on it, none has to keep off it.
        bool panel;
    };
    std::vector<Button> buttons;
    /// Modal backdrops drawn so far.
    int level = 0;

    /// The smallest surface drawn before `order` that holds the point: the one a text stands on.
    const Surface* under(eng::Vec2 p, size_t order, const eng::Node* self) const {
        const Surface* best = nullptr;
        for (const Surface& s : surfaces) {
            if (s.order >= order || s.level != level || s.node == self || !contains(s.rect, p)) continue;
            if (!best ||
                s.rect.size.width * s.rect.size.height < best->rect.size.width * best->rect.size.height)
                best = &s;
        }
        return best;
    }

private:
    size_t order_ = 0;
    const eng::Node* button_ = nullptr;

    static bool fullScreen(const eng::Rect& r) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        return r.size.width * r.size.height >= 0.8f * win.width * win.height;
    }

    /// A button this large is a panel that takes taps (the side bar's), not one a text must keep off.
    static bool large(const eng::Rect& r) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        return r.size.width * r.size.height >= 0.25f * win.width * win.height;
    }

    void walk(eng::Node* n, bool root) {
        if (!n->isVisible() || (!root && n->getDisplayedOpacity() == 0)) return;
        std::vector<eng::Node*> children(n->getChildren().begin(), n->getChildren().end());
        std::stable_sort(children.begin(), children.end(), [](const eng::Node* a, const eng::Node* b) {
            return a->getLocalZOrder() < b->getLocalZOrder();
        });
        const eng::Node* outerButton = button_;
        if (auto* item = dynamic_cast<eng::MenuItem*>(n)) {
            const eng::Rect r = worldRect(n);
            if (fullScreen(r))
                ++level;  // a backdrop: what lies under it is out of play
            else if (item->getUserValue() != ui::kNoId) {
                buttons.push_back({n, r, level, order_, large(r)});
                button_ = n;
            }
        }
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) walk(children[i], false);
        const bool leaf = self(n);
        if (!leaf)
            for (; i < children.size(); ++i) walk(children[i], false);
        button_ = outerButton;
    }

    /// Takes the node itself; true when what it holds is part of it (a counter's digit groups).
    bool self(eng::Node* n) {
        const size_t order = order_++;
        const std::string picture = pictureOf(n);
        if (auto* label = dynamic_cast<eng::Label*>(n)) {
            if (label->getString().find_first_not_of(" \n") == std::string::npos) return false;
            eng::Texture* drawn =
                eng::FontLibrary::getInstance()->render(label->getString(), label->getStyle());
            const std::optional<eng::Rect> ink =
                inkOf(drawn, eng::Rect(0, 0, float(drawn ? drawn->getPixelsWide() : 0),
                                       float(drawn ? drawn->getPixelsHigh() : 0)));
            if (!ink) return false;
            // The picture hangs from the label's top left corner.
            const float h = label->getContentSize().height;
            Text t;
            t.what = "label \"" + oneLine(label->getString()) + "\"";
            t.ink = worldRect(
                n, eng::Rect(ink->getMinX(), h - ink->getMaxY(), ink->size.width, ink->size.height));
            if (label->getStyle().dimensions.width > 0) t.box = worldRect(n);
            t.cut = !label->getTextLayout().fits;
            add(std::move(t), n, order);
            return false;
        }
        if (dynamic_cast<MyColonNumberLayer*>(n) || dynamic_cast<eng::LabelAtlas*>(n)) {
            eng::Rect r = worldRect(n);
            if (auto* counter = dynamic_cast<MyColonNumberLayer*>(n)) {
                // The groups of digits hang from the counter; their union is its text.
                bool any = false;
                for (eng::Node* c : counter->getChildren()) {
                    const eng::Rect g = worldRect(c);
                    if (!any) r = g;
                    r = eng::Rect(std::min(r.getMinX(), g.getMinX()), std::min(r.getMinY(), g.getMinY()), 0,
                                  0);
                    r.size = eng::Size(std::max(r.getMaxX(), g.getMaxX()) - r.origin.x,
                                       std::max(r.getMaxY(), g.getMaxY()) - r.origin.y);
                    any = true;
                }
            }
            Text t;
            t.what = std::string(kindOf(n));
            if (auto* atlas = dynamic_cast<eng::LabelAtlas*>(n)) t.what += " \"" + atlas->getString() + "\"";
            t.ink = r;
            add(std::move(t), n, order);
            return dynamic_cast<MyColonNumberLayer*>(n) != nullptr;
        }
        if (!picture.empty() && isWordPicture(picture)) {
            auto* sprite = dynamic_cast<eng::Sprite*>(n);
            const std::optional<eng::Rect> ink =
                sprite ? inkOf(sprite->getTexture(), sprite->getTextureRect()) : std::nullopt;
            if (!ink) return false;
            const float h = n->getContentSize().height;
            Text t;
            t.what = "picture " + picture;
            t.ink = worldRect(
                n, eng::Rect(ink->getMinX(), h - ink->getMaxY(), ink->size.width, ink->size.height));
            add(std::move(t), n, order);
            return false;
        }
        // A surface: where a text may go on it.
        const eng::Rect r = worldRect(n);
        if (r.size.width <= 0 || r.size.height <= 0 || fullScreen(r)) return false;
        if (auto* panel = dynamic_cast<eng::Scale9Sprite*>(n)) {
            const eng::Rect caps = panel->getCapInsets();
            const eng::Rect inner =
                worldRect(n, inset(eng::Rect(0, 0, n->getContentSize().width, n->getContentSize().height),
                                   caps.origin.x, caps.origin.y));
            surfaces.push_back({n, r, inner, "panel " + picture, order, level});
        } else if (dynamic_cast<eng::LayerColor*>(n)) {
            surfaces.push_back({n, r, r, "band", order, level});
        } else if (auto* sprite = dynamic_cast<eng::Sprite*>(n); sprite && sprite->getTexture()) {
            surfaces.push_back({n, r, inset(r, kRim, kRim), "picture " + picture, order, level});
        }
        return false;
    }

    void add(Text t, const eng::Node* n, size_t order) {
        t.node = n;
        t.button = button_;
        t.level = level;
        const eng::Vec2 centre(t.ink.getMidX(), t.ink.getMidY());
        if (const Surface* s = under(centre, order, n)) {
            t.panel = s->inner;
            t.panelName = s->name;
        }
        texts.push_back(std::move(t));
    }
};

/// What is wrong with the texts of the running screen, one line a fault.
std::vector<std::string> faults(const SceneTexts& scene) {
    std::vector<std::string> out;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Rect screen(0, 0, win.width, win.height);
    for (size_t i = 0; i < scene.texts.size(); ++i) {
        const Text& t = scene.texts[i];
        if (t.cut) out.push_back(t.what + " is cut by its box");
        if (t.box && !inside(t.ink, *t.box))
            out.push_back(t.what + " " + show(t.ink) + " leaves its box " + show(*t.box));
        if (t.panel && !inside(t.ink, *t.panel))
            out.push_back(t.what + " " + show(t.ink) + " leaves its " + t.panelName + " " + show(*t.panel));
        if (!inside(t.ink, screen)) out.push_back(t.what + " " + show(t.ink) + " leaves the screen");
        for (size_t j = i + 1; j < scene.texts.size(); ++j)
            if (scene.texts[j].level == t.level && overlap(t.ink, scene.texts[j].ink))
                out.push_back(t.what + " " + show(t.ink) + " overlaps " + scene.texts[j].what + " " +
                              show(scene.texts[j].ink));
        // The button a text is the caption of, when the text lies on it: a tap on the text is
        // that button's, whatever buttons lie under it.
        const SceneTexts::Button* own = nullptr;
        for (const SceneTexts::Button& b : scene.buttons)
            if (b.node == t.button && inside(t.ink, b.rect)) own = &b;
        for (const SceneTexts::Button& b : scene.buttons)
            if (b.level == t.level && !b.panel && b.node != t.button && overlap(t.ink, b.rect) &&
                !(own && own->order > b.order))
                out.push_back(t.what + " " + show(t.ink) + " covers a button " + show(b.rect));
    }
    return out;
}

class TextSweep : public support::OnlineFixture {
public:
    using OnlineFixture::advance;
    using OnlineFixture::frames;
    using OnlineFixture::openBoard;
    using OnlineFixture::startMatch;
    using OnlineFixture::startOnline;
    using OnlineFixture::startSurvival;
    using OnlineFixture::state;
    using OnlineFixture::tapButton;
    using OnlineFixture::tapNode;

    void SetUp() override {
        OnlineFixture::SetUp();
        state()->survivalPlayCount = 0;
    }

    /// A fresh scene run in place of whatever ran.
    void run(eng::Scene* scene) {
        TorvanelScene::releaseInstance();
        if (runningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        frames(2);
    }
    void mainMenu() { run(MainMenuScene::scene()); }
    /// `layer` on the running scene, over everything, and the frames of its opening.
    template <class T>
    T* show(T* layer, int z = 1000, int tag = -1) {
        if (layer && runningScene()) runningScene()->addChild(layer, z, tag);
        advance(1.0);
        return layer;
    }
    /// `layer` on the board scene at the notices' place.
    void onBoard(eng::Node* layer, int z) {
        if (layer && board()) board()->addChild(layer, z, BoardTag::NoticePopup);
        advance(1.0);
    }
    eng::Node* star(ReviewLayer* prompt, int n) const {
        int seen = 0;
        for (eng::Node* c : prompt->getPanel()->getChildren())
            if (pictureOf(c).find("disstar") != std::string::npos && ++seen == n) return c;
        return nullptr;
    }
    /// The board of the running match with a result screen of `kind` over it.
    void result(int kind) {
        if (board())
            board()->addChild(ResultLayer::createWithMultiResult(kind), BoardDepth::Result, BoardTag::Result);
        advance(2.0);
    }

    /// The desktop's note, drawn over whatever runs; or a toast of the host's own.
    std::optional<DesktopNote> note;
    std::optional<std::string> toast;

    /// The desktop host's own screens in the row's language, over the running scene; `records`
    /// holds every achievement and a best of every board (the longest rows the lists show).
    HostScreens& hostScreens() {
        if (!hostScreens_) {
            hostRecords_.emplace("", [] { return int64_t(1767225600); });
            for (int i = 0; i < HostRecords::kAchievementCount; i += 2) hostRecords_->achievementReached(i);
            for (int b = 0; b < HostRecords::kBoardCount; ++b)
                hostRecords_->scoreReported(HostRecords::Board(b), 1234567);
            hostScreens_ = std::make_unique<HostScreens>(bridge()->languageIndex, *hostRecords_);
            hostScreens_->setInvite([](const std::string&) { return true; });
        }
        hostScreens_->update();
        return *hostScreens_;
    }
    void dropHostScreens() {
        hostScreens_.reset();
        hostRecords_.reset();
    }
    /// The main menu with its side bar slid in.
    void sideBarShown() {
        mainMenu();
        for (eng::Node* c : runningScene()->getChildren())
            if (auto* menuLayer = dynamic_cast<MainMenuScene*>(c)) menuLayer->getSideBar()->sidebar_SlideIn();
        advance(0.5);
    }

private:
    std::optional<HostRecords> hostRecords_;
    std::unique_ptr<HostScreens> hostScreens_;
};

struct Screen {
    const char* name;
    std::function<void(TextSweep&)> open;
};

const Screen kScreens[] = {
    {"main menu", [](TextSweep& t) { t.mainMenu(); }},
    {"exit popup", [](TextSweep& t) { t.mainMenu(), t.show(GameExitLayer::create()); }},
    {"options popup", [](TextSweep& t) { t.mainMenu(), t.show(OptionLayer::create()); }},
    {"side bar", [](TextSweep& t) { t.sideBarShown(); }},
    {"review prompt", [](TextSweep& t) { t.mainMenu(), t.show(ReviewLayer::create()); }},
    {"review apology",
     [](TextSweep& t) {
         t.mainMenu();
         ReviewLayer* prompt = t.show(ReviewLayer::create());
         ASSERT_NE(prompt, nullptr);
         t.tapNode(t.star(prompt, 1));
         t.tapButton(menu::kReviewRate, prompt);
     }},
    {"invitation notice",
     [](TextSweep& t) {
         t.mainMenu(), t.show(NoticesLayer::createWithNoticesMode(eNationWord_MultiInvited));
     }},
    {"waiting screen", [](TextSweep& t) { t.run(NetworkWaitScene::scene()); }},
    {"terms agreement", [](TextSweep& t) { t.run(AgreeLayer::scene()); }},
    {"privacy consent", [](TextSweep& t) { t.run(GdprScene::scene()); }},
    {"privacy popup", [](TextSweep& t) { t.mainMenu(), t.show(PopupGDPRLayer::create()); }},
    {"player count", [](TextSweep& t) { t.mainMenu(), t.show(PlayerSelectLayer::create()); }},
    {"HUD: 2 players", [](TextSweep& t) { t.startMatch(GameMode::Local2), t.advance(3.0); }},
    {"HUD: 4 players", [](TextSweep& t) { t.startMatch(GameMode::Local4), t.advance(3.0); }},
    {"HUD: computer", [](TextSweep& t) { t.startMatch(GameMode::Computer), t.advance(3.0); }},
    {"HUD: survival", [](TextSweep& t) { t.startSurvival(); }},
    {"survival tip",
     [](TextSweep& t) { t.state()->survivalPlayCount = 0, t.startMatch(GameMode::Survival); }},
    {"pause popup", [](TextSweep& t) { t.startMatch(GameMode::Computer), t.show(PauseLayer::create()); }},
    {"HUD: online waiting band", [](TextSweep& t) { t.openBoard(), t.advance(1.0); }},
    {"HUD: online", [](TextSweep& t) { t.startOnline(); }},
    {"online pause popup", [](TextSweep& t) { t.startOnline(), t.show(PauseLayer::create()); }},
    {"network error notice",
     [](TextSweep& t) {
         t.startOnline(), t.onBoard(NoticesLayer::createWithNoticesMode(eNationWord_NetworkError), 103);
     }},
    {"forfeit notice",
     [](TextSweep& t) {
         t.startOnline(), t.onBoard(NoticesLayer::createWithNoticesMode(eNationWord_GiveupNowGame), 107);
     }},
    {"opponent-lost notice",
     [](TextSweep& t) {
         t.startOnline(), t.onBoard(NoticesLayer::createWithNoticesMode(eNationWord_EnemyExitNotice), 103);
     }},
    {"result: 4 players", [](TextSweep& t) { t.startMatch(GameMode::Local4), t.result(ResultId::Menu); }},
    {"result: computer", [](TextSweep& t) { t.startMatch(GameMode::Computer), t.result(ResultId::Menu); }},
    {"result: survival, new top score",
     [](TextSweep& t) {
         t.startSurvival();
         t.state()->survivalPoint = 9;
         t.state()->survivalTopPoint = 5;
         t.result(ResultId::Menu);
     }},
    {"result: survival",
     [](TextSweep& t) {
         t.startSurvival();
         t.state()->survivalPoint = 120;
         t.state()->survivalTopPoint = 4500;
         t.result(ResultId::Menu);
     }},
    {"result: online", [](TextSweep& t) { t.startOnline(), t.result(ResultId::Menu); }},
    {"result: online time over", [](TextSweep& t) { t.startOnline(), t.result(ResultId::TimeOver); }},
    {"host: matchmaking",
     [](TextSweep& t) {
         t.run(NetworkWaitScene::scene());
         t.hostScreens();
         t.advance(12.5);
         t.hostScreens();
     }},
    {"host: invitation entry", [](TextSweep& t) { t.sideBarShown(), t.hostScreens(); }},
    {"host: invitation entry, the longest name typed",
     [](TextSweep& t) {
         t.sideBarShown();
         HostScreens& screens = t.hostScreens();
         screens.startTyping();
         screens.type(std::string(HostScreens::kMaxNameBytes, 'W'));
         screens.update();
     }},
    {"host: achievements", [](TextSweep& t) { t.mainMenu(), t.hostScreens().showAchievements(); }},
    {"host: rankings", [](TextSweep& t) { t.mainMenu(), t.hostScreens().showRankings(); }},
    {"host: rankings online, twenty of the longest names and the largest figures",
     [](TextSweep& t) {
         t.mainMenu();
         HostScreens& screens = t.hostScreens();
         screens.showRankings();
         const std::string longest(HostScreens::kMaxNameBytes, 'W');
         online::OnlineHost::Ranking r;
         for (uint32_t i = 0; i < 20; ++i) r.top.push_back({i + 1, longest, 2000000000 - int32_t(i)});
         r.ownRank = 4000000000u;
         r.ownPoints = 1999999999;
         screens.showGlobalRanking(r, longest);
     }},
    {"host: invitation sent, the longest name",
     [](TextSweep& t) {
         t.sideBarShown();
         t.toast = hosttext::fill(
             hosttext::text(HostText::InvitationSent, hNetworkMessage::SharedInstance()->languageIndex),
             std::string(HostScreens::kMaxNameBytes, 'W'));
     }},
    {"host: continue the match?",
     [](TextSweep& t) {
         t.run(continuequestion::scene(hNetworkMessage::SharedInstance()->languageIndex, [](bool) {}));
     }},
    {"desktop note over the main menu", [](TextSweep& t) { t.mainMenu(), t.note = DesktopNote::MoreGames; }},
    {"desktop note over the invitation",
     [](TextSweep& t) {
         t.mainMenu(), t.show(NoticesLayer::createWithNoticesMode(eNationWord_MultiInvited));
         t.note = DesktopNote::SignIn;
     }},
    {"desktop note over the side bar",
     [](TextSweep& t) { t.sideBarShown(), t.note = DesktopNote::LinkPrinted; }},
};

// Screens whose faults are known and not mended yet (a screen new to the sweep may start here):
// their faults are listed on the output, not failed.
const std::vector<std::string> kStillToMend = {};

TEST_F(TextSweep, EveryTextOfEveryScreenFitsInEveryLanguage) {
    std::vector<std::string> all, known;
    for (int language = 0; language < nationword::kLanguageCount; ++language) {
        bridge()->languageIndex = language;
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(kLanguages[language]) + ": " + screen.name);
            note.reset();
            toast.reset();
            dropHostScreens();
            // Every row starts from nothing: no board of the row before, no popup left over.
            director()->resume();  // a pause popup paused the engine
            if (runningScene()) {
                director()->replaceScene(eng::Scene::create());
                frames(1);
            }
            TorvanelScene::releaseInstance();
            screen.open(*this);
            if (HasFatalFailure()) return;
            SceneTexts scene(runningScene());
            if (note || toast) {
                DesktopHost host({writableDir, language, false});
                if (note)
                    host.showNote(*note);
                else
                    host.showToast(*toast);
                const std::optional<DesktopHost::NoteFrame> frame = host.noteFrame();
                ASSERT_TRUE(frame);
                eng::Texture* drawn =
                    eng::FontLibrary::getInstance()->render(host.currentToast(), frame->style);
                ASSERT_NE(drawn, nullptr);
                const std::optional<eng::Rect> ink =
                    inkOf(drawn, eng::Rect(0, 0, frame->text.size.width, frame->text.size.height));
                ASSERT_TRUE(ink);
                Text t;
                t.what = "desktop note \"" + oneLine(host.currentToast()) + "\"";
                t.ink = eng::Rect(frame->text.getMinX() + ink->getMinX(),
                                  frame->text.getMaxY() - ink->getMaxY(), ink->size.width, ink->size.height);
                t.panel = frame->box;
                t.panelName = "note box";
                t.level = scene.level;
                scene.texts.push_back(t);
            }
            dropHostScreens();
            const bool mended =
                std::find(kStillToMend.begin(), kStillToMend.end(), screen.name) == kStillToMend.end();
            for (const std::string& f : faults(scene))
                (mended ? all : known)
                    .push_back(std::string(kLanguages[language]) + ", " + screen.name + ": " + f);
        }
    }
    std::string list;
    for (const std::string& f : all) list += "  " + f + "\n";
    if (!known.empty()) std::printf("%zu known faults of screens still to mend:\n", known.size());
    for (const std::string& f : known) std::printf("  %s\n", f.c_str());
    EXPECT_TRUE(all.empty()) << all.size() << " faults:\n" << list;
}

// The checks themselves: each kind of fault planted on a plain screen is found, and a text that
// keeps to its place is not flagged.
TEST_F(TextSweep, TheChecksFindEachKindOfFault) {
    struct Case {
        const char* what;
        std::function<void(eng::Node*)> plant;
        const char* fault;  // in the report; nullptr: none
    };
    auto label = [](eng::Node* parent, const char* text, eng::Vec2 at, eng::Size box = eng::Size()) {
        eng::Label* l = eng::Label::createWithSystemFont(text, "Helvetica", 24, box);
        l->setPosition(at);
        parent->addChild(l, 1);
        return l;
    };
    auto panel = [](eng::Node* parent) {
        auto* p = eng::Scale9Sprite::create(menu::kPicPopupPanel, menu::kPanelSource, menu::kPanelCentre);
        p->setPreferredSize(eng::Size(300, 200));
        p->setPosition(240, 400);
        parent->addChild(p);
    };
    const Case cases[] = {
        {"a text on its panel",
         [&](eng::Node* n) {
             panel(n), label(n, "Fits", {240, 400});
         },
         nullptr},
        {"off the screen",
         [&](eng::Node* n) {
             label(n, "Off the edge", {10, 400});
         },
         "leaves the screen"},
        {"past its panel",
         [&](eng::Node* n) {
             panel(n), label(n, "A text wider than its panel", {240, 400});
         },
         "leaves its panel"},
        {"over another text",
         [&](eng::Node* n) {
             label(n, "One", {240, 600}), label(n, "Two", {250, 605});
         },
         "overlaps"},
        {"over a button",
         [&](eng::Node* n) {
             n->addChild(ui::menuAt({240, 200}, {ui::pictureButton(menu::kPicNoticeOk, 5, nullptr)}));
             label(n, "Tap", {240, 200});
         },
         "covers a button"},
        {"cut by its box",
         [&](eng::Node* n) {
             label(n, "Longer than its box", {240, 600}, eng::Size(60, 30));
         },
         "is cut by its box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Scene* scene = eng::Scene::create();
        c.plant(scene);
        run(scene);
        const std::vector<std::string> found = faults(SceneTexts(runningScene()));
        if (!c.fault) {
            EXPECT_TRUE(found.empty()) << found.front();
            continue;
        }
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& f) {
            return f.find(c.fault) != std::string::npos;
        })) << (found.empty() ? std::string("no fault") : found.front());
    }
}

}  // namespace
