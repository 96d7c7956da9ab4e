#pragma once
// A plain-HTTP server on 127.0.0.1 for the policy check: it runs on its own thread, answers every
// request with the reply set last (or holds the connection silent until it stops), and records
// the request lines. Stopping it (the destructor) closes everything and joins the thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PolicyServer {
public:
    PolicyServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_, 4) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        worker_ = std::thread([this] { serve(); });
    }
    ~PolicyServer() {
        stop_ = true;
        if (worker_.joinable()) worker_.join();
        for (int fd : held_) ::close(fd);
        ::close(listener_);
    }
    PolicyServer(const PolicyServer&) = delete;
    PolicyServer& operator=(const PolicyServer&) = delete;

    /// "http://127.0.0.1:PORT", the base URL of this server.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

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
    void answerHeld() {
        std::vector<int> fds;
        std::string response;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fds.swap(held_);
            response = response_;
        }
        for (int fd : fds) {
            sendAll(fd, response);
            ::close(fd);
        }
    }
    /// The request lines ("GET /path HTTP/1.1") received so far.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;  // wakes up to notice stop_
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string request;
            char buffer[2048];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
                pollfd c{fd, POLLIN, 0};
                if (::poll(&c, 1, 2000) <= 0) break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            std::string response;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request.substr(0, request.find("\r\n")));
                if (hold_) {
                    held_.push_back(fd);
                    continue;
                }
                response = response_;
            }
            sendAll(fd, response);
            ::close(fd);
        }
    }
    static void sendAll(int fd, const std::string& response) {
        size_t sent = 0;
        while (sent < response.size()) {
            const ssize_t n = ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string response_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    bool hold_ = false;
    std::vector<int> held_;
    std::vector<std::string> requests_;
};

/// A loopback port nobody listens on.
inline int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}
