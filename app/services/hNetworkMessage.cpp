#include "app/services/hNetworkMessage.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "app/services/SceneTags.h"
#include "app/services/ScreenFlow.h"
#include "host/Host.h"
#include "host/Utf8.h"

namespace {

constexpr size_t kInitialQueueRoom = 10;
/// From the host's invitation to its notice, in seconds.
constexpr float kInvitationDelay = 0.1f;
constexpr const char* kInvitationKey = "hNetworkMessage.testFun";
constexpr const char* kKeptLifeKey = "hNetworkMessage.keptMessageLife";
constexpr const char* kKeptDeliveryKey = "hNetworkMessage.keptMessageDelivery";

// What the host gets from a 128-byte text buffer: at most 127 bytes, and never half a character
// (a cut multi-byte character would not be valid text for the host).
std::string inTextBuffer(const std::string& text) {
    // A NUL ends a C buffer: what follows it never reaches the host.
    const std::string upToNul = text.substr(0, std::strlen(text.c_str()));
    return host::truncateUtf8(upToNul, hNetworkMessage::kTextBuffer - 1);
}

bool parseInt32(const std::string& text, int32_t& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && first != last;
}

}  // namespace

hNetworkMessage* hNetworkMessage::SharedInstance() {
    return GamePart<hNetworkMessage>::get();
}

bool hNetworkMessage::init() {
    if (!eng::Node::init()) return false;
    onEnter();  // never added to a scene: entering by itself lets its own timers run
    versionName.reset();
    eventQueue.clear();
    eventQueue.reserve(kInitialQueueRoom);
    meInfo = eng::RefPtr<MultiPlayerInfo>::adopt(MultiPlayerInfo::createWithInfo(-1, 0, "none", "me"));
    enemyInfo = eng::RefPtr<MultiPlayerInfo>::adopt(MultiPlayerInfo::createWithInfo(-1, 0, "none", "Enemy"));
    return true;
}

void hNetworkMessage::JniMessage(HostMessage code, int32_t arg) {
    host::callStaticVoid(host::method::doJniMessage, {static_cast<int32_t>(code), arg, int32_t{0}});
}

void hNetworkMessage::JniGooglePlayMsgInt(HostMessage code, int32_t value) {
    host::callStaticVoid(host::method::doJniMessageInt, {static_cast<int32_t>(code), value, int32_t{0}});
}

void hNetworkMessage::analytics_ScreenName(const std::string& name) {
    textCall(host::method::doAnalytics_ScreenName, {name});
}

void hNetworkMessage::analytics_Event(const std::string& category, const std::string& action,
                                      const std::string& label) {
    textCall(host::method::doAnalytics_Event, {category, action, label});
}

void hNetworkMessage::setToastMsg(const std::string& text) {
    textCall(host::method::doMsgToast, {text});
}

void hNetworkMessage::moregameCall(const std::string& text) {
    textCall(host::method::doGameCall, {text});
}

void hNetworkMessage::textCall(const host::Method& method, const std::vector<std::string>& texts) {
    std::vector<host::Arg> args;
    args.reserve(texts.size());
    for (const std::string& t : texts) args.emplace_back(inTextBuffer(t));
    host::callStaticVoid(method, args);
}

void hNetworkMessage::RiceiveGooglePlayMsg(const uint8_t* bytes, size_t length) {
    if (!onlineHandler_) return;
    // A copy: the handler may replace itself (or release the bridge's state) while it runs.
    OnlineMessageHandler handler = onlineHandler_;
    handler(bytes, length);
}

void hNetworkMessage::queueEvent(OnlineEvent event, int32_t value) {
    eventQueue.push_back(eng::RefPtr<MessageStack>::adopt(MessageStack::createWithStack(event, value)));
}

void hNetworkMessage::startInvitationTimer() {
    scheduleOnce([this](float dt) { testFun(dt); }, kInvitationDelay, kInvitationKey);
}

void hNetworkMessage::testFun(float) {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    ScreenFlow* flow = ScreenFlow::current();
    if (!running || !flow || running->getChildByTag(SceneTag::InvitationNotice)) return;
    if (eng::Layer* notice = flow->invitationNotice())
        running->addChild(notice, SceneDepth::InvitationNotice, SceneTag::InvitationNotice);
}

bool hNetworkMessage::beforeMenuRunning() const {
    const eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    return running && running->getChildByTag(SceneTag::BeforeMenuScreen);
}

void hNetworkMessage::keepForMenu(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return;
    keptMessage_.assign(bytes, bytes + length);
    // Its life starts again with it.
    unschedule(kKeptDeliveryKey);
    unschedule(kKeptLifeKey);
    scheduleOnce([this](float) { dropKeptMessage(); }, kKeptMessageLife, kKeptLifeKey);
}

void hNetworkMessage::dropKeptMessage() {
    keptMessage_.clear();
    unschedule(kKeptLifeKey);
    unschedule(kKeptDeliveryKey);
}

void hNetworkMessage::menuReached() {
    if (keptMessage_.empty()) return;
    // In the next frame: the menu is then the running scene, and a message that changes the
    // screen replaces the menu rather than being replaced by it.
    scheduleOnce(
        [this](float) {
            const std::vector<uint8_t> message = std::exchange(keptMessage_, {});
            unschedule(kKeptLifeKey);
            RiceiveGooglePlayMsg(message.data(), message.size());
        },
        0.f, kKeptDeliveryKey);
}

bool hNetworkMessage::hostCallback(const std::string& name, const std::string& arg) {
    using IntSetter = void (hNetworkMessage::*)(int32_t);
    using TextSetter = void (hNetworkMessage::*)(const std::string&);
    struct IntCallback {
        const char* name;
        IntSetter set;
    };
    struct TextCallback {
        const char* name;
        TextSetter set;
    };
    static constexpr IntCallback kInts[] = {
        {"doneCountryCode", &hNetworkMessage::doneCountryCode},
        {"doneLangageCode", &hNetworkMessage::doneLangageCode},
        {"doneNowVer", &hNetworkMessage::doneNowVer},
        {"doneGooPlayEnemyPoint", &hNetworkMessage::doneGooPlayEnemyPoint},
    };
    static constexpr TextCallback kTexts[] = {
        {"doneGooPlayEnemyName", &hNetworkMessage::RiceiveEnemyName},
        {"doneGooPlayEnemyNation", &hNetworkMessage::setEnemyNation},
        {"doneGooPlayNation", &hNetworkMessage::setMeNation},
        {"doneGooPlayName", &hNetworkMessage::setMeName},
        {"doneVerCode", &hNetworkMessage::setVer},
    };
    for (const IntCallback& c : kInts) {
        if (name != c.name) continue;
        int32_t value = 0;
        if (!parseInt32(arg, value)) return false;
        (SharedInstance()->*c.set)(value);
        return true;
    }
    for (const TextCallback& c : kTexts) {
        if (name != c.name) continue;
        // Through JNI a text always arrives as valid text; here any bytes can, and labels
        // show these texts, so a broken sequence becomes U+FFFD as it would through Java.
        (SharedInstance()->*c.set)(host::sanitizeUtf8(arg));
        return true;
    }
    if (name == "doneGooPlayMessage") {
        SharedInstance()->doneGooPlayMessage(reinterpret_cast<const uint8_t*>(arg.data()), arg.size());
        return true;
    }
    return false;
}
