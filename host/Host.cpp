#include "host/Host.h"

#include <array>
#include <utility>

#include "host/HostBackend.h"

namespace host {

namespace {

struct State {
    std::array<Handler, kMethodCount> handlers;  // by row; empty: nobody provides it
    std::function<void(const Call&)> observer;
    Backend* backend = nullptr;
};

// Built on first use, so calls made while other statics are being built still work, and never
// destroyed, so calls made while they are being destroyed (a library ending its run as the process
// exits) still find it.
State& state() {
    static State* const s = new State();
    return *s;
}

// A copy of the handler: it may unregister itself (or anything else) while it runs.
std::optional<Handler> findHandler(const Method& method) {
    const Method* row = rowOf(method);
    if (!row || !state().handlers[row->row]) return std::nullopt;
    return state().handlers[row->row];
}

void report(const Method& method, const std::vector<Arg>& args, bool found) {
    auto observer = state().observer;  // the observer may replace itself while it runs
    if (!observer) return;
    Call call{method.className, method.name, method.signature, args, found};
    observer(call);
}

}  // namespace

bool callStaticVoid(const Method& method, const std::vector<Arg>& args) {
    bool found = false;
    if (Backend* b = state().backend) {
        found = b->callVoid(method, args);
    } else if (auto handler = findHandler(method)) {
        found = true;
        (*handler)(args);
    }
    report(method, args, found);
    return found;
}

std::optional<bool> callStaticBoolean(const Method& method, const std::vector<Arg>& args) {
    std::optional<bool> result;
    if (Backend* b = state().backend) {
        result = b->callBoolean(method, args);
    } else if (auto handler = findHandler(method)) {
        Result r = (*handler)(args);
        // A handler that answers with the wrong type answers "false": the method exists.
        const bool* value = std::get_if<bool>(&r);
        result = value ? *value : false;
    }
    report(method, args, result.has_value());
    return result;
}

std::optional<std::string> callStaticString(const Method& method, const std::vector<Arg>& args) {
    std::optional<std::string> result;
    if (Backend* b = state().backend) {
        result = b->callString(method, args);
    } else if (auto handler = findHandler(method)) {
        Result r = (*handler)(args);
        const std::string* value = std::get_if<std::string>(&r);
        result = value ? *value : std::string();
    }
    report(method, args, result.has_value());
    return result;
}

bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                    const std::vector<Arg>& args) {
    if (const Method* row = findMethod(cls, method, sig)) return callStaticVoid(*row, args);
    const Method outside{kMethodCount, cls.c_str(), method.c_str(), sig.c_str(), ""};
    return callStaticVoid(outside, args);
}

void registerMethod(const Method& method, Handler handler) {
    if (const Method* row = rowOf(method)) state().handlers[row->row] = std::move(handler);
}

void unregisterMethod(const Method& method) {
    if (const Method* row = rowOf(method)) state().handlers[row->row] = nullptr;
}

void clearRegistry() {
    for (Handler& h : state().handlers) h = nullptr;
}

void setCallObserver(std::function<void(const Call&)> observer) {
    state().observer = std::move(observer);
}

void setBackend(Backend* backend) {
    state().backend = backend;
}

bool usingJni() {
    return state().backend != nullptr;
}

}  // namespace host
