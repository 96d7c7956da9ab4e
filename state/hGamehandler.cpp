#include "state/hGamehandler.h"

#include <climits>
#include <cstdint>

#include "app/services/AppConstants.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "engine/core/Application.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "state/NationWordTable.h"
#include "state/RecordConstants.h"

namespace {

hGamehandler::PhaseObserver g_phaseObserver = nullptr;
void* g_phaseObserverContext = nullptr;

// Records grow one step at a time; a damaged file may start them at the top of the range, and
// the count must then stay there rather than wrap.
int32_t addClamped(int32_t a, int64_t b) {
    const int64_t sum = int64_t{a} + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

std::string decimal(int32_t v) {
    return std::to_string(v);
}  // the "%d" form

// The records that the sound manager and the bridge hold, and the reports the bridge carries.
hSound* sound() {
    return hSound::sharedInstand();
}
hNetworkMessage* bridge() {
    return hNetworkMessage::SharedInstance();
}
int32_t languageIndex() {
    return bridge()->languageIndex;
}

}  // namespace

template <size_t N>
void hGamehandler::reportSteps(int64_t value, const records::AchievementStep (&steps)[N]) {
    for (const records::AchievementStep& step : steps) {
        if (value >= step.threshold) bridge()->JniMessage(HostMessage::Achievement, step.index);
    }
}

bool hGamehandler::soundSwitch() const {
    return sound()->soundOn;
}

void hGamehandler::soundSwitchSaved(bool on) const {
    hSound* s = sound();
    s->soundOn = on;
    if (!on)
        s->Sound_StopBg();
    else if (gameMode == GameMode::Menu)
        s->Sound_StartBg();  // the menu music plays only in the front end
}

int32_t hGamehandler::onlinePoints() const {
    return bridge()->meInfo->point;
}

void hGamehandler::setOnlinePoints(int32_t total) {
    bridge()->meInfo->point = total;
}

void hGamehandler::report(HostMessage code, int32_t value) {
    bridge()->JniGooglePlayMsgInt(code, value);
}

hGamehandler* hGamehandler::sharedInstand() {
    return GamePart<hGamehandler>::get();
}

std::string hGamehandler::recordPath() {
    return eng::FileUtils::getInstance()->getWritablePath() + kRecordFile;
}

std::optional<eng::ValueMap> hGamehandler::readRecordFile(const std::string& path) {
    auto* files = eng::FileUtils::getInstance();
    // The record file is a few hundred bytes; anything far larger is not ours.
    std::optional<std::string> text = files->getStringFromFile(path, records::kMaxRecordFileBytes);
    if (!text) return std::nullopt;
    return eng::plist::parseDictionary(*text);
}

void hGamehandler::gameData_Load() {
    std::optional<eng::ValueMap> map = readRecordFile(recordPath());
    if (!map) return;  // missing or unreadable: the initial values stay
    lastGoodFile_ = *map;

    // A key that is there sets its field; a string that is not a number reads as 0.
    auto load = [&](const char* key, auto&& store) {
        auto it = map->find(key);
        if (it != map->end()) store(it->second.asInt());
    };
    load(records::kKeyWinCount, [&](int v) { winCount = v; });
    load(records::kKeyLoseCount, [&](int v) { loseCount = v; });
    load(records::kKeyMultiGamePoint, [&](int v) { setOnlinePoints(v); });
    load(records::kKeySurvivalTopPoint, [&](int v) { survivalTopPoint = v; });
    load(records::kKeyGameStartCount, [&](int v) { gameStartCount = v; });
    load(records::kKeySound, [&](int v) { sound()->soundOn = v != 0; });
    load(records::kKeySurvivalPlayCount, [&](int v) { survivalPlayCount = v; });
    load(records::kKeyReview, [&](int v) { reviewDone = (v != 0); });
    load(records::kKeyLocalPlayerCount, [&](int v) { localPlayerCount = v; });
}

void hGamehandler::gameData_Save(_saveGameDataKind kind, int value) {
    const std::string path = recordPath();
    auto* files = eng::FileUtils::getInstance();
    const bool exists = files->isFileExist(path);
    std::optional<eng::ValueMap> read = exists ? readRecordFile(path) : std::nullopt;
    const bool damaged = exists && !read;
    if (read) lastGoodFile_ = *read;
    // A file that breaks during the run must not take the records it held with it: the save then
    // starts from those keys, filled from memory. Missing, or damaged since before the first good
    // read, it starts empty.
    eng::ValueMap map = read ? std::move(*read) : damaged ? recoverFromMemory() : eng::ValueMap{};
    // A save whose write failed left the file behind memory: this one writes what it meant to.
    if (unsaved_) map = *unsaved_;
    switch (kind) {
        case _saveGameDataKind::Win:
            winCount = addClamped(winCount, 1);
            map[records::kKeyWinCount] = decimal(winCount);
            reportSteps(winCount, records::kWinSteps);
            report(HostMessage::WinCount, winCount);
            break;
        case _saveGameDataKind::Lose:
            loseCount = addClamped(loseCount, 1);
            map[records::kKeyLoseCount] = decimal(loseCount);
            break;
        case _saveGameDataKind::SurvivalTop:
            survivalTopPoint = value;
            map[records::kKeySurvivalTopPoint] = decimal(survivalTopPoint);
            setAchevementRecode(_achievementType::SurvivalScore, value);
            report(HostMessage::SurvivalTopScore, survivalTopPoint);
            break;
        case _saveGameDataKind::MultiPoint:
            setOnlinePoints(addClamped(onlinePoints(), value));
            map[records::kKeyMultiGamePoint] = decimal(onlinePoints());
            setAchevementRecode(_achievementType::OnlinePoint, value);
            report(HostMessage::OnlineTotal, onlinePoints());
            break;
        case _saveGameDataKind::GameStart: {
            const int32_t old = gameStartCount;
            gameStartCount = addClamped(gameStartCount, 1);
            if (old <= records::kLaunchCountLimit) map[records::kKeyGameStartCount] = decimal(gameStartCount);
            break;
        }
        case _saveGameDataKind::SoundSwitch:
            soundSwitchSaved(value != 0);
            map[records::kKeySound] = decimal(soundSwitch() ? 1 : 0);
            break;
        case _saveGameDataKind::SurvivalTip: {
            const int32_t old = survivalPlayCount;
            survivalPlayCount = addClamped(survivalPlayCount, 1);
            // The tip stops showing at 5: later dismissals leave the file as it is.
            if (old > records::kSurvivalTipLimit - 1) return;
            map[records::kKeySurvivalPlayCount] = decimal(survivalPlayCount);
            break;
        }
        case _saveGameDataKind::ReviewShown:
            map[records::kKeyReview] = decimal(value);
            reviewDone = (value != 0);
            break;
        case _saveGameDataKind::LocalPlayerCount:
            map[records::kKeyLocalPlayerCount] = decimal(value);
            localPlayerCount = value;
            break;
        default:
            break;  // an unknown kind changes nothing; the file is still rewritten
    }

    // This save starts a fresh file; the unreadable one is kept beside it rather than lost, and
    // where it cannot be kept it is not written over.
    const std::string keptAt = damaged ? keepDamagedFile(path) : std::string();
    if (damaged && keptAt.empty()) {
        saveFailed(std::move(map), path);
        return;
    }
    // A failed write leaves the old file whole (the write is atomic) and the new values in memory.
    if (files->writeValueMapToFile(map, path)) {
        lastGoodFile_ = std::move(map);
        unsaved_.reset();
        return;
    }
    if (!keptAt.empty()) {
        // No fresh file took its place: the damaged one goes back, so that the next save finds it
        // unreadable again and rebuilds from memory instead of finding no file and starting empty.
        // Where even that fails, the next save finds no file and writes the records in memory.
        (void)files->renameFile(keptAt, path);
    }
    saveFailed(std::move(map), path);
}

void hGamehandler::saveFailed(eng::ValueMap unsaved, const std::string& path) {
    unsaved_ = std::move(unsaved);
    if (saveFailureSaid_) return;
    saveFailureSaid_ = true;
    // Said once a run, on the platform's log (standard error off the phone), which a host that
    // keeps a log of its own also gets.
    const std::string line =
        "cannot save the records to " + path + "; they stay in memory and the next save tries again";
    eng::platformLog(app::kLogTag, line.c_str());
}

std::string hGamehandler::keepDamagedFile(const std::string& path) {
    auto* files = eng::FileUtils::getInstance();
    const std::string bad = files->getWritablePath() + kDamagedRecordFile;
    // Only a name where nothing stands takes it, so that nothing kept before is ever replaced.
    for (int spare = 0; spare <= kDamagedRecordFileLastName; ++spare) {
        std::string name = spare == 0 ? bad : bad + "." + std::to_string(spare);
        if (files->renameFileToNewName(path, name)) return name;
    }
    return {};
}

eng::ValueMap hGamehandler::recoverFromMemory() const {
    eng::ValueMap map = lastGoodFile_;  // keys that are not ours keep their last value
    auto refresh = [&](const char* key, int32_t inMemory) {
        auto it = map.find(key);
        if (it != map.end()) it->second = decimal(inMemory);
    };
    // The counted-up-to records are no longer written past their limit; beyond it the file's last
    // text is what it would still hold.
    auto refreshCounted = [&](const char* key, int32_t inMemory, int32_t highestWritten) {
        if (inMemory <= highestWritten) refresh(key, inMemory);
    };
    refresh(records::kKeyWinCount, winCount);
    refresh(records::kKeyLoseCount, loseCount);
    refresh(records::kKeyMultiGamePoint, onlinePoints());
    refresh(records::kKeySurvivalTopPoint, survivalTopPoint);
    refreshCounted(records::kKeyGameStartCount, gameStartCount, records::kLaunchCountLimit + 1);
    refresh(records::kKeySound, soundSwitch() ? 1 : 0);
    refreshCounted(records::kKeySurvivalPlayCount, survivalPlayCount, records::kSurvivalTipLimit);
    refresh(records::kKeyReview, reviewDone ? 1 : 0);
    refresh(records::kKeyLocalPlayerCount, localPlayerCount);
    return map;
}

void hGamehandler::setAchevementRecode(_achievementType type, int value) {
    switch (type) {
        case _achievementType::Win:
            reportSteps(value, records::kWinSteps);
            break;
        case _achievementType::SurvivalScore:
            reportSteps(value, records::kSurvivalSteps);
            break;
        case _achievementType::EnemyDestroyed:
            report(HostMessage::EnemyDestroyed, value);
            break;
        case _achievementType::LocalMatch:
            bridge()->JniMessage(HostMessage::Achievement, records::kLocalMatchAchievement);
            break;
        case _achievementType::OnlinePoint:
            // The online steps go by the total, not by the points just gained.
            reportSteps(onlinePoints(), records::kOnlineSteps);
            report(HostMessage::OnlineGained, value);
            break;
        default:
            break;
    }
}

const char* hGamehandler::getTipLine(int line) const {
    return nationword::tipLine(line, languageIndex());
}

const char* hGamehandler::getNationWord(_nationWord word) const {
    // nationword::lookup gives " " for word 1 and anything outside 0..12, and reads a language
    // index outside 0..15 (the host only reports 0..15) as English rather than past the table.
    return nationword::lookup(static_cast<int>(word), languageIndex());
}

void hGamehandler::enterPhase(TurnPhase next) {
    if (next == TurnPhase::Sleeping) return;  // passed to the HUD's phase change, never held
    const TurnPhase from = turnPhase;
    turnPhase.value_ = next;
    if (from != next && g_phaseObserver) g_phaseObserver(g_phaseObserverContext, from, next);
}

void hGamehandler::setPhaseObserver(PhaseObserver observer, void* context) {
    g_phaseObserver = observer;
    g_phaseObserverContext = context;
}
