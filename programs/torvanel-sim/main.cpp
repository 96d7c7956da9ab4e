// torvanel-sim: the headless scenario driver. Reads a script (a file, or standard input) and
// prints the trace of what the game does. See README.md for the script language.
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "ScriptRunner.h"

namespace {

int usage() {
    std::cerr << "usage: torvanel-sim [--writable DIR] [--assets DIR] [SCRIPT]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    ScriptRunner::Options options;
    options.assetDir = TORVANEL_ASSET_DIR;
    options.out = &std::cout;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--writable" && i + 1 < argc) {
            options.writableDir = argv[++i];
        } else if (arg == "--assets" && i + 1 < argc) {
            options.assetDir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (script.empty()) {
            script = arg;
        } else {
            return usage();
        }
    }

    ScriptRunner runner(options);
    if (script.empty()) {
        runner.run(std::cin);
    } else {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "torvanel-sim: cannot read " << script << "\n";
            return 1;
        }
        runner.run(in);
    }
    runner.shutdown();
    return 0;
}
