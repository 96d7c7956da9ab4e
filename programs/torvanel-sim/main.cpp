// torvanel-sim: the headless scenario driver. Reads a script (a file, or standard input) and
// prints the trace of what the game does. See README.md for the script language.
#include <fstream>
#include <iostream>
#include <string>

#include "GameDriver.h"
#include "ScriptRunner.h"

namespace {

int usage() {
    std::cerr << "usage: torvanel-sim [--writable DIR] [--assets DIR] [SCRIPT]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    GameDriver::Options options;
    // Scripts wait for HTTP replies, so that their traces do not depend on the network's speed.
    options.httpRepliesInNextFrame = true;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--writable" && i + 1 < argc) {
            options.writableDir = argv[++i];
        } else if (arg == "--assets" && i + 1 < argc) {
            options.searchPaths = {argv[++i]};
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if ((!arg.empty() && arg[0] == '-') || !script.empty()) {
            return usage();  // an unknown option, or a second script
        } else {
            script = arg;
        }
    }

    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::cerr << "torvanel-sim: cannot read " << script << "\n";
            return 1;
        }
    }
    GameDriver driver(options);
    ScriptRunner runner(driver, std::cout);
    runner.run(script.empty() ? std::cin : file);
    driver.shutdown();  // while the runner still traces: the application's end stops the music
    return 0;
}
