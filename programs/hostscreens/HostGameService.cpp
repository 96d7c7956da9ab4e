/*
 * Routes the game's host messages: achievements and scores go straight into the records, while a
 * request to show a list goes to the screens. The screens are built on the first call of
 * screens(), which update() also makes, so a message about a score alone does not build them. The
 * callbacks wired in there look up the invite, ranking and note handlers when they run, so the
 * invite and ranking handlers may be set before or after the screens exist.
 */
#include "HostGameService.h"

#include <ctime>

#include "DesktopNotes.h"

namespace {

// The leaderboards the host keeps the best of, by the message that reports their score.
struct Scored {
    HostMessage message;
    HostRecords::Board board;
};
constexpr Scored kScoredMessages[] = {
    {HostMessage::WinCount, HostRecords::Board::Wins},
    {HostMessage::SurvivalTopScore, HostRecords::Board::Survival},
    {HostMessage::OnlineTotal, HostRecords::Board::Online},
};

int64_t wallClock() {
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

// records_ is built from options_, so options_ must stay declared first in the class.
HostGameService::HostGameService(Options options)
    : options_(std::move(options)),
      records_(options_.writableDir, options_.clock ? options_.clock : std::function<int64_t()>(wallClock)) {
    if (options_.languageIndex < 0 || options_.languageIndex >= desktopnote::kLanguageCount)
        options_.languageIndex = 0;
    records_.setSaved(options_.recordsSaved);
}

HostGameService::~HostGameService() = default;

void HostGameService::onMessage(HostMessage message, int32_t arg) {
    if (message == HostMessage::Achievement) records_.achievementReached(arg);
    for (const Scored& s : kScoredMessages)
        if (s.message == message) records_.scoreReported(s.board, arg);
    if (message == HostMessage::ShowAchievements) screens().showAchievements();
    if (message == HostMessage::ShowLeaderboards) screens().showRankings();
}

void HostGameService::update() {
    screens().update();
}

void HostGameService::setRankingAsk(std::function<bool()> ask) {
    rankingAsk_ = std::move(ask);
    if (screens_) screens_->setRankingAsk([this] { return rankingAsk_ && rankingAsk_(); });
}

HostScreens& HostGameService::screens() {
    if (!screens_) {
        screens_ = std::make_unique<HostScreens>(options_.languageIndex, records_);
        if (rankingAsk_) screens_->setRankingAsk([this] { return rankingAsk_ && rankingAsk_(); });
        screens_->setNote([this](const std::string& text) {
            if (options_.note) options_.note(text);
        });
        screens_->setInvite([this](const std::string& name) {
            if (options_.log) options_.log("invite " + name);
            if (!invite_) {
                if (options_.note)
                    options_.note(desktopnote::text(DesktopNote::SignIn, options_.languageIndex));
                // False keeps the typed name in the field, since sendInvitation() clears it and
                // confirms only on true.
                return false;
            }
            invite_(name);
            return true;
        });
    }
    return *screens_;
}
