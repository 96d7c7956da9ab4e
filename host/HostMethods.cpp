#include "host/HostMethods.h"

namespace host {

const Method* findMethod(std::string_view name) {
    for (const Method& m : kMethods)
        if (name == m.name) return &m;
    return nullptr;
}

const Method* findMethod(std::string_view cls, std::string_view name, std::string_view signature) {
    for (const Method& m : kMethods)
        if (cls == m.className && name == m.name && signature == m.signature) return &m;
    return nullptr;
}

const Method* rowOf(const Method& m) {
    if (m.row >= kMethodCount) return nullptr;
    const Method& row = kMethods[m.row];
    if (&m == &row) return &row;
    // A Method put together by hand with a row number that is not its own is not that row.
    if (std::string_view(m.className) != row.className || std::string_view(m.name) != row.name ||
        std::string_view(m.signature) != row.signature)
        return nullptr;
    return &row;
}

}  // namespace host
