#include "services/matchd/Registrar.h"

#include "host/online/Nkeys.h"
#include "host/online/Protocol.h"

namespace matchd {

Registrar::Registrar(online::Transport& transport, const Authority& authority, Limits limits,
                     std::optional<uint32_t> seed)
    : transport_(transport), authority_(authority), bucket_(limits.perSecond, limits.burst) {
    if (seed) {
        random_.seed(*seed);
    } else {
        std::random_device device;
        random_.seed((uint64_t(device()) << 32) | device());
    }
}

bool Registrar::start() {
    return transport_.connected() && transport_.subscribe(online::kRegisterSubject);
}

void Registrar::answer(const std::string& reply, const std::string& text) {
    transport_.publish(reply, std::vector<uint8_t>(text.begin(), text.end()));
}

void Registrar::poll(double now) {
    for (const online::TransportEvent& e : transport_.drain()) {
        if (e.kind != online::TransportEvent::Kind::MESSAGE || e.subject != online::kRegisterSubject)
            continue;
        // A guest's request comes through its account's import, whose answer subject the broker
        // makes ("_R_."); one of this account's own clients reads only "_INBOX." subjects. An
        // answer anywhere else would put the service's words on a subject of the sender's
        // choosing (a player's inbox, the service's own).
        if (e.reply.rfind("_R_.", 0) != 0 && e.reply.rfind("_INBOX.", 0) != 0) {
            ++counters_.bad;
            continue;
        }
        if (!bucket_.take(now)) {
            ++counters_.busy;
            answer(e.reply, "busy");
            continue;
        }
        const std::string key(e.data.begin(), e.data.end());
        if (!online::Nkey::isPublicKey(key, online::Nkey::Kind::USER)) {
            ++counters_.bad;
            answer(e.reply, "bad");
            continue;
        }
        // 64 random bits: two players meet on one id once in billions of registrations.
        uint64_t player = 0;
        while (player == 0) player = random_();
        ++counters_.registered;
        if (onRegistered_) onRegistered_(player, key);
        answer(e.reply, "ok " + online::playerIdText(player) + " " +
                            authority_.playerJwt(player, key, Authority::unixNow()));
    }
}

}  // namespace matchd
