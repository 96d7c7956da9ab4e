#include "WebHost.h"

#include <SDL.h>
#include <emscripten.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DesktopNotes.h"
#include "HostScreenEvents.h"
#include "host/Host.h"
#include "host/HostMessage.h"
#include "host/HostMethods.h"

namespace {

// Language tags in the game's language order (two forms of Chinese: 3 traditional, 9 simplified).
constexpr const char* kCodes[] = {"en", "ko", "ja", "zh", "es", "ru", "pt", "de",
                                  "fr", "zh", "it", "th", "id", "vi", "hi", "tr"};
constexpr int kLanguageCount = int(sizeof kCodes / sizeof kCodes[0]);
constexpr int kTraditionalChinese = 3;
constexpr int kSimplifiedChinese = 9;

// The page's host: torvanelHost[name](...args) with the arguments as JSON, its answer as JSON
// ("null" for none, or when the page's host has no such method: then `found` is 0).
// clang-format off
EM_JS(char*, torvanel_host_call, (const char* name, const char* argsJson, int* found), {
    const host = globalThis.torvanelHost || {};
    const method = UTF8ToString(name);
    let answer = null;
    if (typeof host[method] === "function") {
        HEAP32[found >> 2] = 1;
        try {
            answer = host[method].apply(host, JSON.parse(UTF8ToString(argsJson)));
        } catch (e) {
            console.error("host " + method + ": " + e);
        }
    } else {
        HEAP32[found >> 2] = 0;
    }
    const text = JSON.stringify(answer === undefined ? null : answer);
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// A note of the page's own over the canvas (not a row of the table).
EM_JS(void, torvanel_host_note, (const char* text), {
    const host = globalThis.torvanelHost || {};
    if (typeof host.showNote === "function") host.showNote(UTF8ToString(text));
});
// The page's field for a phone's keyboard follows the typing into a field of the host's screens.
EM_JS(void, torvanel_page_typing, (int on), {
    if (globalThis.torvanelPage && globalThis.torvanelPage.typing) globalThis.torvanelPage.typing(!!on);
});
// clang-format on

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string jsonArgs(const std::vector<host::Arg>& args) {
    std::string out = "[";
    for (const host::Arg& a : args) {
        if (out.size() > 1) out += ",";
        if (const auto* i = std::get_if<int32_t>(&a))
            out += std::to_string(*i);
        else if (const auto* b = std::get_if<bool>(&a))
            out += *b ? "true" : "false";
        else
            out += jsonString(std::get<std::string>(a));
    }
    return out + "]";
}

/// A JSON string value's text (the page's host answers plain strings: escapes of quotes and
/// backslashes only, others kept as written); "" for anything else.
std::string unquote(const std::string& json) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') return {};
    std::string out;
    for (size_t i = 1; i + 1 < json.size(); ++i) {
        if (json[i] == '\\' && i + 2 < json.size()) ++i;
        out += json[i];
    }
    return out;
}

/// What the row returns, from the page's answer: a boolean method takes JSON true, a string one a
/// JSON string.
host::Result resultFor(const host::Method& method, const std::string& answer) {
    const std::string sig = method.signature;
    if (sig.size() >= 2 && sig.compare(sig.size() - 2, 2, ")Z") == 0) return host::Result{answer == "true"};
    constexpr std::string_view kString = ")Ljava/lang/String;";
    if (sig.size() >= kString.size() &&
        sig.compare(sig.size() - kString.size(), kString.size(), kString) == 0)
        return host::Result{unquote(answer)};
    return host::Result{};
}

}  // namespace

int WebHost::languageIndexForTag(const char* tag) {
    std::string s = tag ? tag : "";
    std::string lang = s.substr(0, s.find_first_of("-_"));
    std::string rest = lang.size() < s.size() ? s.substr(lang.size() + 1) : std::string();
    for (char& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : rest) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (lang == "zh")
        return (rest.rfind("HANT", 0) == 0 || rest == "TW" || rest == "HK" || rest == "MO")
                   ? kTraditionalChinese
                   : kSimplifiedChinese;
    if (lang == "in") lang = "id";
    for (int i = 0; i < kLanguageCount; ++i)
        if (lang == kCodes[i]) return i;
    return 0;
}

WebHost::WebHost(int languageIndex, const std::string& writableDir, std::function<void()> recordsSaved)
    : language_(languageIndex),
      service_({writableDir, languageIndex, nullptr,
                [](const std::string& text) { torvanel_host_note(text.c_str()); }, nullptr,
                std::move(recordsSaved)}) {}

bool WebHost::takeEvent(const SDL_Event& event) {
    HostScreens& screens = service_.screens();
    // SDL's text input as on the desktop, and the page's field that brings up a phone's keyboard.
    if (!screens.textInputSet())
        screens.setTextInput([](bool on) {
            on ? SDL_StartTextInput() : SDL_StopTextInput();
            torvanel_page_typing(on ? 1 : 0);
        });
    return hostscreens::takeEvent(screens, event);
}

void WebHost::install() {
    for (const host::Method& method : host::kMethods) {
        host::registerMethod(method, [this, &method](const std::vector<host::Arg>& args) {
            const bool message =
                &method == &host::method::doJniMessage || &method == &host::method::doJniMessageInt;
            const bool coded = message && args.size() >= 2 && std::holds_alternative<int32_t>(args[0]) &&
                               std::holds_alternative<int32_t>(args[1]);
            if (coded)
                service_.onMessage(static_cast<HostMessage>(std::get<int32_t>(args[0])),
                                   std::get<int32_t>(args[1]));
            if (coded && online_ && online_(std::get<int32_t>(args[0]), std::get<int32_t>(args[1])))
                return host::Result{};
            int found = 0;
            char* answer = torvanel_host_call(method.name, jsonArgs(args).c_str(), &found);
            const std::string text = answer ? answer : "null";
            std::free(answer);
            if (message && !args.empty() && std::holds_alternative<int32_t>(args[0]))
                if (const auto note =
                        desktopnote::forMessage(static_cast<HostMessage>(std::get<int32_t>(args[0]))))
                    torvanel_host_note(desktopnote::text(*note, language_));
            return resultFor(method, text);
        });
    }
}
