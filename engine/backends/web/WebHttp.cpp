#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/io/HttpClient.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/web/WebBackend.h"

namespace eng::web {

namespace {

// clang-format off
// The host of a URL as the browser's own parser reads it ("" when it is not one); malloc'd.
EM_JS(char*, torvanel_url_host, (const char* url), {
    let host = "";
    try { host = new URL(UTF8ToString(url)).hostname; } catch (e) { host = ""; }
    const size = lengthBytesUTF8(host) + 1;
    const out = _malloc(size);
    stringToUTF8(host, out, size);
    return out;
});
// clang-format on

struct Transfer {
    std::function<void(HttpResponse)> done;
    size_t maxBody = 0;
};

/// A finished fetch, its status whatever it is: fetch calls onsuccess for 2xx and onerror for the
/// rest, with status 0 when no reply came (the network, a timeout, a refused cross-origin read).
void finished(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    HttpResponse r;
    r.statusCode = long(fetch->status);
    if (fetch->status == 0) {
        r.error = "no reply (the network, a timeout, or the server's cross-origin rules)";
    } else if (size_t(fetch->numBytes) > t->maxBody) {
        r.statusCode = 0;
        r.error = "reply larger than " + std::to_string(t->maxBody) + " bytes";
    } else {
        r.succeed = true;
        r.body.assign(fetch->data, size_t(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    std::function<void(HttpResponse)> done = std::move(t->done);
    delete t;
    done(std::move(r));
}

}  // namespace

HttpDevice httpDevice() {
    HttpDevice d;
    d.get = [](const HttpRequest& request, std::function<void(HttpResponse)> done) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        const long seconds = request.totalTimeoutSeconds > 0 ? request.totalTimeoutSeconds
                                                             : HttpRequest::kDefaultTotalTimeoutSeconds;
        attr.timeoutMSecs = static_cast<unsigned long>(seconds) * 1000;
        attr.onsuccess = finished;
        attr.onerror = finished;
        attr.userData = new Transfer{std::move(done), request.maxBodyBytes};
        if (!emscripten_fetch(&attr, request.url.c_str())) {
            auto* t = static_cast<Transfer*>(attr.userData);
            HttpResponse r;
            r.error = "the browser would not start the request";
            std::function<void(HttpResponse)> failed = std::move(t->done);
            delete t;
            failed(std::move(r));
        }
    };
    d.host = [](const std::string& url) {
        char* host = torvanel_url_host(url.c_str());
        std::string out = host ? host : "";
        std::free(host);
        return out;
    };
    return d;
}

Backend backend() {
    Backend b = sdl::backend();
    b.http = httpDevice();
    return b;
}

}  // namespace eng::web
