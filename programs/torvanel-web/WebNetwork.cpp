/*
 * Carries the online session's traffic through the page's JavaScript broker client, reached by
 * small EM_JS functions. Each transport holds the number of one page link and sends at once, while
 * what arrives waits on the page until drain() fetches it as a single packed block and unpacks it
 * into events. A link that cannot start reports this in the same way, as an event of its own, so
 * the caller has one path for failures. Keys and random tokens come from the page too. Strings and
 * blocks returned by the page are allocated on the C heap and freed on this side.
 */
#include "WebNetwork.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "host/online/SecretFile.h"

namespace {

using online::TransportEvent;

// The page's broker client, torvanelOnline (page/online.js); without it every link fails to
// connect.
// clang-format off
EM_JS(int, torvanel_online_open, (const char* url, const char* name, const char* credentials), {
    if (!globalThis.torvanelOnline) return 0;
    return torvanelOnline.open(UTF8ToString(url), UTF8ToString(name), UTF8ToString(credentials));
});
EM_JS(int, torvanel_online_connect, (int id), {
    return globalThis.torvanelOnline && torvanelOnline.connect(id) ? 1 : 0;
});
EM_JS(int, torvanel_online_connected, (int id), {
    return globalThis.torvanelOnline && torvanelOnline.connected(id) ? 1 : 0;
});
EM_JS(int, torvanel_online_subscribe, (int id, const char* subject), {
    return globalThis.torvanelOnline && torvanelOnline.subscribe(id, UTF8ToString(subject)) ? 1 : 0;
});
// `slice` copies the bytes out of the program's memory, so the page's client may keep them after
// the call, when the caller's vector is gone or the memory has grown.
EM_JS(int, torvanel_online_publish, (int id, const char* subject, const char* reply, const uint8_t* data, int size), {
    if (!globalThis.torvanelOnline) return 0;
    return torvanelOnline.publish(id, UTF8ToString(subject), UTF8ToString(reply), HEAPU8.slice(data, data + size)) ? 1 : 0;
});
EM_JS(void, torvanel_online_close, (int id), {
    if (globalThis.torvanelOnline) torvanelOnline.close(id);
});
// What the link's inbox held, as one block the caller frees: each event its kind (one byte), then
// its subject, its reply subject and its data, each a 32-bit little-endian size and the bytes.
// Null (and `size` 0) when nothing came.
EM_JS(uint8_t*, torvanel_online_take, (int id, int* size), {
    HEAP32[size >> 2] = 0;
    const events = globalThis.torvanelOnline ? torvanelOnline.take(id) : [];
    if (!events.length) return 0;
    const encoder = new TextEncoder();
    const parts = events.map((e) => [e.kind, encoder.encode(e.subject), encoder.encode(e.reply), e.data]);
    let total = 0;
    for (const p of parts) total += 13 + p[1].length + p[2].length + p[3].length;
    const out = _malloc(total);
    let at = out;
    const bytes = (b) => {
        HEAPU8[at] = b.length & 255; HEAPU8[at + 1] = (b.length >> 8) & 255;
        HEAPU8[at + 2] = (b.length >> 16) & 255; HEAPU8[at + 3] = (b.length >>> 24) & 255;
        HEAPU8.set(b, at + 4);
        at += 4 + b.length;
    };
    for (const p of parts) {
        // The order here, kind, subject, reply, data, is the one drain() reads, so both must
        // change together. The 13 in the total is the kind byte and three 4-byte sizes: a 3-byte
        // subject, an empty reply and 2 bytes of data take 13 + 3 + 0 + 2 = 18 bytes.
        HEAPU8[at++] = p[0];
        bytes(p[1]);
        bytes(p[2]);
        bytes(p[3]);
    }
    HEAP32[size >> 2] = total;
    return out;
});
// A new user key pair from the client's nkeys library, "seed\npublic key" (freed by the caller);
// null without the library.
EM_JS(char*, torvanel_online_new_user_key, (), {
    let text;
    try {
        // Throws when the page has no client at all, as well as when the client fails to make a
        // pair; the catch turns both into null.
        const pair = torvanelOnline.newUserKey();
        text = pair[0] + "\n" + pair[1];
    } catch (e) {
        console.error("online: no key pair: " + e);
        return 0;
    }
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// `size` bytes from the browser's random source; 0 when it has none.
EM_JS(int, torvanel_random_bytes, (uint8_t* out, int size), {
    if (!globalThis.crypto || !crypto.getRandomValues) return 0;
    crypto.getRandomValues(HEAPU8.subarray(out, out + size));
    return 1;
});
// clang-format on

uint32_t readSize(const uint8_t*& at) {
    // Each byte is widened to unsigned before its shift, since a top byte of 128 or more would
    // otherwise reach an int's sign bit. The bytes 2C 01 00 00 give 0x12C = 300. `at` is moved
    // past the four bytes, to the first byte of the field itself.
    const uint32_t n = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    at += 4;
    return n;
}

class WebTransport : public online::Transport {
public:
    /// `problem`: why it cannot connect at all ("" for none), said by CONNECT_FAILED.
    WebTransport(const std::string& url, const std::string& name, const std::string& credentials,
                 std::string problem)
        : id_(torvanel_online_open(url.c_str(), name.c_str(), credentials.c_str())),
          problem_(id_ == 0 ? "the page has no broker client" : std::move(problem)) {}
    ~WebTransport() override { close(); }
    WebTransport(const WebTransport&) = delete;
    WebTransport& operator=(const WebTransport&) = delete;

    // Works once per transport: a second call returns false, even after close(). True means only
    // that the attempt began; connected() tells whether the link is up.
    bool connect() override {
        if (started_) return false;
        started_ = true;
        // A known problem still counts as a started attempt: the page is not asked, and the reason
        // comes out of the next drain() as CONNECT_FAILED.
        if (!problem_.empty()) {
            TransportEvent e;
            e.kind = TransportEvent::Kind::CONNECT_FAILED;
            e.subject = problem_;
            lastError_ = problem_;
            own_.push_back(std::move(e));
            return true;
        }
        return torvanel_online_connect(id_) != 0;
    }
    // A browser's page never blocks: whether it is up now.
    bool waitUntilConnected(double) override { return connected(); }
    // Zeroing the number makes a second close harmless, such as the destructor's after an explicit
    // one. From then on connected, publish and subscribe answer false, and drain() gives only this
    // side's own events; what was still in the page's inbox is not fetched.
    void close() override {
        if (id_ != 0) torvanel_online_close(id_);
        id_ = 0;
    }
    bool connected() const override { return id_ != 0 && torvanel_online_connected(id_) != 0; }
    bool publish(const std::string& subject, const std::vector<uint8_t>& data) override {
        return publishRequest(subject, "", data);
    }
    bool publishRequest(const std::string& subject, const std::string& reply,
                        const std::vector<uint8_t>& data) override {
        return id_ != 0 && torvanel_online_publish(id_, subject.c_str(), reply.c_str(), data.data(),
                                                   static_cast<int>(data.size())) != 0;
    }
    bool subscribe(const std::string& subject) override {
        return id_ != 0 && torvanel_online_subscribe(id_, subject.c_str()) != 0;
    }
    // Hands over each event once: this side's own first, then the page's in the order of the
    // block.
    std::vector<TransportEvent> drain() override {
        std::vector<TransportEvent> events = std::exchange(own_, {});
        if (id_ == 0) return events;
        int size = 0;
        uint8_t* block = torvanel_online_take(id_, &size);
        if (!block) return events;
        const uint8_t* at = block;
        const uint8_t* end = block + size;
        while (at < end) {
            TransportEvent e;
            // The page's kind numbers must equal the values of TransportEvent::Kind, as the byte
            // is cast without a table between them.
            e.kind = static_cast<TransportEvent::Kind>(*at++);
            const uint32_t subject = readSize(at);
            e.subject.assign(reinterpret_cast<const char*>(at), subject);
            at += subject;
            const uint32_t reply = readSize(at);
            e.reply.assign(reinterpret_cast<const char*>(at), reply);
            at += reply;
            const uint32_t data = readSize(at);
            e.data.assign(at, at + data);
            at += data;
            // Only a failed connection sets the error text, which then stays for lastError() after
            // the event has been handed out.
            if (e.kind == TransportEvent::Kind::CONNECT_FAILED) lastError_ = e.subject;
            events.push_back(std::move(e));
        }
        std::free(block);
        return events;
    }
    // The page's frame loop does not wait on a link.
    void waitForEvent(double) override {}
    std::string lastError() const override { return lastError_; }

private:
    // Must stay declared before `problem_`: members are initialised in this order, and the
    // constructor reads `id_` to choose the problem's text.
    int id_;
    std::string problem_;
    bool started_ = false;
    std::vector<TransportEvent> own_;  // what this side says (a link that cannot start)
    std::string lastError_;
};

class WebKeyMaker : public online::KeyMaker {
public:
    std::optional<online::UserKey> newUser() override {
        char* text = torvanel_online_new_user_key();
        if (!text) return std::nullopt;
        const std::string pair = text;
        std::free(text);
        const size_t line = pair.find('\n');
        // A user's seed starts with "SU" and its public key with "U"; anything else gives no key.
        // If the newline is the last character, `pair[line + 1]` is the string's closing null,
        // which is refused too.
        if (line == std::string::npos || pair.compare(0, 2, "SU") != 0 || pair[line + 1] != 'U')
            return std::nullopt;
        return online::UserKey{pair.substr(0, line), pair.substr(line + 1)};
    }
    // Two hexadecimal digits per byte, so 16 bytes give 32 characters. Empty when the browser has
    // no random source, which the caller must check for.
    std::string randomToken(size_t bytes) override {
        std::vector<uint8_t> random(bytes);
        if (torvanel_random_bytes(random.data(), static_cast<int>(random.size())) == 0) return {};
        static const char* kDigits = "0123456789ABCDEF";
        std::string out;
        for (const uint8_t b : random) {
            // High half first: 0xA7 gives 10, "A", then 7, "7".
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
        return out;
    }
};

class WebNetwork : public OnlineSession::Network {
public:
    WebNetwork(std::string url, std::function<void()> kept) : url_(std::move(url)), kept_(std::move(kept)) {}

    std::unique_ptr<online::Transport> transport(const std::string& name,
                                                 const std::string& credentialsFile) override {
        // No file name means a link without credentials. A file that cannot be read still yields a
        // transport, whose connect() then reports the reason instead of trying without them.
        std::string credentials, problem;
        if (!credentialsFile.empty()) {
            if (const std::optional<std::string> text = online::readWholeFile(credentialsFile))
                credentials = *text;
            else
                problem = "cannot read " + credentialsFile;
        }
        return std::make_unique<WebTransport>(url_, name, credentials, problem);
    }
    online::KeyMaker& keys() override { return keys_; }
    std::string where() const override { return url_; }
    void kept() override {
        if (kept_) kept_();
    }

private:
    std::string url_;
    std::function<void()> kept_;
    WebKeyMaker keys_;
};

}  // namespace

std::shared_ptr<OnlineSession::Network> webNetwork(const std::string& url, std::function<void()> kept) {
    return std::make_shared<WebNetwork>(url, std::move(kept));
}
