/*
 * Splits broker subjects into tokens and compares them with subscription patterns token by token.
 */
#include "host/online/Transport.h"

namespace online {

// The views point into the caller's text, which must outlive them. An empty subject gives one
// empty token.
std::vector<std::string_view> subjectTokens(std::string_view subject) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t dot = subject.find('.', start);
        out.push_back(
            subject.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

bool subjectMatches(const std::string& pattern, const std::string& subject) {
    const auto p = subjectTokens(pattern);
    const auto s = subjectTokens(subject);
    for (size_t i = 0; i < p.size(); ++i) {
        // Needs at least one token in its place: "tv.m.>" matches "tv.m.3" but not "tv.m".
        if (p[i] == ">") return i < s.size();
        if (i >= s.size()) return false;
        if (p[i] != "*" && p[i] != s[i]) return false;
    }
    // Rejects a subject longer than its pattern, such as "a.b.c" against "a.b".
    return p.size() == s.size();
}

}  // namespace online
