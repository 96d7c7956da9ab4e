#pragma once
// libcurl, opened the first time a request is made rather than when the program or the phone
// library loads: its TLS, Kerberos and LDAP libraries then cost nothing to a run that never goes
// online, and nothing at start-up to one that does. Only the functions the HTTP client calls are
// looked up. Loaded once per process and kept until it ends; any thread may use it once loaded.
#include <curl/curl.h>

namespace eng {

class CurlLibrary {
public:
    /// libcurl, loaded and initialised on the first call; nullptr when it cannot be loaded (the
    /// requests then fail). Call it from one thread at a time before others use what it returns.
    static const CurlLibrary* get();

    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    CURLU* (*url)() = nullptr;
    CURLUcode (*urlSet)(CURLU*, CURLUPart, const char*, unsigned) = nullptr;
    CURLUcode (*urlGet)(CURLU*, CURLUPart, char**, unsigned) = nullptr;
    void (*urlCleanup)(CURLU*) = nullptr;
    void (*free)(void*) = nullptr;

private:
    CurlLibrary() = default;
    /// Opens the library and finds each function; false when one of them is missing.
    bool load();
};

}  // namespace eng
