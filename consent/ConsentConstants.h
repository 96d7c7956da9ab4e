#pragma once
// The consent screens' numbers: key-value keys, policy defaults, web settings, the
// agreement screen's tags and pictures, the consent poll.
#include <cstddef>
#include <cstdint>

#include "engine/core/Types.h"

namespace consent {

// ---- terms agreement --------------------------------------------------------------------------------
inline constexpr const char* kKeySaveTime = "AGREE_SAVETIME";
inline constexpr const char* kKeyPolicyVer = "POLICY_VER";
inline constexpr const char* kKeyCheckDays = "CDN_CHKDAY";
/// Stored when the player accepts before any policy file arrived in this run.
inline constexpr int32_t kDefaultPolicyVer = 20220101;
inline constexpr int32_t kDefaultCheckDays = 7;
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr const char* kOsName = "aos";
inline constexpr const char* kPolicyPath = "/policy_ver_check/policy.json";
inline constexpr const char* kDefaultPolicyBaseUrl = "https://policy.brelvox.com/";
inline constexpr const char* kDefaultCdnBaseUrl = "https://cdn.brelvox.com";
inline constexpr const char* kPolicyBaseUrlEnv = "TORVANEL_POLICY_BASE_URL";
inline constexpr const char* kCdnBaseUrlEnv = "TORVANEL_CDN_BASE_URL";
/// The policy file is a few dozen bytes; a longer reply is not it.
inline constexpr size_t kMaxReplyBytes = 16 * 1024;
/// It is one flat object, too: a reply nested deeper than this is not it either, and is not read
/// as deep as the JSON reader would go (a thousand levels, one recursion each).
inline constexpr int kMaxReplyDepth = 16;
/// Seconds: to connect, and for the whole transfer.
inline constexpr long kConnectTimeout = 10;
inline constexpr long kTransferTimeout = 20;

/// Buttons of the agreement screen, told apart by their tags.
enum AgreeTag : int {
    kTagServiceBox = 0,
    kTagPrivacyBox = 1,
    kTagServiceLink = 2,
    kTagPrivacyLink = 3,
    kTagOk = 4,
};
/// The tap area of a check-box row, from the row's left edge where the box is.
inline constexpr eng::Size kCheckRowSize{200, 70};
/// From the row's left edge to the check mark, in units.
inline constexpr float kCheckMarkInset = 9.f;
inline constexpr eng::Color3B kOkDisabledTint{120, 120, 120};
inline constexpr const char* kPicBoard = "agree/Board.png";
inline constexpr const char* kPicInBoard = "agree/InBoard.png";
inline constexpr const char* kPicServiceRow = "agree/CheckButton_Service.png";
inline constexpr const char* kPicPrivacyRow = "agree/CheckButton_Privacy.png";
inline constexpr const char* kPicLink = "agree/LinkButton.png";
inline constexpr const char* kPicOk = "agree/OkButton.png";
inline constexpr const char* kPicCheck = "agree/Check.png";

// ---- privacy consent ------------------------------------------------------------------------------------
inline constexpr float kPollSeconds = 0.5f;
inline constexpr int kTagLoading = 18;
inline constexpr const char* kPicLoading = "gdpr/gdpr_img_loading.webp";
/// The loading picture turns this much every kLoadingStepSeconds, forever.
inline constexpr float kLoadingStepDegrees = 30.f;
inline constexpr float kLoadingStepSeconds = 0.1f;
/// How long the privacy-options layer stays before it removes itself, in seconds.
inline constexpr float kPrivacyLayerSeconds = 0.1f;

}  // namespace consent
