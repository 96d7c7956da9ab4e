#pragma once
// The terms agreement on Korean-language devices: decides at launch whether the agreement screen
// is due, keeps the acceptance in the key-value store ("AGREE_SAVETIME", "POLICY_VER",
// "CDN_CHKDAY") and checks the maker's policy-version file every few days.
#include <cstdint>
#include <string>

#include "app/services/GamePart.h"
#include "consent/ConsentConstants.h"
#include "engine/Engine.h"

class AgreeManager : public eng::Ref {
public:
    /// How far this run has stored what the policy check decided (never written to a file).
    enum class SaveState : uint8_t { NothingStored = 0, PolicyProcessed = 1, DefaultsStored = 2 };

    /// The game's terms agreement manager (app/services/GamePart.h); asserts that there is a
    /// game. Its web settings start from the environment (TORVANEL_POLICY_BASE_URL,
    /// TORVANEL_CDN_BASE_URL) or the HTTPS defaults.
    static AgreeManager* getInstance();

    /// The launch decision: true when the agreement screen must come first. May start a policy
    /// check whose reply only prepares the next launch.
    bool is_AgreeSceneView();
    /// Sends the GET for the policy file; a 200 reply goes to json_proc in a later frame.
    void cdn_connect();
    /// Parses and applies the policy file. Anything that is not a JSON object (nested at most
    /// consent::kMaxReplyDepth deep), or whose "version" is there but no 32-bit integer, is
    /// ignored: nothing is stored.
    void json_proc(const std::string& body);
    /// Stores the acceptance (the agreement screen's OK button): the processed policy file's
    /// version and days, or the built-in ones; never version 0, which would read as not accepted.
    void cdn_data_save();
    void click_service_policy();
    void click_personal_policy();

    /// The web page host of the policy pages (scheme and host, with or without a final "/").
    /// Only https is accepted, and plain http to this machine by its address (an IPv4 literal in
    /// 127.0.0.0/8, [::1] or localhost); anything else is refused (false) and the setting stays.
    bool setPolicyBaseUrl(const std::string& url);
    /// The content-delivery host the policy file is fetched from (scheme and host); same rule.
    bool setCdnBaseUrl(const std::string& url);
    /// The rule above.
    static bool isAcceptableBaseUrl(const std::string& url);
    const std::string& getPolicyBaseUrl() const { return policyBaseUrl_; }
    const std::string& getCdnBaseUrl() const { return cdnBaseUrl_; }
    /// The page URLs handed to the host (the package name percent-encoded).
    std::string servicePolicyUrl() const;
    std::string personalPolicyUrl() const;

    // Read by tests and the screens.
    const std::string& getPackageName() const { return packageName; }
    bool isShowAgreement() const { return showAgreement; }
    SaveState getSaveState() const { return saveState; }
    int32_t getFetchedPolicyVer() const { return fetchedPolicyVer; }
    int32_t getFetchedCheckDays() const { return fetchedCheckDays; }

    /// The host's device language code; "" without the host method.
    static std::string agm_getDeviceLanguage();
    /// The host's package name; "" without the host method.
    static std::string agm_getPackageName();
    static void agm_openUrl(const std::string& url);

private:
    friend class GamePart<AgreeManager>;
    AgreeManager();
    ~AgreeManager() override = default;
    std::string pageUrl(const char* page) const;

    /// Counts managers ever created, so a reply meant for a released one is recognised.
    static uint64_t generation_;

    std::string packageName;
    std::string osName;
    bool showAgreement = false;
    int32_t savedPolicyVer = 0;
    int32_t savedCheckDays = 0;
    int32_t fetchedPolicyVer = 0;
    int32_t fetchedCheckDays = 0;
    int64_t nowTime = 0;
    SaveState saveState = SaveState::NothingStored;

    uint64_t myGeneration_ = 0;
    std::string policyBaseUrl_;
    std::string cdnBaseUrl_;
};
