/*
 * Lets the players of a local match pick a count, then starts the board or returns to the main
 * menu. `init` gives every button an id, and all taps come back through `MenuCallback`, which
 * sends count ids to `select` and handles play and cancel itself. `select` sets both the button
 * colours and `chosenPlayerCount`; play derives the game mode and the saved count from that field
 * alone. Play and cancel set `done_`, after which further taps do nothing.
 */
#include "menu/PlayerSelectLayer.h"

#include "app/services/hNetworkMessage.h"
#include "board/BoardConstants.h"
#include "board/TorvanelScene.h"
#include "hud/HudConstants.h"
#include "menu/MainMenuScene.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kPanel = "mainmenu/mainmenu_img_selectbg.png";
constexpr const char* kCounts[3] = {"mainmenu/mainmenu_btn_2p.png", "mainmenu/mainmenu_btn_3p.png",
                                    "mainmenu/mainmenu_btn_4p.png"};
constexpr const char* kPlay = "mainmenu/mainmenu_btn_play.png";
constexpr const char* kCancel = "global/global_btn_cancle.png";
constexpr int kFewest = 2, kMost = 4;
}  // namespace

bool PlayerSelectLayer::init() {
    if (!eng::Layer::init()) return false;
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupOpened, 0);
    ui::addBackdrops(this);

    eng::Director* director = eng::Director::getInstance();
    eng::Size vis = director->getVisibleSize();
    if (eng::Sprite* panel = eng::Sprite::create(kPanel)) {
        panel->setPosition(vis.width * 0.5f, vis.height * PlayerSelect::kPanelY);
        addChild(panel);
    }
    auto cb = [this](eng::Ref* s) { MenuCallback(s); };
    std::vector<eng::MenuItem*> counts;
    for (int i = 0; i < 3; ++i) {
        // Ids run on from `PlayerSelect::Two` in the order of `kCounts`, so index 0 is two players
        // and index 2 is four. `MenuCallback`, `select` and `isShownSelected` all count on this
        // order.
        countButtons[size_t(i)] = ui::pictureButton(kCounts[i], PlayerSelect::Two + i, cb);
        counts.push_back(countButtons[size_t(i)]);
    }
    eng::Menu* row = ui::menuAt(eng::Vec2(vis.width * 0.5f, vis.height * PlayerSelect::kCountsY), counts);
    row->alignItemsHorizontallyWithPadding(PlayerSelect::kCountGap);
    addChild(row);
    addChild(ui::menuAt(eng::Vec2(vis.width * 0.5f, vis.height * PlayerSelect::kPlayY),
                        {ui::pictureButton(kPlay, PlayerSelect::Play, cb)}));
    addChild(ui::menuAt(eng::Vec2(vis.width * PlayerSelect::kCancelX, vis.height * PlayerSelect::kCancelY),
                        {ui::pictureButton(kCancel, PlayerSelect::Cancel, cb)}));

    const int saved = hGamehandler::sharedInstand()->localPlayerCount;
    chosenPlayerCount = PlayerSelect::kDefaultCount;
    // A saved count outside 2 to 4 is ignored: the default then stands, but no button turns grey
    // until one is tapped.
    if (saved >= kFewest && saved <= kMost) select(saved);
    return true;
}

PlayerSelectLayer::~PlayerSelectLayer() {
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupClosed, 0);
}

// Repaints all three buttons, so the previous choice loses its grey without being remembered. For
// 3 players, index 1 turns grey (1 + 2 == 3) and the others white.
void PlayerSelectLayer::select(int players) {
    // The chosen count shows its pressed look for as long as it stays chosen.
    for (int i = 0; i < 3; ++i) {
        eng::MenuItemSprite* b = countButtons[size_t(i)];
        if (!b || !b->getNormalImage()) continue;
        b->getNormalImage()->setColor(i + kFewest == players ? eng::Color3B::kGray : eng::Color3B::kWhite);
    }
    chosenPlayerCount = players;
}

bool PlayerSelectLayer::isShownSelected(int players) const {
    const int i = players - kFewest;
    // Rejects counts outside 2 to 4 before the array is indexed; a button without a picture counts
    // as not selected.
    if (i < 0 || i > 2 || !countButtons[size_t(i)] || !countButtons[size_t(i)]->getNormalImage())
        return false;
    return countButtons[size_t(i)]->getNormalImage()->getColor() == eng::Color3B::kGray;
}

void PlayerSelectLayer::MenuCallback(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    if (!item || done_) return;
    hGamehandler* state = hGamehandler::sharedInstand();
    const int id = item->getUserValue();
    switch (id) {
        case PlayerSelect::Two:
        case PlayerSelect::Three:
        case PlayerSelect::Four:
            // Turns the id back into a count: the id of `Three` lies one above `Two`, giving 2 + 1
            // = 3.
            select(kFewest + id - PlayerSelect::Two);
            break;
        case PlayerSelect::Play: {
            done_ = true;
            // The button's callback runs inside this layer, and `removeFromParent` may drop the
            // last reference to it; this one keeps it alive until the case is left.
            eng::RefPtr<PlayerSelectLayer> keep(this);
            state->setAchevementRecode(_achievementType::LocalMatch, 0);
            state->gameMode = localMatchOf(chosenPlayerCount);
            state->gameData_Save(_saveGameDataKind::LocalPlayerCount, chosenPlayerCount);
            removeFromParent();
            // Comes last, so the mode and the count are already set when the board starts.
            if (TorvanelScene* board = TorvanelScene::current()) board->vsModeStart();
            break;
        }
        case PlayerSelect::Cancel: {
            done_ = true;
            eng::RefPtr<PlayerSelectLayer> keep(this);
            eng::Director::getInstance()->replaceScene(MainMenuScene::scene());
            hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
            bridge->JniMessage(HostMessage::PopupClosed, 0);
            bridge->JniMessage(HostMessage::BackToMenu, 0);
            state->gameMode = GameMode::Menu;
            TorvanelScene::releaseInstance();
            removeFromParent();
            break;
        }
        default:
            break;
    }
}
