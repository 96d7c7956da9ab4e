#pragma once
// A directory of the fuzz program's own for the files an input writes, made at the first call: in
// /dev/shm when the machine has it, since every save there is synced and a sync to memory is
// free, else in /tmp. It goes when the program exits normally. Ends with "/".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

namespace detail {
// Plain characters, so that nothing of it is destroyed before the exit handler reads it.
inline char g_scratchDir[64] = "";
inline void removeScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_scratchDir, ec);
}
}  // namespace detail

inline std::string scratchDir() {
    char* dir = detail::g_scratchDir;
    if (!dir[0]) {
        for (const char* parent : {"/dev/shm", "/tmp"}) {
            std::snprintf(dir, sizeof detail::g_scratchDir, "%s/torvanel-fuzz-XXXXXX", parent);
            if (mkdtemp(dir)) {
                std::atexit(detail::removeScratchDir);
                break;
            }
            dir[0] = '\0';
        }
        if (!dir[0]) return "/tmp/";
    }
    return std::string(dir) + "/";
}

}  // namespace fuzz
