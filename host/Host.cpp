#include "host/Host.h"

#include <map>
#include <tuple>
#include <utility>

#include "host/HostBackend.h"

namespace host {

namespace {

using Key = std::tuple<std::string, std::string, std::string>;

struct State {
    std::map<Key, Handler> registry;
    std::function<void(const Call&)> observer;
    Backend* backend = nullptr;
};

// Built on first use, so calls made while other statics are being built still work.
State& state() {
    static State s;
    return s;
}

// A copy of the handler: it may unregister itself (or anything else) while it runs.
std::optional<Handler> findHandler(const std::string& cls, const std::string& method, const std::string& sig) {
    auto& reg = state().registry;
    auto it = reg.find(Key(cls, method, sig));
    if (it == reg.end() || !it->second) return std::nullopt;
    return it->second;
}

void report(const std::string& cls, const std::string& method, const std::string& sig,
            const std::vector<Arg>& args, bool found) {
    auto observer = state().observer;  // the observer may replace itself while it runs
    if (!observer) return;
    Call call{cls, method, sig, args, found};
    observer(call);
}

}  // namespace

bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                    const std::vector<Arg>& args) {
    bool found = false;
    if (Backend* b = state().backend) {
        found = b->callVoid(cls, method, sig, args);
    } else if (auto handler = findHandler(cls, method, sig)) {
        found = true;
        (*handler)(args);
    }
    report(cls, method, sig, args, found);
    return found;
}

std::optional<bool> callStaticBoolean(const std::string& cls, const std::string& method, const std::string& sig,
                                      const std::vector<Arg>& args) {
    std::optional<bool> result;
    if (Backend* b = state().backend) {
        result = b->callBoolean(cls, method, sig, args);
    } else if (auto handler = findHandler(cls, method, sig)) {
        Result r = (*handler)(args);
        // A handler that answers with the wrong type answers "false": the method exists.
        const bool* value = std::get_if<bool>(&r);
        result = value ? *value : false;
    }
    report(cls, method, sig, args, result.has_value());
    return result;
}

std::optional<std::string> callStaticString(const std::string& cls, const std::string& method,
                                            const std::string& sig, const std::vector<Arg>& args) {
    std::optional<std::string> result;
    if (Backend* b = state().backend) {
        result = b->callString(cls, method, sig, args);
    } else if (auto handler = findHandler(cls, method, sig)) {
        Result r = (*handler)(args);
        const std::string* value = std::get_if<std::string>(&r);
        result = value ? *value : std::string();
    }
    report(cls, method, sig, args, result.has_value());
    return result;
}

void registerMethod(const std::string& cls, const std::string& method, const std::string& sig, Handler handler) {
    state().registry[Key(cls, method, sig)] = std::move(handler);
}

void unregisterMethod(const std::string& cls, const std::string& method, const std::string& sig) {
    state().registry.erase(Key(cls, method, sig));
}

void clearRegistry() { state().registry.clear(); }

void setCallObserver(std::function<void(const Call&)> observer) { state().observer = std::move(observer); }

void setBackend(Backend* backend) { state().backend = backend; }

bool usingJni() { return state().backend != nullptr; }

}  // namespace host
