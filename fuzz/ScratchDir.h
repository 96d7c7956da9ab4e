#pragma once
// A directory of the fuzz program's own for the files an input writes, made once per process:
// in /dev/shm when the machine has it, since every save there is synced and a sync to memory is
// free, else in /tmp. Ends with "/".
#include <cstdlib>
#include <string>

namespace fuzz {

inline const std::string& scratchDir() {
    static const std::string dir = [] {
        for (const char* parent : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(parent) + "/torvanel-fuzz-XXXXXX";
            if (const char* made = mkdtemp(pattern.data())) return std::string(made) + "/";
        }
        return std::string("/tmp/");
    }();
    return dir;
}

}  // namespace fuzz
