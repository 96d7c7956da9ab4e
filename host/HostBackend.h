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
    /// Each returns "not found" (false / nullopt) when the class or method is not there.
    virtual bool callVoid(const std::string& cls, const std::string& method, const std::string& sig,
                          const std::vector<Arg>& args) = 0;
    virtual std::optional<bool> callBoolean(const std::string& cls, const std::string& method,
                                            const std::string& sig, const std::vector<Arg>& args) = 0;
    virtual std::optional<std::string> callString(const std::string& cls, const std::string& method,
                                                  const std::string& sig, const std::vector<Arg>& args) = 0;
};

/// Not owned; nullptr goes back to the native registry.
void setBackend(Backend* backend);

}  // namespace host
