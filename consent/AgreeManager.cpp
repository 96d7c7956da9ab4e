#include "consent/AgreeManager.h"

#include <json/json.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "host/Host.h"

uint64_t AgreeManager::generation_ = 0;

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

/// An environment override when it names an acceptable host, else the built-in HTTPS default.
std::string settingFromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    if (value && *value && AgreeManager::isAcceptableBaseUrl(value)) return value;
    return fallback;
}

/// The leading decimal digits as a 64-bit value (0 when there are none). Saturates rather than
/// overflowing on absurdly long digit runs.
int64_t leadingDigits(const std::string& text) {
    int64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') break;
        const int digit = ch - '0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return std::numeric_limits<int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += char(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

/// A policy field as an int32. A "chkday" that is present but not an integer in range (text, a
/// boolean, a fraction, a huge number) is treated as missing, so its default applies.
int32_t intMember(const Json::Value& root, const char* key, int32_t fallback) {
    const Json::Value& v = root[key];
    if (v.isInt()) return v.asInt();
    return fallback;
}

/// A "version" that is there but is no int32 (text, a boolean, null, a fraction, a huge number)
/// tells nothing about the policy: read as 0 it would differ from the accepted version and
/// withdraw the acceptance at every check.
bool hasUnusableVersion(const Json::Value& root) {
    return root.isMember("version") && !root["version"].isInt();
}

std::string lld(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

}  // namespace

AgreeManager::AgreeManager()
    : myGeneration_(++generation_),
      policyBaseUrl_(settingFromEnvironment(consent::kPolicyBaseUrlEnv, consent::kDefaultPolicyBaseUrl)),
      cdnBaseUrl_(settingFromEnvironment(consent::kCdnBaseUrlEnv, consent::kDefaultCdnBaseUrl)) {}

bool AgreeManager::isAcceptableBaseUrl(const std::string& url) {
    if (startsWith(url, "https://")) return url.size() > 8;
    // Plain http only to this machine by its address (a test server), never the network.
    return startsWith(url, "http://") && eng::isLoopbackUrl(url);
}

bool AgreeManager::setPolicyBaseUrl(const std::string& url) {
    if (!isAcceptableBaseUrl(url)) return false;
    policyBaseUrl_ = url;
    return true;
}

bool AgreeManager::setCdnBaseUrl(const std::string& url) {
    if (!isAcceptableBaseUrl(url)) return false;
    cdnBaseUrl_ = url;
    return true;
}

AgreeManager* AgreeManager::getInstance() {
    return GamePart<AgreeManager>::get();
}

std::string AgreeManager::agm_getDeviceLanguage() {
    return host::callStaticString(host::method::agm_getLanguage).value_or("");
}

std::string AgreeManager::agm_getPackageName() {
    return host::callStaticString(host::method::agm_getPackage).value_or("");
}

void AgreeManager::agm_openUrl(const std::string& url) {
    host::callStaticVoid(host::method::agm_openUrl, {url});
}

bool AgreeManager::is_AgreeSceneView() {
    const std::string language = agm_getDeviceLanguage();
    if (language.size() < 2 || std::tolower(static_cast<unsigned char>(language[0])) != 'k' ||
        std::tolower(static_cast<unsigned char>(language[1])) != 'o')
        return false;

    packageName = agm_getPackageName();
    osName = consent::kOsName;
    showAgreement = false;
    savedPolicyVer = 0;
    savedCheckDays = 0;
    saveState = SaveState::NothingStored;
    nowTime = eng::Clock::now();

    auto* store = eng::KeyValueStore::getInstance();
    const std::string savedTime = store->getStringForKey(consent::kKeySaveTime, "");
    savedPolicyVer = store->getIntegerForKey(consent::kKeyPolicyVer, 0);
    savedCheckDays = store->getIntegerForKey(consent::kKeyCheckDays, 0);

    if (!savedTime.empty() && savedCheckDays != 0 && savedPolicyVer != 0) {
        const int64_t saved = leadingDigits(savedTime);
        if (saved == 0) {
            showAgreement = true;
            cdn_connect();
        } else {
            // Seconds to whole days, truncated toward zero; a saved time in the future gives a
            // negative count and so no check.
            const auto days = static_cast<int64_t>(
                (static_cast<double>(nowTime) - static_cast<double>(saved)) / consent::kSecondsPerDay);
            if (days >= savedCheckDays) cdn_connect();
        }
    } else {
        showAgreement = true;
        cdn_connect();
    }
    return showAgreement;
}

void AgreeManager::cdn_connect() {
    std::string base = cdnBaseUrl_;
    while (!base.empty() && base.back() == '/') base.pop_back();
    eng::HttpRequest request{.url = base + consent::kPolicyPath,
                             .connectTimeoutSeconds = consent::kConnectTimeout,
                             .totalTimeoutSeconds = consent::kTransferTimeout,
                             .maxBodyBytes = consent::kMaxReplyBytes,
                             // Plain http only passes isAcceptableBaseUrl for a server on this machine.
                             .allowPlainHttp = startsWith(base, "http://")};
    const uint64_t sender = myGeneration_;
    eng::HttpClient::getInstance()->get(std::move(request), [sender](const eng::HttpResponse& reply) {
        if (!reply.succeed || reply.statusCode != 200) return;
        // A reply for a manager that has since been released (the application ended and a new one
        // began) belongs to a launch that is over; applying it to a fresh manager would compare
        // against nothing and could withdraw a valid acceptance.
        AgreeManager* manager = GamePart<AgreeManager>::current();
        if (!manager || manager->myGeneration_ != sender) return;
        manager->json_proc(reply.body);
    });
}

void AgreeManager::json_proc(const std::string& body) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    builder["stackLimit"] = consent::kMaxReplyDepth;
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(body.data(), body.data() + body.size(), &root, &errors);
    } catch (const std::exception&) {
        parsed = false;  // too deeply nested and the like: not a policy file either
    }
    if (!parsed || !root.isObject() || hasUnusableVersion(root)) return;

    fetchedPolicyVer = intMember(root, "version", 0);
    fetchedCheckDays = intMember(root, "chkday", consent::kDefaultCheckDays);

    auto* store = eng::KeyValueStore::getInstance();
    if (saveState == SaveState::NothingStored) {
        saveState = SaveState::PolicyProcessed;
        if (!showAgreement) {
            if (fetchedPolicyVer != savedPolicyVer) {
                store->setIntegerForKey(consent::kKeyPolicyVer, 0);
                store->flush();
            } else if (fetchedCheckDays != savedCheckDays) {
                store->setIntegerForKey(consent::kKeyCheckDays, fetchedCheckDays);
                store->flush();
            }
        }
    }
    store->setStringForKey(consent::kKeySaveTime, lld(nowTime));
    store->flush();
}

void AgreeManager::cdn_data_save() {
    auto* store = eng::KeyValueStore::getInstance();
    if (saveState == SaveState::PolicyProcessed) {
        // A policy file without a usable "version" reads 0, and 0 stored here would mean "not
        // accepted": the player's OK would be lost and asked for again at every launch. The
        // built-in version stands in for the missing one.
        const int32_t version = fetchedPolicyVer != 0 ? fetchedPolicyVer : consent::kDefaultPolicyVer;
        store->setIntegerForKey(consent::kKeyPolicyVer, version);
        store->setIntegerForKey(consent::kKeyCheckDays, fetchedCheckDays);
        store->flush();
        return;
    }
    store->setStringForKey(consent::kKeySaveTime, lld(nowTime));
    store->setIntegerForKey(consent::kKeyPolicyVer, consent::kDefaultPolicyVer);
    store->setIntegerForKey(consent::kKeyCheckDays, consent::kDefaultCheckDays);
    store->flush();
    saveState = SaveState::DefaultsStored;
}

std::string AgreeManager::pageUrl(const char* page) const {
    std::string base = policyBaseUrl_;
    if (base.empty() || base.back() != '/') base += '/';
    return base + page + "?game=" + percentEncode(packageName) + "&lang=ko&os=" + percentEncode(osName);
}

std::string AgreeManager::servicePolicyUrl() const {
    return pageUrl("terms");
}
std::string AgreeManager::personalPolicyUrl() const {
    return pageUrl("personal");
}

void AgreeManager::click_service_policy() {
    agm_openUrl(servicePolicyUrl());
}
void AgreeManager::click_personal_policy() {
    agm_openUrl(personalPolicyUrl());
}
