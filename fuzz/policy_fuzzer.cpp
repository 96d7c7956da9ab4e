// The terms agreement's policy reply handler (AgreeManager::json_proc) under any bytes, in each of
// the three moments a reply can meet: an accepted player's due check, a first launch before the
// player taps OK, and a first launch after it. The first input byte picks the moment; the rest is
// the body. Afterwards the key-value store reads back from its file exactly as it is in memory,
// and what it holds is what the rules say:
// - accepted: a reply that is no policy file (not a JSON object, or a "version" there that is no
//   32-bit integer) stores nothing; a policy file renews the time, and withdraws the acceptance
//   exactly when its version (0 when it names none) is not the accepted one, else takes its days;
// - OK after the reply: the acceptance stored is never version 0, which would read as "not
//   accepted": the file's version and days, the built-in version for a file without one, the
//   built-in ones for a reply that is no policy file;
// - OK before the reply: the built-in version and days stay whatever the reply says.
#include <json/json.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ScratchDir.h"
#include "app/Game.h"
#include "consent/AgreeManager.h"
#include "consent/ConsentConstants.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "host/Host.h"

namespace {

constexpr int64_t kNow = 1767225600;
constexpr int64_t kDay = 86400;
constexpr int kAcceptedVersion = 20240301;
constexpr int kAcceptedDays = 7;
// The check goes to a loopback port nobody listens on; its own reply never comes in this run.
constexpr const char* kNoPolicyServer = "http://127.0.0.1:1";

void fail(const char* what) {
    std::fprintf(stderr, "policy reply: %s\n", what);
    __builtin_trap();
}

/// The body as a policy file, read as the game reads JSON: an object, whole, with nothing after,
/// nested no deeper than a policy file is.
std::optional<Json::Value> policyFile(const std::string& body) {
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    builder["stackLimit"] = consent::kMaxReplyDepth;
    Json::Value root;
    std::string errors;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!root.isObject()) return std::nullopt;
    if (root.isMember("version") && !root["version"].isInt()) return std::nullopt;
    return root;
}

struct Stored {
    std::string time;
    int version;
    int days;
    bool operator==(const Stored&) const = default;
};

Stored stored() {
    auto* store = eng::KeyValueStore::getInstance();
    return {store->getStringForKey(consent::kKeySaveTime), store->getIntegerForKey(consent::kKeyPolicyVer),
            store->getIntegerForKey(consent::kKeyCheckDays)};
}

/// The store as the next launch finds it equals the one in memory.
void checkReadsBack() {
    const Stored before = stored();
    const eng::ValueMap all = eng::KeyValueStore::getInstance()->values();
    eng::KeyValueStore::destroyInstance();
    if (eng::KeyValueStore::getInstance()->values() != all || stored() != before)
        fail("the store does not read back");
}

enum class Moment : uint8_t { ACCEPTED_CHECK, OK_AFTER_REPLY, OK_BEFORE_REPLY };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto moment = static_cast<Moment>(data[0] % 3);
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::optional<Json::Value> file = policyFile(body);

    ::unlink((fuzz::scratchDir() + eng::KeyValueStore::kFileName).c_str());
    const eng::Engine engine(eng::headless::backend());  // a fresh one for every input
    eng::FileUtils::getInstance()->setWritablePath(fuzz::scratchDir());
    eng::Clock::setFixed(kNow);
    host::registerMethod(host::method::agm_getLanguage,
                         [](const std::vector<host::Arg>&) { return host::Result(std::string("ko")); });
    {
        Game game;  // owns the manager for this input
        auto* store = eng::KeyValueStore::getInstance();
        if (moment == Moment::ACCEPTED_CHECK) {
            store->setStringForKey(consent::kKeySaveTime, std::to_string(kNow - kAcceptedDays * kDay));
            store->setIntegerForKey(consent::kKeyPolicyVer, kAcceptedVersion);
            store->setIntegerForKey(consent::kKeyCheckDays, kAcceptedDays);
            store->flush();
        }
        AgreeManager* manager = AgreeManager::getInstance();
        if (!manager->setCdnBaseUrl(kNoPolicyServer)) fail("the loopback base is refused");
        const bool screen = manager->is_AgreeSceneView();
        if (screen != (moment != Moment::ACCEPTED_CHECK)) fail("the launch decision is wrong");

        if (moment == Moment::OK_BEFORE_REPLY) manager->cdn_data_save();
        manager->json_proc(body);
        if (moment == Moment::OK_AFTER_REPLY) manager->cdn_data_save();
        checkReadsBack();

        const std::string now = std::to_string(kNow);
        const Stored after = stored();
        Stored expected{};
        switch (moment) {
            case Moment::ACCEPTED_CHECK: {
                expected = {std::to_string(kNow - kAcceptedDays * kDay), kAcceptedVersion, kAcceptedDays};
                if (!file) break;
                const Json::Value& days = (*file)["chkday"];
                const int version = file->isMember("version") ? (*file)["version"].asInt() : 0;
                expected.time = now;
                if (version != kAcceptedVersion)
                    expected.version = 0;  // a new policy: asked again at the next launch
                else
                    expected.days = days.isInt() ? days.asInt() : consent::kDefaultCheckDays;
                break;
            }
            case Moment::OK_AFTER_REPLY: {
                expected = {now, consent::kDefaultPolicyVer, consent::kDefaultCheckDays};
                if (!file) break;
                const Json::Value& days = (*file)["chkday"];
                const int version = file->isMember("version") ? (*file)["version"].asInt() : 0;
                if (version != 0) expected.version = version;
                expected.days = days.isInt() ? days.asInt() : consent::kDefaultCheckDays;
                break;
            }
            case Moment::OK_BEFORE_REPLY:
                expected = {now, consent::kDefaultPolicyVer, consent::kDefaultCheckDays};
                break;
        }
        if (after != expected) {
            std::fprintf(stderr, "stored %s %d %d, expected %s %d %d\n", after.time.c_str(), after.version,
                         after.days, expected.time.c_str(), expected.version, expected.days);
            fail("the store holds what the rules do not say");
        }
        if (moment != Moment::ACCEPTED_CHECK && after.version == 0) fail("an acceptance reads as none");

        // The check's own reply (refused) arrives, and changes nothing.
        eng::HttpClient::getInstance()->waitUntilIdle(10);
        eng::HttpClient::pump();
        if (stored() != after) fail("a refused check changed the store");
    }
    host::clearRegistry();
    return 0;
}
