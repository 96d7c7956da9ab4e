#pragma once
// A plain-HTTP server on 127.0.0.1 for the policy check: it answers every request with the reply
// set last (or holds the connection silent until answerHeld() or its end), and records the
// request lines. Stopping it (the destructor) closes everything and joins its thread.
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

class PolicyServer {
public:
    PolicyServer() = default;
    PolicyServer(const PolicyServer&) = delete;
    PolicyServer& operator=(const PolicyServer&) = delete;

    /// "http://127.0.0.1:PORT", the base URL of this server.
    std::string base() const { return server_.url(""); }

    /// Every later request gets this status and body.
    void reply(int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        const char* reason = status == 200 ? "OK" : "Error";
        response_ = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                    "\r\nContent-Type: application/json\r\n" +
                    "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        hold_ = false;
    }
    /// Every later request is read and never answered.
    void holdReplies() {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_ = true;
    }
    /// Answers every request held so far with the reply set last, and closes them.
    void answerHeld() { server_.answerHeld(currentResponse()); }
    /// The request lines ("GET /path HTTP/1.1") received so far.
    std::vector<std::string> requests() {
        std::vector<std::string> lines = server_.requests();
        for (std::string& line : lines) line = line.substr(0, line.find("\r\n"));
        return lines;
    }

private:
    std::string currentResponse() {
        std::lock_guard<std::mutex> lock(mutex_);
        return response_;
    }

    // Declared before the server: its thread reads them until the server is gone.
    std::mutex mutex_;
    std::string response_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    bool hold_ = false;
    support::LoopbackServer server_{[this](const std::string&) {
        std::lock_guard<std::mutex> lock(mutex_);
        return hold_ ? std::string(support::LoopbackServer::kHold) : response_;
    }};
};

using support::closedLoopbackPort;
