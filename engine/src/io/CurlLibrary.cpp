#include "CurlLibrary.h"

#include <dlfcn.h>

namespace eng {

namespace {

// The names the runtime package installs; the development one's link comes last.
constexpr const char* kNames[] = {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"};

template <class F>
bool find(void* library, const char* name, F& out) {
    void* symbol = ::dlsym(library, name);
    if (!symbol) return false;
    out = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

bool CurlLibrary::load() {
    void* library = nullptr;
    for (const char* name : kNames)
        if ((library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!library) return false;
    CURLcode (*globalInit)(long) = nullptr;
    const bool found =
        find(library, "curl_global_init", globalInit) && find(library, "curl_easy_init", easyInit) &&
        find(library, "curl_easy_setopt", easySetopt) && find(library, "curl_easy_perform", easyPerform) &&
        find(library, "curl_easy_getinfo", easyGetinfo) && find(library, "curl_easy_cleanup", easyCleanup) &&
        find(library, "curl_easy_strerror", easyStrerror) && find(library, "curl_url", url) &&
        find(library, "curl_url_set", urlSet) && find(library, "curl_url_get", urlGet) &&
        find(library, "curl_url_cleanup", urlCleanup) && find(library, "curl_free", free);
    // The library stays open for the rest of the process: its threads may still be in it.
    return found && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

const CurlLibrary* CurlLibrary::get() {
    // Plain values only, so nothing is left to destroy when the process ends.
    static CurlLibrary library;
    static const bool loaded = library.load();
    return loaded ? &library : nullptr;
}

}  // namespace eng
