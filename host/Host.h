#pragma once
// The host boundary: calls to the host application's static methods, each a row of the table in
// host/HostMethods.h. When a Java VM loaded the library the calls go through JNI; otherwise through
// the native registry, where a C++ host (tests, the driver, the desktop program) registers handlers
// for rows. A method that nobody provides "cannot be found": the call does nothing and reports so.
// Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/HostMethods.h"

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
    bool found = false;  // a method with this exact name and signature was there
};

/// Returns false when the host lacks the method (nothing happened).
bool callStaticVoid(const Method& method, const std::vector<Arg>& args = {});
/// nullopt when the host lacks the method.
std::optional<bool> callStaticBoolean(const Method& method, const std::vector<Arg>& args = {});
/// nullopt when the host lacks the method; a Java null string gives "".
std::optional<std::string> callStaticString(const Method& method, const std::vector<Arg>& args = {});
/// By class, name and signature, for the tests of the boundary itself (a method missing from the
/// host, a wrong signature): the strings of a row call that row; any others find nothing in the
/// native registry and go to a Java VM as they are.
bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                    const std::vector<Arg>& args = {});

// ---- native registry (used when no Java VM is attached) ------------------------------------
using Handler = std::function<Result(const std::vector<Arg>& args)>;
/// Provides the row's method. A handler for a boolean or string method returns that type.
/// A Method that is not a row of the table cannot be provided: nothing is registered.
void registerMethod(const Method& method, Handler handler);
void unregisterMethod(const Method& method);
void clearRegistry();

/// Sees every call, found or not, after it was made (the driver's trace, tests).
void setCallObserver(std::function<void(const Call&)> observer);

/// Text for Java: the longest prefix of `utf8` of at most `maxBytes` bytes that does not cut a
/// character; invalid bytes are replaced by U+FFFD first.
std::string truncateUtf8(const std::string& utf8, size_t maxBytes);

/// True when calls go to a Java VM.
bool usingJni();

}  // namespace host
