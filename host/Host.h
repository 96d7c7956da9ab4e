#pragma once
// The host boundary: calls to the host application's static methods by class, method name and
// JNI signature. When a Java VM loaded the library the calls go through JNI; otherwise through the
// native registry, where a C++ host (tests, the driver, the desktop program) registers handlers.
// A method that nobody provides "cannot be found": the call does nothing and reports so.
// Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host {

/// One argument: jint, jboolean or java.lang.String (UTF-8 here; converted for Java).
using Arg = std::variant<int32_t, bool, std::string>;
/// What a method returns: nothing (void), a boolean or a string.
using Result = std::variant<std::monostate, bool, std::string>;

struct Call {
    std::string className;  // "com/brelvox/Torvanel/NetworkJNI"
    std::string method;     // "doJniMessage"
    std::string signature;  // "(III)V"
    std::vector<Arg> args;
    bool found = false;     // a method with this exact name and signature was there
};

/// Returns false when the class or method cannot be found (nothing happened).
bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                    const std::vector<Arg>& args = {});
/// nullopt when the class or method cannot be found.
std::optional<bool> callStaticBoolean(const std::string& cls, const std::string& method, const std::string& sig,
                                      const std::vector<Arg>& args = {});
/// nullopt when the class or method cannot be found; a Java null string gives "".
std::optional<std::string> callStaticString(const std::string& cls, const std::string& method,
                                            const std::string& sig, const std::vector<Arg>& args = {});

// ---- native registry (used when no Java VM is attached) ------------------------------------
using Handler = std::function<Result(const std::vector<Arg>& args)>;
/// Provides (cls, method, sig). A handler for a boolean or string method returns that type.
void registerMethod(const std::string& cls, const std::string& method, const std::string& sig, Handler handler);
void unregisterMethod(const std::string& cls, const std::string& method, const std::string& sig);
void clearRegistry();

/// Sees every call, found or not, after it was made (the driver's trace, tests).
void setCallObserver(std::function<void(const Call&)> observer);

/// Text for Java: the longest prefix of `utf8` of at most `maxBytes` bytes that does not cut a
/// character; invalid bytes are replaced by U+FFFD first.
std::string truncateUtf8(const std::string& utf8, size_t maxBytes);

/// True when calls go to a Java VM.
bool usingJni();

}  // namespace host
