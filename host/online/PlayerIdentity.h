#pragma once
// Who this player is to the match service, as a desktop host keeps it: the id and the credentials
// the service gave at registration (host/online/Registration.h), kept in the writable directory
// (so a player stays the same player from run to run), the user's name, and the nation of the
// locale. Without a registration (a broker whose URL names the user) the id is a random one.
#include <cstdint>
#include <optional>
#include <string>

namespace online {

class PlayerIdentity {
public:
    /// The file in the writable directory that keeps the id (16 hex digits and a newline).
    static constexpr const char* kIdFile = "online-player";

    /// The player's own user: its JWT and seed in the broker's .creds format, mode 0600.
    static constexpr const char* kCredentialsFile = "online-player.creds";

    /// The id kept in `dir`; a new random one, written there, when there is none or it does not
    /// read as an id. nullopt when none can be kept (the directory cannot be written).
    static std::optional<uint64_t> loadOrCreate(const std::string& dir);
    /// The id of a registration kept in `dir` (the credentials beside it); nullopt for none.
    static std::optional<uint64_t> registered(const std::string& dir);
    /// Keeps a registration: the credentials, then the id, each written whole (a temporary file
    /// with mode 0600, flushed to the disk, renamed). False when either cannot be written.
    static bool saveRegistration(const std::string& dir, uint64_t player, const std::string& jwt,
                                 const std::string& seed);
    /// The text of a .creds file (the broker's tools and libnats read it).
    static std::string credentialsText(const std::string& jwt, const std::string& seed);
    /// The login name ($USER, else the password database), "Player" without one.
    static std::string defaultName();
    /// The nation code (the flag's name) of a POSIX locale: its country in lower case
    /// ("ko_KR.UTF-8" -> "kr"), else the main country of its language ("ja" -> "jp"), "" for
    /// none ("C", "POSIX", "").
    static std::string nationFromLocale(const std::string& locale);
};

}  // namespace online
