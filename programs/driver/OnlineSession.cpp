#include "OnlineSession.h"

#include <chrono>
#include <random>

#include "ScriptRunner.h"
#include "engine/Engine.h"
#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"

namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

OnlineSession::Made OnlineSession::create(GameDriver& driver, Options options) {
    const std::optional<uint64_t> id = online::PlayerIdentity::loadOrCreate(driver.writableDir());
    if (!id) return {nullptr, "cannot keep a player id in " + driver.writableDir()};
    online::OnlineHost::Identity identity;
    identity.player = *id;
    identity.name = options.name.empty() ? online::PlayerIdentity::defaultName() : options.name;
    identity.nation = online::PlayerIdentity::nationFromLocale(options.locale);
    identity.nonce = std::random_device{}();
    return {std::unique_ptr<OnlineSession>(new OnlineSession(driver, std::move(options), identity)), ""};
}

OnlineSession::OnlineSession(GameDriver& driver, Options options,
                             const online::OnlineHost::Identity& identity)
    : driver_(driver), options_(std::move(options)) {
    online::NatsTransport::Options t;
    t.url = options_.url;
    t.caFile = options_.caFile;
    t.name = online::playerIdText(identity.player);
    transport_ = std::make_unique<online::NatsTransport>(t);
    online::OnlineHost::GameCallbacks c;
    // Each is an exported callback of the game, called here on the main thread.
    c.message = [this](const std::vector<uint8_t>& bytes) { tellGame(bytes); };
    c.enemyName = [this](const std::string& name) { callGame("doneGooPlayEnemyName", name); };
    c.enemyNation = [this](const std::string& nation) { callGame("doneGooPlayEnemyNation", nation); };
    c.enemyPoint = [this](int32_t points) { callGame("doneGooPlayEnemyPoint", std::to_string(points)); };
    host_ = std::make_unique<online::OnlineHost>(*transport_, identity, c);
    if (!identity.nation.empty()) driver_.hostCallback("doneGooPlayNation", identity.nation);
}

OnlineSession::~OnlineSession() {
    host_.reset();
    transport_.reset();
}

void OnlineSession::tellGame(const std::vector<uint8_t>& bytes) {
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
    // The game's application in the background stops its frames; the heartbeats say so.
    host_->setBackground(!eng::Director::getInstance()->isAnimating());
    host_->poll(steadySeconds());
    if (!invited_ && !options_.invite.empty() && host_->signedIn()) {
        invited_ = true;
        host_->invite(options_.invite);
    }
}

std::string OnlineSession::describe() const {
    const auto& id = host_->identity();
    return "player " + online::playerIdText(id.player) + " \"" + id.name + "\"" +
           (id.nation.empty() ? std::string() : " (" + id.nation + ")") + " on " +
           online::NatsTransport::displayUrl(options_.url);
}
