#pragma once
// Inside the host boundary: what a backend other than the native registry provides. The JNI
// backend installs itself when a Java VM loads the library; without one, calls go to the registry.
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"

namespace host {

class Backend {
public:
    virtual ~Backend() = default;
    /// Each returns "not found" (false / nullopt) when the class or method is not there. `method`
    /// is a row of the table or, for the by-strings calls, a Method outside it (rowOf gives nullptr).
    virtual bool callVoid(const Method& method, const std::vector<Arg>& args) = 0;
    virtual std::optional<bool> callBoolean(const Method& method, const std::vector<Arg>& args) = 0;
    virtual std::optional<std::string> callString(const Method& method, const std::vector<Arg>& args) = 0;
};

/// Not owned; nullptr goes back to the native registry.
void setBackend(Backend* backend);

}  // namespace host
