#pragma once
// Online play's way to the broker in a browser, for an OnlineSession: each transport a link of the
// page's broker client (page/online.js, over the broker's WebSocket listener), whose inbox the
// transport empties when the host side drains it, once a frame on the main thread; a new player's
// key pair from the client's nkeys library and random tokens from the browser's random source.
// The frame codec, the reliable channels and the host codes stay host/online's.
#include <functional>
#include <memory>
#include <string>

#include "OnlineSession.h"

/// `url` is the broker's WebSocket address ("ws://host:port", "wss://..."); `kept` hears that the
/// player's files in the writable directory changed (the page then saves them).
std::shared_ptr<OnlineSession::Network> webNetwork(const std::string& url, std::function<void()> kept);
