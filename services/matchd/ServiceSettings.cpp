/*
 * Turns "key = value" lines into typed service settings. Reading starts from the defaults and
 * hands each trimmed pair to one setter, which finds the field by name and checks the value's form
 * and range. The first line that cannot be used ends the reading, so a caller gets either complete
 * settings or a reason, never a partly read set.
 */
#include "services/matchd/ServiceSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace matchd {

namespace {

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The whole text must be one finite number above 0 and at most 86400: "2.5" passes, while "5s",
// "0" and "nan" are refused. The rate and burst settings go through the same check, so those
// limits hold for them too.
bool seconds(const std::string& text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 86400) return false;
    out = v;
    return true;
}

bool unsignedValue(const std::string& text, uint32_t min, uint32_t& out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // strtoull would accept a minus sign and wrap the number round, hence the test of the first
    // character. The output is written only when every check has passed.
    if (text.empty() || text[0] == '-' || end == text.c_str() || *end != '\0' || errno != 0 || v < min ||
        v > 0xffffffffull)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

bool ServiceSettings::set(const std::string& key, const std::string& value) {
    struct Duration {
        const char* key;
        double ServiceSettings::*field;
    };
    // Each row pairs a key with a pointer to its member, so a further setting of this kind needs
    // only a row here and a field.
    static constexpr Duration kDurations[] = {
        {"away_after", &ServiceSettings::awayAfter},
        {"reconnect_grace", &ServiceSettings::reconnectGrace},
        {"background_forfeit", &ServiceSettings::backgroundForfeit},
        {"search_timeout", &ServiceSettings::searchTimeout},
        {"invitation_life", &ServiceSettings::invitationLife},
        {"resend_after", &ServiceSettings::resendAfter},
        {"forget_after", &ServiceSettings::forgetAfter},
        {"frame_rate", &ServiceSettings::frameRate},
        {"frame_burst", &ServiceSettings::frameBurst},
        {"cut_off_for", &ServiceSettings::cutOffFor},
        {"reset_rate", &ServiceSettings::resetRate},
        {"lease_renew", &ServiceSettings::leaseRenew},
        {"lease_life", &ServiceSettings::leaseLife},
    };
    for (const Duration& d : kDurations)
        if (key == d.key) return seconds(value, this->*d.field);
    if (key == "url") {
        url = value;
        return !value.empty();
    }
    struct Text {
        const char* key;
        std::string ServiceSettings::*field;
    };
    static const Text kTexts[] = {
        {"system_url", &ServiceSettings::systemUrl},
        {"ca_file", &ServiceSettings::caFile},
        {"credentials", &ServiceSettings::credentials},
        {"system_credentials", &ServiceSettings::systemCredentials},
        {"keys_dir", &ServiceSettings::keysDir},
    };
    for (const Text& t : kTexts)
        if (key == t.key) {
            this->*t.field = value;
            return true;
        }
    if (key == "register_rate") return seconds(value, registerRate);
    if (key == "register_burst") return seconds(value, registerBurst);
    if (key == "cut_off_after") return unsignedValue(value, 1, cutOffAfter);
    // The upper bound is tested after the field is written: 300 is stored and then refused. After
    // a false return the object should be dropped, as fromFile() does.
    if (key == "shards") return unsignedValue(value, 1, shards) && shards <= 256;
    if (key == "store") {
        store = value;
        return value == "auto" || value == "jetstream" || value == "none";
    }
    if (key == "store_replicas") return unsignedValue(value, 1, storeReplicas) && storeReplicas <= 5;
    if (key == "seed") {
        uint32_t v = 0;
        if (!unsignedValue(value, 0, v)) return false;
        seed = v;
        return true;
    }
    return false;
}

ServiceSettings::Read ServiceSettings::fromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {std::nullopt, "cannot read " + path};
    ServiceSettings s;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Only whole lines are comments: a password may hold a '#'.
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // The first "=" splits the line, so a value may hold more of them: "a = b=c" gives "b=c".
        // A line without one is refused and reported whole.
        const size_t eq = line.find('=');
        const std::string key = eq == std::string::npos ? line : trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
        if (eq == std::string::npos || !s.set(key, value)) {
            std::string why = path;
            why += ":" + std::to_string(number) + ": cannot use \"" + key + "\"";
            return {std::nullopt, why};
        }
    }
    return {s, ""};
}

}  // namespace matchd
