#pragma once
// Who this player is to the match service, as a desktop host makes it up: a random id kept in the
// writable directory (so a player stays the same player from run to run), the user's name, and
// the nation of the locale.
#include <cstdint>
#include <optional>
#include <string>

namespace online {

class PlayerIdentity {
public:
    /// The file in the writable directory that keeps the id (16 hex digits and a newline).
    static constexpr const char* kIdFile = "online-player";

    /// The id kept in `dir`; a new random one, written there, when there is none or it does not
    /// read as an id. nullopt when none can be kept (the directory cannot be written).
    static std::optional<uint64_t> loadOrCreate(const std::string& dir);
    /// The login name ($USER, else the password database), "Player" without one.
    static std::string defaultName();
    /// The nation code (the flag's name) of a POSIX locale: its country in lower case
    /// ("ko_KR.UTF-8" -> "kr"), else the main country of its language ("ja" -> "jp"), "" for
    /// none ("C", "POSIX", "").
    static std::string nationFromLocale(const std::string& locale);
};

}  // namespace online
