/*
 * Draws the host's own panels over the running scene of the game: the opponent search, the card
 * for inviting a friend, and the lists of achievements and rankings. All of them hang under one
 * root layer that is built once; update() decides each frame what is visible and moves the root
 * onto the running scene or off it. Buttons arrive at onButton() by their ids, typed text and keys
 * through type() and key(), and invitations, ranking requests and notes leave through callbacks.
 * The lists are not refreshed in place but built anew by buildList(), with list_ telling which one
 * is open.
 */
#include "HostScreens.h"

#include <algorithm>

#include "HostScreenTexts.h"
#include "app/services/Sounds.h"
#include "app/services/hSound.h"
#include "menu/GoogleSidebarLayer.h"
#include "menu/MainMenuScene.h"
#include "menu/MenuConstants.h"
#include "menu/NetworkWaitScene.h"
#include "state/RecordConstants.h"
#include "ui/UiKit.h"

namespace {

// The buttons of the host's screens (their ids).
enum Button : int { kCancelSearch = 1, kNameField = 2, kSendInvitation = 3, kCloseList = 4, kCard = 5 };

// Where things sit, in design units of the 480 x 800 area (y up).
// The matchmaking panel, centred on the screen.
constexpr eng::Size kSearchPanel{400, 270};
constexpr float kSearchTitleFont = 30.f, kSecondsFont = 40.f, kCaptionFont = 30.f;
// The entry on the side bar's panel: a card of its own in the free band between the panel's
// buttons (x is the column's), which takes every tap on it (the panel below starts a quick match).
constexpr float kEntryX = 0.655f;  // of the width: on the side bar's column, clear of the panel's rim
constexpr float kEntryY = 298.f;
constexpr eng::Size kEntryCard{252, 160};
constexpr eng::Size kEntryField{222, 46};
// The field's picture keeps a narrower rim than a popup's, to leave the text its height.
constexpr eng::Rect kFieldCentre{12, 12, 24, 24};
// Centres measured from the bottom of the card, which is 160 high: the title's box covers 115 to
// 141 and the field 66 to 112, which leaves 3 units between them, so moving one means checking the
// other.
constexpr float kEntryTitleY = 128.f, kEntryFieldY = 89.f, kEntryButtonY = 38.f;  // in the card
constexpr float kEntryButtonScale = 0.7f;
constexpr float kEntryTitleFont = 22.f, kEntryNameFont = 20.f;
// The lists.
constexpr eng::Size kListPanel{440, 730};
constexpr float kListTitleFont = 34.f, kRowFont = 22.f, kDateFont = 20.f, kSectionFont = 26.f;
constexpr float kRowHeight = 50.f;
// Twelve achievement rows of 50 put the last centre at 630 - 11 * 50 = 80, still inside the panel.
constexpr float kListTop = 630.f;  // the first row's centre, in the panel
constexpr float kRowMargin = 20.f;
constexpr size_t kGlobalRows = 10;  // a column of the global ranking
constexpr float kGlobalRow = 26.f, kGlobalFont = 16.f;

const eng::Color4B kInk{0, 0, 0, 255};
const eng::Color4B kDimInk{130, 130, 130, 255};
const eng::Color4B kPlaceholderInk{150, 150, 150, 255};
const eng::Color4B kLightInk{255, 255, 255, 255};

const char* word(HostText which, int language) {
    return hosttext::text(which, language);
}

/// A label in a box of its own: the text wraps inside it and is drawn smaller when it would not
/// fit, so that no language's text ever leaves the box.
eng::Label* boxLabel(const std::string& text, float fontSize, eng::Size box, eng::TextHAlignment align,
                     eng::Color4B ink) {
    eng::Label* label = eng::Label::createWithSystemFont(text, "Helvetica", fontSize, box, align,
                                                         eng::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setOverflow(eng::TextOverflow::SHRINK);
    label->setTextColor(ink);
    return label;
}

void addAt(eng::Node* parent, eng::Node* child, eng::Vec2 at, int z = 0) {
    // Lets callers pass on the result of a failed create unchecked: a missing picture or label
    // leaves a gap and the rest is still built.
    if (!parent || !child) return;
    child->setPosition(at);
    parent->addChild(child, z);
}

eng::Scale9Sprite* panel(const char* picture, eng::Size size) {
    auto* p = eng::Scale9Sprite::create(picture, menu::kPanelSource, menu::kPanelCentre);
    if (p) p->setPreferredSize(size);
    return p;
}

/// A button of the game's blank orange picture with a caption on it.
eng::MenuItem* captionButton(const std::string& caption, int id, eng::MenuItem::Callback cb) {
    eng::MenuItemSprite* button = ui::pictureButton(menu::kPicReviewOk, id, std::move(cb));
    if (!button) return nullptr;
    const eng::Size s = button->getContentSize();
    addAt(button,
          boxLabel(caption, kCaptionFont, eng::Size(s.width - 30.f, s.height - 14.f),
                   eng::TextHAlignment::CENTER, kLightInk),
          {s.width * 0.5f, s.height * 0.5f}, 1);
    return button;
}

// Looks at direct children only, and gives the first whose dynamic type is T or derives from it; a
// null scene gives null.
template <class T>
T* childOf(eng::Node* scene) {
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

/// The name of an achievement, from its step in the records' tables.
std::string achievementName(int index, int language) {
    // Index 0 and the local match have texts without a number, so they are answered before the
    // step tables are searched.
    if (index == 0) return word(HostText::FirstWin, language);
    if (index == records::kLocalMatchAchievement) return word(HostText::LocalMatch, language);
    struct Kind {
        const records::AchievementStep* steps;
        size_t count;
        HostText text;
    };
    const Kind kinds[] = {
        {records::kWinSteps, std::size(records::kWinSteps), HostText::Wins},
        {records::kSurvivalSteps, std::size(records::kSurvivalSteps), HostText::SurvivalScore},
        {records::kOnlineSteps, std::size(records::kOnlineSteps), HostText::OnlinePoints},
    };
    // The index is looked up in the tables' entries, and the threshold found there is what the
    // player reads: a step with threshold 10 in kWinSteps reads "10 wins" in English.
    for (const Kind& k : kinds)
        for (size_t i = 0; i < k.count; ++i)
            if (k.steps[i].index == index)
                return hosttext::fill(word(k.text, language), std::to_string(k.steps[i].threshold));
    return "?";
}

/// `text` cut to at most `bytes` bytes without splitting a character.
std::string cutToBytes(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If the first byte to be dropped is
    // one, the cut would fall inside a character, so end moves back to that character's first
    // byte. With "aé" (three bytes) and a limit of 2, text[2] is a continuation byte, end becomes
    // 1 and "a" remains.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

HostScreens::HostScreens(int languageIndex, const HostRecords& records)
    : language_(languageIndex), records_(records) {
    // The root must exist before the two builders run, as they add their hidden nodes to it;
    // update() shows them later.
    root_.reset(eng::Layer::create());
    buildSearch();
    buildInvite();
}

HostScreens::~HostScreens() {
    keys_.stop();
    if (root_) root_->removeFromParent();
}

void HostScreens::buildSearch() {
    const eng::Size win = ui::winSize();
    search_ = eng::Node::create();
    search_->setVisible(false);
    root_->addChild(search_);
    eng::Scale9Sprite* box = panel(menu::kPicPopupPanel, kSearchPanel);
    if (!box) return;
    addAt(search_, box, {win.width * 0.5f, win.height * 0.5f});
    const eng::Size s = kSearchPanel;
    addAt(box,
          boxLabel(word(HostText::Searching, language_), kSearchTitleFont, {s.width - 40.f, 80.f},
                   eng::TextHAlignment::CENTER, kInk),
          {s.width * 0.5f, s.height - 60.f});
    seconds_ = boxLabel(hosttext::fill(word(HostText::Seconds, language_), "0"), kSecondsFont,
                        {s.width - 40.f, 56.f}, eng::TextHAlignment::CENTER, kInk);
    addAt(box, seconds_, {s.width * 0.5f, s.height * 0.5f - 4.f});
    auto cb = [this](eng::Ref* sender) { onButton(sender); };
    box->addChild(ui::menuAt({s.width * 0.5f, 52.f},
                             {captionButton(word(HostText::Cancel, language_), kCancelSearch, cb)}));
}

void HostScreens::buildInvite() {
    const eng::Size win = ui::winSize();
    inviteEntry_ = eng::Node::create();
    inviteEntry_->setVisible(false);
    root_->addChild(inviteEntry_);
    auto cb = [this](eng::Ref* sender) { onButton(sender); };
    eng::Scale9Sprite* cardPicture = panel(menu::kPicPopupPanel, kEntryCard);
    eng::MenuItem* card = cardPicture ? eng::MenuItemSprite::create(cardPicture, nullptr, cb) : nullptr;
    if (!card) return;
    card->setUserValue(kCard);
    inviteEntry_->addChild(ui::menuAt({win.width * kEntryX, kEntryY}, {card}));
    const float x = kEntryCard.width * 0.5f;
    // The rim of the stretched picture keeps its size, so the text gets the card's width less one
    // rim on each side.
    const float inner = kEntryCard.width - 2 * menu::kPanelCentre.origin.x;
    addAt(card,
          boxLabel(word(HostText::InviteTitle, language_), kEntryTitleFont, {inner, 26.f},
                   eng::TextHAlignment::CENTER, kInk),
          {x, kEntryTitleY}, 1);
    eng::MenuItem* field = nullptr;
    if (auto* box = eng::Scale9Sprite::create(menu::kPicReviewPanel, menu::kPanelSource, kFieldCentre)) {
        box->setPreferredSize(kEntryField);
        field = eng::MenuItemSprite::create(box, nullptr, cb);
    }
    if (field) {
        field->setUserValue(kNameField);
        // kFieldCentre starts at 12, so the text box is 222 - 24 - 4 = 194 wide and 46 - 24 = 22
        // high.
        nameLabel_ = boxLabel("", kEntryNameFont,
                              {kEntryField.width - 2 * kFieldCentre.origin.x - 4.f,
                               kEntryField.height - 2 * kFieldCentre.origin.y},
                              eng::TextHAlignment::LEFT, kInk);
        addAt(field, nameLabel_, {kEntryField.width * 0.5f, kEntryField.height * 0.5f}, 1);
    }
    eng::MenuItem* send = captionButton(word(HostText::InviteButton, language_), kSendInvitation, cb);
    if (send) send->setScale(kEntryButtonScale);
    card->addChild(ui::menuAt({x, kEntryFieldY}, {field}), 2);
    card->addChild(ui::menuAt({x, kEntryButtonY}, {send}), 2);
    refreshName();
}

// Replaces whatever list is open, so it serves for opening, refreshing and, with List::None,
// closing. It sets list_ before it can return, and that is what update() and the key listener go
// by.
void HostScreens::buildList(List which) {
    if (listPanel_) listPanel_->removeFromParent();
    listPanel_ = nullptr;
    list_ = which;
    if (which == List::None) {
        keys_.stop();
        return;
    }
    const eng::Size win = ui::winSize();
    listPanel_ = eng::Layer::create();
    root_->addChild(listPanel_, 1);
    ui::addBackdrops(listPanel_, 0, win);
    eng::Scale9Sprite* box = panel(menu::kPicPopupPanel, kListPanel);
    if (box) addAt(listPanel_, box, {win.width * 0.5f, win.height * 0.5f}, 1);
    auto cb = [this](eng::Ref* sender) { onButton(sender); };
    const eng::Size s = kListPanel;
    const float inner = s.width - 2 * kRowMargin;
    if (box) {
        addAt(box,
              boxLabel(
                  word(which == List::Achievements ? HostText::Achievements : HostText::Rankings, language_),
                  kListTitleFont, {s.width - 120.f, 60.f}, eng::TextHAlignment::CENTER, kInk),
              {s.width * 0.5f, s.height - 50.f});
        if (auto* close = ui::pictureButton(menu::kPicReviewClose, kCloseList, cb))
            box->addChild(ui::menuAt({s.width - 34.f, s.height - 34.f}, {close}));
    }
    // A row: a name on the left, its figure or date on the right.
    float y = kListTop;
    // Captures y by reference and moves it down by a row each time, so the order of calls is the
    // order on the panel. With a nameShare of 0.66, the 400 units inside the margins split into a
    // name of 256 and a figure of 128; the 8 units taken off each form the gap between them.
    auto row = [&](const std::string& name, const std::string& figure, eng::Color4B ink, float nameShare) {
        const float nameWidth = inner * nameShare - 8.f;
        addAt(box, boxLabel(name, kRowFont, {nameWidth, kRowHeight - 6.f}, eng::TextHAlignment::LEFT, ink),
              {kRowMargin + nameWidth * 0.5f, y});
        const float figureWidth = inner * (1.f - nameShare) - 8.f;
        addAt(box,
              boxLabel(figure, kDateFont, {figureWidth, kRowHeight - 6.f}, eng::TextHAlignment::RIGHT, ink),
              {s.width - kRowMargin - figureWidth * 0.5f, y});
        y -= kRowHeight;
    };
    auto section = [&](HostText title) {
        addAt(box,
              boxLabel(word(title, language_), kSectionFont, {inner, kRowHeight - 6.f},
                       eng::TextHAlignment::CENTER, kInk),
              {s.width * 0.5f, y});
        y -= kRowHeight;
    };
    // Without the panel there is nothing to put rows on, but the backdrop and the key listener are
    // still set up, so the back key can close the list.
    if (!box) {
    } else if (which == List::Achievements) {
        for (int i = 0; i < HostRecords::kAchievementCount; ++i) {
            const std::optional<int64_t> at = records_.earnedAt(i);
            row(achievementName(i, language_),
                at ? HostRecords::dateText(*at) : word(HostText::NotYet, language_), at ? kInk : kDimInk,
                0.66f);
        }
    } else {
        section(HostText::OwnBests);
        const std::pair<HostRecords::Board, HostText> boards[] = {
            {HostRecords::Board::Wins, HostText::BoardWins},
            {HostRecords::Board::Survival, HostText::BoardSurvival},
            {HostRecords::Board::Online, HostText::BoardOnline},
        };
        for (const auto& [board, name] : boards) {
            const std::optional<int64_t> best = records_.best(board);
            row(word(name, language_), best ? std::to_string(*best) : "-", best ? kInk : kDimInk, 0.72f);
        }
        y -= kRowHeight * 0.5f;
        section(HostText::GlobalRanking);
        // global_ is empty until showGlobalRanking() delivers; showRankings() clears it, so an old
        // ranking is not shown as a new one.
        if (!global_) {
            addAt(box,
                  boxLabel(word(HostText::GlobalUnavailable, language_), kRowFont, {inner, kRowHeight * 2.f},
                           eng::TextHAlignment::CENTER, kDimInk),
                  {s.width * 0.5f, y - kRowHeight * 0.5f});
        } else {
            // The top in two columns of ten, "rank. name" and the points; the player's own rank
            // below them across the panel.
            const float column = inner * 0.5f;
            auto entry = [&](const std::string& name, int32_t points, float left, float top, float width,
                             float font, eng::Color4B ink) {
                // In a column of 200 the name gets 118 and the points 66, ending 6 short of the
                // column's edge.
                const float nameWidth = width * 0.62f - 6.f, figureWidth = width * 0.38f - 10.f;
                addAt(box,
                      boxLabel(name, font, {nameWidth, kGlobalRow - 4.f}, eng::TextHAlignment::LEFT, ink),
                      {left + nameWidth * 0.5f, top});
                addAt(box,
                      boxLabel(std::to_string(points), font, {figureWidth, kGlobalRow - 4.f},
                               eng::TextHAlignment::RIGHT, ink),
                      {left + width - 6.f - figureWidth * 0.5f, top});
            };
            const size_t shown = std::min(global_->top.size(), kGlobalRows * 2);
            for (size_t i = 0; i < shown; ++i) {
                const size_t col = i / kGlobalRows, line = i % kGlobalRows;
                entry(std::to_string(global_->top[i].rank) + ". " + global_->top[i].name,
                      global_->top[i].points, kRowMargin + column * float(col), y - kGlobalRow * float(line),
                      column, kGlobalFont, kInk);
            }
            const std::string own = global_->ownRank ? std::to_string(global_->ownRank) + ". " : "- ";
            // The player's own line keeps its place below ten rows even when fewer are filled: y
            // has come down to 355 here, so it sits at 355 - 260 - 6 = 89. An own rank of 0 stands
            // for no rank and dims the line.
            entry(own + ownName_, global_->ownPoints, kRowMargin, y - kGlobalRow * float(kGlobalRows) - 6.f,
                  inner, kRowFont, global_->ownRank ? kInk : kDimInk);
        }
    }
    // The back key closes the list, before the screen below hears it.
    auto* listener = eng::EventListenerKeyboard::create();
    // Used for both press and release, since a screen below that acts on either would otherwise
    // react to the same back key.
    auto backKey = [this](eng::KeyCode code, eng::Event* event) {
        if (code != eng::KeyCode::BACK || list_ == List::None) return;
        event->stopPropagation();
    };
    listener->onKeyPressed = backKey;
    listener->onKeyReleased = [this, backKey](eng::KeyCode code, eng::Event* event) {
        backKey(code, event);
        // The list closes on the release, not the press: closing on the press would stop this
        // listener and let the release through to the screen below.
        if (code == eng::KeyCode::BACK && list_ != List::None) {
            hSound::sharedInstand()->Sound_Effect(Sounds::Button);
            closeList();
        }
    };
    keys_.listenWithFixedPriority(listener, -1);
}

void HostScreens::showAchievements() {
    stopTyping();
    buildList(List::Achievements);
    update();
}

void HostScreens::showRankings() {
    stopTyping();
    // The old ranking goes before the ask, since the answer may come through showGlobalRanking()
    // while askRanking_ is still running; the list built next then already has it. The ask's
    // result is not looked at: without an answer the list simply shows the unavailable text.
    global_.reset();
    if (askRanking_) askRanking_();
    buildList(List::Rankings);
    update();
}

void HostScreens::showGlobalRanking(const online::OnlineHost::Ranking& ranking, const std::string& ownName) {
    global_ = ranking;
    ownName_ = ownName;
    // The answer may come after the list was closed; it is then only kept, and showRankings()
    // drops it at the next opening.
    if (list_ == List::Rankings) {
        buildList(List::Rankings);
        update();
    }
}

void HostScreens::closeList() {
    buildList(List::None);
}

bool HostScreens::isInviteShown() const {
    return inviteEntry_ && inviteEntry_->isVisible() && root_->getParent();
}

void HostScreens::update() {
    auto* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    // attached_ tells whether the root hung on a scene after the last update. Without that test, a
    // list just opened while the root was on no scene would look like a change of scene and be
    // closed again at once.
    if (attached_ && root_->getParent() != scene) {
        // Another screen: what was shown over the last one goes with it (the root is still on
        // that one, or on nothing once it went).
        if (list_ != List::None) closeList();
        stopTyping();
    }
    // The waiting screen: the search and its seconds.
    const bool waiting = childOf<NetworkWaitScene>(scene) != nullptr;
    if (!waiting) {
        searchingSince_.reset();
        // No elapsed time gives -1, so the first frame of the next search writes its label.
        shownSeconds_ = -1;
    } else if (!searchingSince_) {
        searchingSince_ = director->getGameTime();
    }
    search_->setVisible(waiting);
    if (waiting && seconds_) {
        const int seconds = static_cast<int>(director->getGameTime() - *searchingSince_);
        // The label is set only when the whole second changes, not in every frame: 3.2 and 3.9
        // both show 3.
        if (seconds != shownSeconds_) {
            shownSeconds_ = seconds;
            seconds_->setString(hosttext::fill(word(HostText::Seconds, language_), std::to_string(seconds)));
        }
    }
    // The side bar: the entry rides on its panel as it slides.
    const eng::Size win = ui::winSize();
    MainMenuScene* menuLayer = childOf<MainMenuScene>(scene);
    GoogleSidebarLayer* bar = menuLayer ? menuLayer->getSideBar() : nullptr;
    const float panelX = bar && bar->getPanel() ? bar->getPanel()->getPositionX() : win.width;
    // Only while nothing of the game lies over the menu (the invitation notice, the review prompt).
    bool covered = false;
    if (menuLayer)
        for (eng::Node* child : scene->getChildren())
            covered = covered || (child != menuLayer && child != root_.get() && child->isVisible());
    const bool barShown = bar && panelX < win.width && list_ == List::None && !covered;
    inviteEntry_->setVisible(barShown);
    // The card's place is laid out for a panel at x 0; shifting its parent node by panelX makes it
    // follow the slide.
    if (barShown) inviteEntry_->setPosition(panelX, 0.f);
    // A hidden card must not go on taking keys from the game.
    if (!barShown) stopTyping();

    const bool anything = waiting || barShown || list_ != List::None;
    if (anything && scene && root_->getParent() != scene) {
        root_->removeFromParent(false);
        scene->addChild(root_.get(), kDepth, kTag);
    } else if (!anything && root_->getParent()) {
        root_->removeFromParent(false);
    }
    attached_ = root_->getParent() != nullptr;
}

void HostScreens::onButton(eng::Ref* sender) {
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    switch (ui::idOf(sender)) {
        case kCancelSearch:
            // The waiting screen's own way out: its back key gives the search up.
            eng::Director::getInstance()->queueKey(eng::KeyCode::BACK, true);
            eng::Director::getInstance()->queueKey(eng::KeyCode::BACK, false);
            break;
        case kNameField:
        case kCard:
            startTyping();
            break;
        case kSendInvitation:
            sendInvitation();
            break;
        case kCloseList:
            closeList();
            break;
        default:
            break;
    }
}

void HostScreens::startTyping() {
    if (typing_) return;
    typing_ = true;
    if (textInput_) textInput_(true);
    refreshName();
}

void HostScreens::stopTyping() {
    // The early return keeps textInput_ to real changes, as update() calls this in each frame in
    // which the card is hidden.
    if (!typing_) return;
    typing_ = false;
    if (textInput_) textInput_(false);
    refreshName();
}

void HostScreens::refreshName() {
    if (!nameLabel_) return;
    // The placeholder stands only for an empty name outside typing; while typing, an empty field
    // shows the "|" cursor alone.
    if (name_.empty() && !typing_) {
        nameLabel_->setString(word(HostText::NamePlaceholder, language_));
        nameLabel_->setTextColor(kPlaceholderInk);
    } else {
        nameLabel_->setString(typing_ ? name_ + "|" : name_);
        nameLabel_->setTextColor(kInk);
    }
}

void HostScreens::sendInvitation() {
    if (name_.empty()) {
        startTyping();
        return;
    }
    const std::string name = name_;
    if (!invite_ || !invite_(name)) return;  // the host said why
    stopTyping();
    name_.clear();
    refreshName();
    if (note_) note_(hosttext::fill(word(HostText::InvitationSent, language_), name));
}

void HostScreens::press() {
    // Ends typing for a press anywhere, and the name typed so far stays; a tap on the card or its
    // field starts typing again through onButton().
    stopTyping();
}

bool HostScreens::type(const std::string& utf8) {
    if (!typing_) return false;
    std::string typed;
    // Control characters and DEL are dropped; bytes of 0x80 and above pass, so UTF-8 letters stay
    // whole.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) typed += c;
    // The cut is made on the joined name, so over the limit the end of the new text is lost, not
    // the start of the name.
    name_ = cutToBytes(name_ + typed, kMaxNameBytes);
    refreshName();
    return true;
}

bool HostScreens::key(Key which, int code, bool down) {
    // A release is taken when its press was taken, even if typing has ended since: Escape ends
    // typing on the press, and the game would otherwise get a release without a press. A key
    // pressed before typing began is not in heldKeys_, so its release goes through to the game.
    if (!down) return heldKeys_.erase(code) > 0;
    if (!typing_ || which == Key::Screenshot) return false;
    heldKeys_.insert(code);
    switch (which) {
        case Key::Backspace:
            if (!name_.empty()) {
                // Removes one whole UTF-8 character: from the last byte it steps back over
                // continuation bytes, so for a final "é" both bytes go.
                size_t end = name_.size() - 1;
                while (end > 0 && (static_cast<unsigned char>(name_[end]) & 0xC0) == 0x80) --end;
                name_.erase(end);
                refreshName();
            }
            break;
        case Key::Enter:
            sendInvitation();
            break;
        case Key::Escape:
            stopTyping();
            break;
        default:
            break;  // no key plays while a name is typed
    }
    return true;
}
