/*
 * Serves one connection at a time on a background thread: accept, read the request, ask the
 * handler, then reply or park the connection. The mutex guards the request log, the current
 * connection and the held ones, which the test's thread also touches. Whoever takes a descriptor
 * out of those fields has to close it.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

namespace {

void sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += size_t(n);
    }
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    // port_ is set before the thread starts and not changed later, so url() reads it without the
    // lock. On failure no thread starts and connections() stays 0.
    fd_ = listenOnLoopback(port_);
    if (fd_ < 0) return;
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);  // wakes accept()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (current_ >= 0) ::shutdown(current_, SHUT_RDWR);  // wakes recv() on a client that is slow
        for (int c : held_) ::shutdown(c, SHUT_RDWR);
    }
    if (thread_.joinable()) thread_.join();
    for (int c : held_) ::close(c);
    ::close(fd_);
}

std::string LoopbackServer::url(const std::string& path, const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackServer::answerHeld(const std::string& reply) {
    std::vector<int> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping under the lock hands the descriptors to this call alone, so the destructor
        // won't close them again, and sending happens without blocking the server thread.
        held.swap(held_);
    }
    for (int c : held) {
        sendAll(c, reply);
        ::close(c);
    }
}

void LoopbackServer::run() {
    while (!stopping_) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        {
            // Set under the lock that the destructor takes after stopping_: either it sees this
            // connection and shuts it down, or this sees stopping_.
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                ::close(c);
                return;
            }
            current_ = c;
        }
        ++connections_;
        serve(c);
    }
}

void LoopbackServer::serve(int c) {
    std::string request;
    char buf[4096];
    // Stops at the blank line after the headers, so a body is not waited for. The size is checked
    // before each read: 65535 bytes plus one full buffer gives at most 69631.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
        if (request.size() >= 4 && request.compare(0, 4, "GET ") != 0) break;  // not HTTP (TLS)
    }
    const std::string reply = handler_(request);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Logged before the reply goes out, so a client that has its answer will find its request
        // in requests().
        requests_.push_back(request);
        if (reply == kHold) {
            current_ = -1;
            // A destructor that already made its shutdowns would not see it: close it here.
            if (stopping_)
                ::close(c);
            else
                held_.push_back(c);
            return;
        }
    }
    sendAll(c, reply);
    ::shutdown(c, SHUT_WR);
    // Closing with unread input can reset the connection and lose the reply, so the rest is
    // drained until the client closes or the destructor shuts the socket down.
    while (::recv(c, buf, sizeof buf, 0) > 0) {
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the close, since the system may reuse the number and the destructor would
        // then shut down an unrelated descriptor.
        current_ = -1;
    }
    ::close(c);
}

int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() then reads back which one.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    if (fd >= 0) ::close(fd);
    // Port 9 (discard) is closed on a machine that runs no such service.
    return bound ? ntohs(addr.sin_port) : 9;
}

}  // namespace support
