#include "host/online/Transport.h"

#include <string_view>

namespace online {

namespace {

std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t dot = s.find('.', start);
        out.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

}  // namespace

bool subjectMatches(const std::string& pattern, const std::string& subject) {
    const auto p = tokens(pattern);
    const auto s = tokens(subject);
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == ">") return i < s.size();
        if (i >= s.size()) return false;
        if (p[i] != "*" && p[i] != s[i]) return false;
    }
    return p.size() == s.size();
}

}  // namespace online
