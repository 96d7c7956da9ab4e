#include "OnlineSession.h"

#include <chrono>
#include <random>

#include "ScriptRunner.h"
#include "engine/Engine.h"
#include "host/HostMessage.h"
#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"

namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

OnlineSession::Made OnlineSession::create(GameDriver& driver, Options options) {
    if (!options.network) return {nullptr, "no network to reach the broker with"};
    online::OnlineHost::Identity identity;
    if (auto registered = online::PlayerIdentity::registered(driver.writableDir())) {
        identity.player = *registered;
    } else if (options.guest.empty()) {
        const std::optional<uint64_t> id = online::PlayerIdentity::loadOrCreate(driver.writableDir());
        if (!id) return {nullptr, "cannot keep a player id in " + driver.writableDir()};
        identity.player = *id;
    }  // else: the id comes with the registration
    identity.name = options.name.empty() ? online::PlayerIdentity::defaultName() : options.name;
    identity.nation = online::PlayerIdentity::nationFromLocale(options.locale);
    identity.nonce = std::random_device{}();
    return {std::unique_ptr<OnlineSession>(new OnlineSession(driver, std::move(options), identity)), ""};
}

OnlineSession::OnlineSession(GameDriver& driver, Options options, online::OnlineHost::Identity identity)
    : driver_(driver), options_(std::move(options)), identity_(std::move(identity)) {
    if (identity_.player != 0) {
        const bool registered = online::PlayerIdentity::registered(driver_.writableDir()).has_value();
        makeHost(registered ? driver_.writableDir() + "/" + online::PlayerIdentity::kCredentialsFile : "");
    }
    if (!identity_.nation.empty()) driver_.hostCallback("doneGooPlayNation", identity_.nation);
    // The bottom panel shows the player's own name, not the placeholder.
    if (!identity_.name.empty()) driver_.hostCallback("doneGooPlayName", identity_.name);
}

void OnlineSession::makeHost(const std::string& credentials) {
    transport_ = options_.network->transport(online::playerIdText(identity_.player), credentials);
    online::OnlineHost::GameCallbacks c;
    // Each is an exported callback of the game, called here on the main thread.
    c.message = [this](const std::vector<uint8_t>& bytes) { tellGame(bytes); };
    c.enemyName = [this](const std::string& name) { callGame("doneGooPlayEnemyName", name); };
    c.enemyNation = [this](const std::string& nation) { callGame("doneGooPlayEnemyNation", nation); };
    c.enemyPoint = [this](int32_t points) { callGame("doneGooPlayEnemyPoint", std::to_string(points)); };
    host_ = std::make_unique<online::OnlineHost>(*transport_, identity_, c);
}

void OnlineSession::hostMessage(int32_t code, int32_t arg) {
    if (host_) {
        host_->hostMessage(code, arg);
        return;
    }
    // Not registered yet: a sign-in starts the registration, and goes on once it is done.
    if (code != static_cast<int32_t>(HostMessage::SignIn) || registration_) return;
    guest_ = options_.network->transport("guest", options_.guest);
    registration_ =
        std::make_unique<online::Registration>(*guest_, driver_.writableDir(), options_.network->keys());
    registration_->start(steadySeconds());
    signInAfterRegistration_ = true;
}

void OnlineSession::pollRegistration() {
    registration_->poll(steadySeconds());
    switch (registration_->state()) {
        case online::Registration::State::DONE:
            identity_.player = registration_->player();
            options_.network->kept();
            if (observer_) observer_("registered as player " + online::playerIdText(identity_.player));
            makeHost(driver_.writableDir() + "/" + online::PlayerIdentity::kCredentialsFile);
            if (signInAfterRegistration_) host_->hostMessage(static_cast<int32_t>(HostMessage::SignIn), 0);
            break;
        case online::Registration::State::FAILED:
            if (observer_) observer_("registration failed: " + registration_->error());
            tellGame({'g', 0});
            break;
        default:
            return;
    }
    registration_.reset();
    guest_.reset();
}

bool OnlineSession::askRanking(
    std::function<void(const online::OnlineHost::Ranking&, const std::string& ownName)> answer) {
    if (!host_ || !host_->signedIn()) return false;
    host_->setRankingCallback([answer = std::move(answer), name = host_->identity().name](
                                  const online::OnlineHost::Ranking& r) { answer(r, name); });
    host_->askRanking();
    return true;
}

void OnlineSession::idle(double seconds) {
    if (transport_)
        transport_->waitForEvent(seconds);
    else if (guest_)
        guest_->waitForEvent(seconds);
}

OnlineSession::~OnlineSession() {
    host_.reset();
    transport_.reset();
}

void OnlineSession::tellGame(const std::vector<uint8_t>& bytes) {
    // Signed out because the connection was refused (credentials, the broker's certificate): why,
    // for whoever reads the trace. The transport keeps a reason only for a failed connection.
    if (observer_ && bytes == std::vector<uint8_t>{'g', 0} && transport_ && !transport_->lastError().empty())
        observer_("sign-in failed: " + transport_->lastError());
    if (observer_) observer_("message " + ScriptRunner::byteWords(bytes));
    driver_.onlineMessage(bytes);
}

void OnlineSession::callGame(const std::string& callback, const std::string& arg) {
    if (observer_) {
        // The opponent chose its name: a line break in it must not make a line of its own.
        std::string shown = arg;
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = '?';
        observer_("callback " + callback + " " + shown);
    }
    driver_.hostCallback(callback, arg);
}

void OnlineSession::poll() {
    if (registration_) pollRegistration();
    if (!host_) return;
    // The game's application in the background stops its frames; the heartbeats say so.
    host_->setBackground(!eng::Director::getInstance()->isAnimating());
    host_->poll(steadySeconds());
    if (!invited_ && !options_.invite.empty() && host_->signedIn()) {
        invited_ = true;
        host_->invite(options_.invite);
    }
}

std::string OnlineSession::describe() const {
    if (!host_) return "a new player \"" + identity_.name + "\", to register on " + options_.network->where();
    const auto& id = host_->identity();
    return "player " + online::playerIdText(id.player) + " \"" + id.name + "\"" +
           (id.nation.empty() ? std::string() : " (" + id.nation + ")") + " on " + options_.network->where();
}
