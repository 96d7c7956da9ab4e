#pragma once
// The desktop programs' way to the broker for an OnlineSession: libnats (NatsTransport) to the
// broker's URL, and a new player's key from libsodium.
#include <memory>
#include <string>

#include "OnlineSession.h"

/// `url`: "nats://user:password@host:port" or "tls://..."; `caFile` for tls://.
std::shared_ptr<OnlineSession::Network> natsNetwork(const std::string& url, const std::string& caFile);
