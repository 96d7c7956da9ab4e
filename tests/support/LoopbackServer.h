#pragma once
// A plain-HTTP server on 127.0.0.1 for tests, on a thread of its own: each connection gets the
// handler's bytes for the request it sent, then is closed. A handler answering kHold keeps the
// connection open and silent until answerHeld() or the end of the server. The destructor closes
// every connection and joins the thread, whatever the client is doing.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

class LoopbackServer {
public:
    static constexpr const char* kHold = "<hold>";
    /// Gets the request as read (up to the end of its headers); gives the reply's bytes.
    using Handler = std::function<std::string(const std::string& request)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path, const char* scheme = "http") const;
    /// Connections accepted so far.
    int connections() const { return connections_; }
    /// Every request received so far, as read.
    std::vector<std::string> requests();
    /// Sends `reply` on every connection held so far and closes them.
    void answerHeld(const std::string& reply);

private:
    void run();
    void serve(int connection);

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    int current_ = -1;  // the connection being served, shut down by the destructor
    std::vector<std::string> requests_;
    std::vector<int> held_;
};

/// A socket listening on 127.0.0.1 at a free port, whose number goes to `port`; -1 when none
/// could be had.
int listenOnLoopback(int& port);
/// A loopback port nobody listens on: bound, read back, closed again.
int closedLoopbackPort();

}  // namespace support
