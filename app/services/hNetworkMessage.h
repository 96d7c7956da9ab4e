#pragma once
// The library's single bridge to the phone's host: fire-and-forget calls to the static methods of
// the host's bridge class (the host::kBridgeClass rows of host/HostMethods.h), and what the host
// reports back through the exported callbacks (app/jni/). A node that is never added to a scene;
// it enters itself so that its own timers run. Main thread only: the host must deliver every
// callback on it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/services/GamePart.h"
#include "app/services/MessageStack.h"
#include "app/services/MultiPlayerInfo.h"
#include "engine/core/Node.h"
#include "host/HostMessage.h"
#include "host/HostMethods.h"

class hNetworkMessage : public eng::Node {
public:
    /// Texts go to the host in buffers of this size: at most 127 bytes and the terminator.
    static constexpr size_t kTextBuffer = 128;

    /// The game's bridge (app/services/GamePart.h): made with the game object, at once, so that
    /// every callback the host makes finds it; asserts that there is a game.
    static hNetworkMessage* SharedInstance();

    /// Enters the bridge by itself (its timers run although no scene holds it), with an empty
    /// event queue and the two participants' placeholders.
    bool init() override;

    // ---- calls to the host (nothing happens when the host lacks the method) -----------------
    /// host::method::doJniMessage: code, arg, 0.
    void JniMessage(HostMessage code, int32_t arg);
    /// host::method::doJniMessageInt: code, value, 0.
    void JniGooglePlayMsgInt(HostMessage code, int32_t value);
    /// host::method::doAnalytics_ScreenName.
    void analytics_ScreenName(const std::string& name);
    /// host::method::doAnalytics_Event with the three texts, in this order.
    void analytics_Event(const std::string& category, const std::string& action, const std::string& label);
    /// host::method::doMsgToast: a short on-screen note.
    void setToastMsg(const std::string& text);
    /// host::method::doGameCall: the catalogue entry's string.
    void moregameCall(const std::string& text);

    // ---- what the host reports (the exported callbacks end here) -------------------------------
    void doneCountryCode(int32_t value) { countryCode = value; }
    /// 0..15 in the message table's language order.
    void doneLangageCode(int32_t value) { languageIndex = value; }
    void doneNowVer(int32_t value) { nowVersion = value; }
    void doneGooPlayEnemyPoint(int32_t value) { enemyInfo->point = value; }
    /// A new name replaces the old one; nothing of the previous text is kept.
    void RiceiveEnemyName(const std::string& text) { enemyInfo->setName(text); }
    void setEnemyNation(const std::string& text) { enemyInfo->setNation(text); }
    void setMeNation(const std::string& text) { meInfo->setNation(text); }
    /// The player's own name, where the host knows it (the desktop's online session); until then
    /// the bottom panel shows the placeholder "me".
    void setMeName(const std::string& text) { meInfo->setName(text); }
    void setVer(const std::string& text) { versionName = text; }
    /// An online message as the host relays it; the bytes are only read during the call.
    void doneGooPlayMessage(const uint8_t* bytes, size_t length) { RiceiveGooglePlayMsg(bytes, length); }
    /// One online message; handed to the online message handler.
    void RiceiveGooglePlayMsg(const uint8_t* bytes, size_t length);

    /// Runs the exported callback `name` (the part after "Java_com_brelvox_Torvanel_Torvanel_",
    /// e.g. "doneLangageCode") with `arg` as its argument: a decimal integer for the int callbacks,
    /// the text itself for the text ones (bytes that are not UTF-8 read as U+FFFD, as they would
    /// through Java), the text's bytes for "doneGooPlayMessage". Hosts without
    /// a Java VM (the scenario driver) come in here. False for an unknown name or an int callback
    /// whose argument is not a 32-bit decimal integer (nothing happens then).
    static bool hostCallback(const std::string& name, const std::string& arg);

    /// Who handles online messages (the online match protocol). Without one they are ignored.
    using OnlineMessageHandler = std::function<void(const uint8_t* bytes, size_t length)>;
    void setOnlineMessageHandler(OnlineMessageHandler handler) { onlineHandler_ = std::move(handler); }

    /// Empties `eventQueue`, dropping the queue's references.
    void clearEventQueue() { eventQueue.clear(); }
    /// Appends a new event to `eventQueue`.
    void queueEvent(OnlineEvent event, int32_t value = 0);

    // ---- the invitation to an online match ------------------------------------------------------
    /// Runs testFun once, 0.1 s from now, on the bridge's own timer.
    void startInvitationTimer();
    /// The timer's target: the invitation notice on the running scene (depth 1000, tag 959),
    /// unless one is shown there already.
    void testFun(float dt);

    // ---- messages kept while a screen before the main menu runs -------------------------------
    /// An invitation stays open this long at the match service; one kept longer is stale.
    static constexpr float kKeptMessageLife = 60.f;
    /// Whether the running scene comes before the main menu (SceneTag::BeforeMenuScreen): the terms
    /// agreement or the privacy consent, which no online message may leave until the terms are
    /// accepted and the consent is done, or the intro, which the menu replaces a second later.
    bool beforeMenuRunning() const;
    /// Keeps one online message for the main menu, in place of any kept before; it is forgotten
    /// kKeptMessageLife seconds later.
    void keepForMenu(const uint8_t* bytes, size_t length);
    /// Forgets the kept message, if any (what it led to has ended).
    void dropKeptMessage();
    /// The main menu is reached: a message kept and still valid goes to the online message handler
    /// in the next frame, as if it arrived then.
    void menuReached();
    bool hasKeptMessage() const { return !keptMessage_.empty(); }

    // ---- state, in the order the host and the screens rely on -----------------------------
    /// Online events for the board scene, oldest first.
    std::vector<eng::RefPtr<MessageStack>> eventQueue;
    /// Shown as "Ver %s" by the options popup; none until the host reports it.
    std::optional<std::string> versionName;
    int32_t countryCode = 0;
    /// Language of every localised text and picture, 0..15 (0 English, 1 Korean, ...).
    int32_t languageIndex = 0;
    int32_t nowVersion = 0;
    bool signedIn = false;
    bool matchReady = false;
    bool matchCancelled = false;
    eng::RefPtr<MultiPlayerInfo> meInfo;
    eng::RefPtr<MultiPlayerInfo> enemyInfo;

private:
    friend class GamePart<hNetworkMessage>;
    hNetworkMessage() = default;
    ~hNetworkMessage() override = default;

    void textCall(const host::Method& method, const std::vector<std::string>& texts);
    OnlineMessageHandler onlineHandler_;
    std::vector<uint8_t> keptMessage_;
};
