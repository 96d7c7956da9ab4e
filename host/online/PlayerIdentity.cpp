/*
 * Keeps a player's id and credentials as two files in one directory, and works out a display name
 * and a nation code from the environment. Two paths read the id file: one makes and stores a fresh
 * id when none can be read, the other reports an id only when the credentials file stands beside
 * it. Saving a registration writes both files, which is what the second path looks for on a later
 * run.
 */
#include "host/online/PlayerIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/online/Protocol.h"
#include "host/online/SecretFile.h"

namespace online {

namespace {

struct LanguageNation {
    const char* language;
    const char* nation;
};
// The country a language's speakers most likely play from, when the locale names none.
constexpr LanguageNation kNations[] = {
    {"en", "us"}, {"ko", "kr"}, {"ja", "jp"}, {"zh", "cn"}, {"es", "es"},
    {"ru", "ru"}, {"pt", "br"}, {"de", "de"}, {"fr", "fr"}, {"it", "it"},
    {"th", "th"}, {"id", "id"}, {"vi", "vn"}, {"hi", "in"}, {"tr", "tr"},
};

// True for an empty string too, so the caller checks the length itself. The cast matters because
// isalpha is undefined for a negative char.
bool isLetters(const std::string& s) {
    for (char c : s)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::optional<uint64_t> PlayerIdentity::loadOrCreate(const std::string& dir) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(dir) / kIdFile;
    {
        // The inner scope closes the reader before the same path is written below.
        std::ifstream in(file);
        std::string text;
        // parsePlayerId takes 1 to 16 digits, so the length test is what turns down a file cut
        // short. Reading with >> drops the newline.
        if (in >> text && text.size() == 16)
            if (auto id = parsePlayerId(text)) return id;
    }
    std::random_device device;
    // Zero is drawn again, as Registration takes an id of 0 for a refusal. Each draw fills 32 of
    // the 64 bits.
    uint64_t id = 0;
    while (id == 0) id = (uint64_t(device()) << 32) | device();
    // The id is handed out only once it is stored; otherwise the next run would be a different
    // player.
    if (!writeSecretFile(file.string(), playerIdText(id) + "\n")) return std::nullopt;
    return id;
}

std::optional<uint64_t> PlayerIdentity::registered(const std::string& dir) {
    namespace fs = std::filesystem;
    // With an error code the check does not throw, and a path that cannot be examined counts as no
    // registration.
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(dir) / kCredentialsFile, ec)) return std::nullopt;
    std::ifstream in(fs::path(dir) / kIdFile);
    std::string text;
    if (in >> text && text.size() == 16) return parsePlayerId(text);
    return std::nullopt;
}

bool PlayerIdentity::saveRegistration(const std::string& dir, uint64_t player, const std::string& jwt,
                                      const std::string& seed) {
    // When the credentials cannot be written, && leaves the id file untouched.
    return writeSecretFile(dir + "/" + kCredentialsFile, credentialsText(jwt, seed)) &&
           writeSecretFile(dir + "/" + kIdFile, playerIdText(player) + "\n");
}

std::string PlayerIdentity::credentialsText(const std::string& jwt, const std::string& seed) {
    return "-----BEGIN NATS USER JWT-----\n" + jwt +
           "\n------END NATS USER JWT------\n\n"
           "************************* IMPORTANT *************************\n"
           "NKEY Seed printed below can be used to sign and prove identity.\n"
           "NKEYs are sensitive and should be treated as secrets.\n\n"
           "-----BEGIN USER NKEY SEED-----\n" +
           seed +
           "\n------END USER NKEY SEED------\n\n"
           "*************************************************************\n";
}

std::string PlayerIdentity::defaultName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    return "Player";
}

std::string PlayerIdentity::nationFromLocale(const std::string& locale) {
    const std::string base = locale.substr(0, locale.find_first_of(".@"));
    const size_t sep = base.find_first_of("_-");
    const std::string language = lower(base.substr(0, sep));
    if (sep != std::string::npos) {
        // Everything after the first separator is taken, so "zh_Hant_TW" gives "hant_tw", which is
        // not two letters, and the language decides: "cn".
        std::string country = lower(base.substr(sep + 1));
        if (country.size() == 2 && isLetters(country)) return country;
    }
    for (const LanguageNation& ln : kNations)
        if (language == ln.language) return ln.nation;
    return "";
}

}  // namespace online
