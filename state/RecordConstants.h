#pragma once
// The numbers of the record store: file keys, achievement thresholds and the counters' limits.
#include <cstddef>
#include <cstdint>

namespace records {

// Keys of "GameData.plist"; every value is the "%d" text of an integer.
constexpr const char* kKeyWinCount = "SaveKind_WinCount";
constexpr const char* kKeyLoseCount = "SaveKind_LoseCount";
constexpr const char* kKeyMultiGamePoint = "SaveKind_MultiGamePoint";
constexpr const char* kKeySurvivalTopPoint = "SaveKind_ServivialTopPoint";
constexpr const char* kKeyGameStartCount = "SaveKind_GameStartCount";
constexpr const char* kKeySound = "eSaveKind_Sound";
constexpr const char* kKeySurvivalPlayCount = "eSaveKind_SurvivalPlayCount";
constexpr const char* kKeyReview = "eSaveKind_Review";
constexpr const char* kKeyLocalPlayerCount = "eSaveKind_234PMode";

/// A record file is a few hundred bytes; a file beyond this is treated as unreadable.
constexpr size_t kMaxRecordFileBytes = 64 * 1024;

/// Launches are counted up to this; the stored count stops growing after it.
constexpr int32_t kLaunchCountLimit = 5;
/// The survival tip shows while fewer dismissals than this are stored.
constexpr int32_t kSurvivalTipLimit = 5;

/// One achievement: reached when the value is at least `threshold`.
struct AchievementStep {
    int64_t threshold;
    int index;
};

constexpr AchievementStep kWinSteps[] = {{1, 0}, {100, 1}, {500, 2}};
constexpr AchievementStep kSurvivalSteps[] = {{100, 3}, {500, 4}, {1000, 5}, {3000, 6}};
constexpr AchievementStep kOnlineSteps[] = {{300, 8}, {500, 9}, {1000, 10}, {3000, 11}};
/// Reached by starting any local multi-player match.
constexpr int kLocalMatchAchievement = 7;

}  // namespace records
