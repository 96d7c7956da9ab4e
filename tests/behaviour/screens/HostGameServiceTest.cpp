// The game service that the program's host does itself, the desktop's and the browser's alike: the
// game's reports kept in the host's records, saved once for each change and read again at the next
// start, and the main menu's achievements and leaderboards buttons opening the host's own lists.
#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "DesktopNotes.h"
#include "HostGameService.h"
#include "menu/GameExitLayer.h"
#include "menu/MenuConstants.h"
#include "state/RecordConstants.h"
#include "support/FrontendFixture.h"

namespace {

class HostGameServiceTest : public support::FrontendFixture {
protected:
    static constexpr int64_t kClock = 1767225600;  // 2026-01-01 00:00 UTC

    void SetUp() override {
        FrontendFixture::SetUp();
        launchToMenu();
    }
    void TearDown() override {
        forwarding_.cancel();
        frames_.cancel();
        service_.reset();
        FrontendFixture::TearDown();
    }

    /// A service on the fixture's writable directory, as a program's host makes it at its start.
    void start(int language = 0) {
        forwarding_.cancel();
        frames_.cancel();
        service_.reset();
        HostGameService::Options o;
        o.writableDir = writableDir;
        o.languageIndex = language;
        o.clock = [] { return kClock; };
        o.note = [this](const std::string& text) { notes_.push_back(text); };
        o.log = [this](const std::string& line) { log_.push_back(line); };
        o.recordsSaved = [this] { ++saves_; };
        service_ = std::make_unique<HostGameService>(std::move(o));
    }
    /// The game's host messages reach the service, and its screens follow each frame, as in both
    /// programs.
    void connect() {
        forwarding_ = driver().onHostCall([this](const host::Call& c) {
            if (c.method.rfind("doJniMessage", 0) != 0 || c.args.size() < 2) return;
            service_->onMessage(static_cast<HostMessage>(std::get<int32_t>(c.args[0])),
                                std::get<int32_t>(c.args[1]));
        });
        frames_ = driver().onFrame([this] { service_->update(); });
    }
    bool shows(const std::string& text) {
        eng::Node* root = service_->screens().root();
        if (!root->getParent()) return false;
        for (eng::Node* n : allNodes(root))
            if (auto* label = dynamic_cast<eng::Label*>(n); label && label->getString() == text) return true;
        return false;
    }

    std::unique_ptr<HostGameService> service_;
    GameDriver::Subscription forwarding_, frames_;
    std::vector<std::string> notes_, log_;
    int saves_ = 0;
};

TEST_F(HostGameServiceTest, ReportsAreKeptSavedOnceForEachChangeAndReadAtTheNextStart) {
    struct Case {
        HostMessage message;
        int32_t arg;
        int saves;  // saves of the records' file it causes
    };
    const Case cases[] = {
        {HostMessage::Achievement, 4, 1},
        {HostMessage::Achievement, 4, 0},   // reached before: its first day stays
        {HostMessage::Achievement, 12, 0},  // no such achievement
        {HostMessage::Achievement, -1, 0},
        {HostMessage::SurvivalTopScore, 300, 1},
        {HostMessage::SurvivalTopScore, 200, 0},  // not a better score
        {HostMessage::SurvivalTopScore, 300, 0},
        {HostMessage::WinCount, 2, 1},
        {HostMessage::OnlineTotal, 40, 1},
        {HostMessage::Share, 5, 0},  // not a record
        {HostMessage::EnemyDestroyed, 3, 0},
    };
    start();
    for (const Case& c : cases) {
        const int before = saves_;
        service_->onMessage(c.message, c.arg);
        EXPECT_EQ(saves_ - before, c.saves) << "message " << int(c.message) << " " << c.arg;
    }
    // The next start (the page reloaded, the program started again) reads what was kept.
    start();
    EXPECT_EQ(service_->records().earnedAt(4), std::optional<int64_t>(kClock));
    EXPECT_EQ(service_->records().earnedAt(0), std::nullopt);
    EXPECT_EQ(service_->records().best(HostRecords::Board::Survival), std::optional<int64_t>(300));
    EXPECT_EQ(service_->records().best(HostRecords::Board::Wins), std::optional<int64_t>(2));
    EXPECT_EQ(service_->records().best(HostRecords::Board::Online), std::optional<int64_t>(40));
    EXPECT_EQ(saves_, 4) << "reading saves nothing";
}

TEST_F(HostGameServiceTest, TheMenusButtonsOpenTheListsOfTheRecordsAndTheBackKeyClosesThem) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    start();
    service_->onMessage(HostMessage::Achievement, records::kLocalMatchAchievement);
    service_->onMessage(HostMessage::SurvivalTopScore, 1250);
    connect();
    frames(1);
    tapItem(menu::kBtnAchievements);
    frames(2);
    EXPECT_EQ(service_->screens().openList(), HostScreens::List::Achievements);
    EXPECT_TRUE(shows("Achievements"));
    EXPECT_TRUE(shows("2026-01-01")) << "the local match's day";
    EXPECT_TRUE(shows("Not yet"));
    keyBack();
    frames(2);
    EXPECT_EQ(service_->screens().openList(), HostScreens::List::None);
    EXPECT_EQ(findFirst<GameExitLayer>(), nullptr) << "the menu never heard the back key";

    advance(menu::kInputLockSeconds + 0.1);  // the menu takes taps again
    tapItem(menu::kBtnLeaderboards);
    frames(2);
    EXPECT_EQ(service_->screens().openList(), HostScreens::List::Rankings);
    EXPECT_TRUE(shows("1250"));
    keyBack();
    frames(2);
    EXPECT_EQ(service_->screens().openList(), HostScreens::List::None);
    EXPECT_EQ(service_->screens().root()->getParent(), nullptr);
}

TEST_F(HostGameServiceTest, AnInvitationWithoutOnlinePlayIsNotedInThePlayersLanguage) {
    struct Case {
        int language;
        int noteLanguage;
    };
    for (const Case c : {Case{7, 7}, Case{0, 0}, Case{99, 0}}) {
        notes_.clear();
        log_.clear();
        start(c.language);
        service_->screens().startTyping();
        service_->screens().type("Ben");
        service_->screens().sendInvitation();
        EXPECT_EQ(notes_, std::vector<std::string>{desktopnote::text(DesktopNote::SignIn, c.noteLanguage)})
            << "language " << c.language;
        EXPECT_EQ(log_, std::vector<std::string>{"invite Ben"});
        EXPECT_EQ(service_->screens().typedName(), "Ben") << "kept for when online play is there";
    }
    // With online play the name goes to it.
    std::vector<std::string> invited;
    service_->setInvite([&invited](const std::string& name) { invited.push_back(name); });
    notes_.clear();
    service_->screens().sendInvitation();
    EXPECT_EQ(invited, std::vector<std::string>{"Ben"});
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_NE(notes_[0].find("Ben"), std::string::npos) << notes_[0];
}

}  // namespace
