// The scenario driver plays the committed self-playing computer match to its result: the program
// as people run it, on its own records. And its records outlast a run when its writable directory
// is given relative to the working directory.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

class SimScript : public MatchFixture {
protected:
    /// Runs torvanel-sim on the script with this test's writable directory; its output lines.
    std::vector<std::string> runSim(const std::string& script, int& status) {
        return runSimIn(".", "--writable " + writableDir + " " + script, status);
    }
    /// Runs torvanel-sim with these arguments from the working directory `workDir`; its output
    /// lines.
    std::vector<std::string> runSimIn(const std::string& workDir, const std::string& args, int& status) {
        const std::string command = "cd '" + workDir + "' && " + std::string(TORVANEL_BINARY_DIR) +
                                    "/bin/torvanel-sim " + args + " 2>&1";
        std::vector<std::string> lines;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            status = -1;
            return lines;
        }
        std::string line;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, pipe)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                lines.push_back(line);
                line.clear();
            }
        }
        if (!line.empty()) lines.push_back(line);
        status = pclose(pipe);
        return lines;
    }
    static size_t countContaining(const std::vector<std::string>& lines, const std::string& text) {
        size_t n = 0;
        for (const std::string& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(SimScript, TheSelfPlayingComputerMatchRunsToItsResult) {
    int status = 0;
    const std::vector<std::string> out =
        runSim(std::string(TORVANEL_SOURCE_DIR) + "/programs/torvanel-sim/match.script", status);
    std::ostringstream all;
    for (const std::string& l : out) all << l << "\n";
    SCOPED_TRACE(all.str().substr(0, 4000));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(countContaining(out, " error "), 0u);
    EXPECT_EQ(countContaining(out, " scene TorvanelScene"), 1u);
    EXPECT_GE(countContaining(out, " sound sound/dice_up.ogg"), 10u) << "both sides threw many times";
    EXPECT_EQ(countContaining(out, " sound sound/suvival_result.ogg"), 1u);
    EXPECT_EQ(countContaining(out, "ResultLayer tag=202 z=101"), 1u) << "one result screen";
    // The result wrote the win or the loss, once.
    const std::string win = record("SaveKind_WinCount"), loss = record("SaveKind_LoseCount");
    EXPECT_TRUE((win == "1" && loss.empty()) || (win.empty() && loss == "1")) << win << "/" << loss;
    EXPECT_EQ(countContaining(out, "record SaveKind_WinCount 1") +
                  countContaining(out, "record SaveKind_LoseCount 1"),
              1u);
}

// "--writable rel" is the working directory's "rel": the second run reads the record file the
// first one wrote there (its launch count goes on from 1 to 2) instead of starting afresh.
TEST_F(SimScript, ARelativeWritableDirectoryKeepsTheRecordsFromRunToRun) {
    namespace fs = std::filesystem;
    const std::string work = writableDir + "work";
    fs::create_directories(work);
    const std::string script = writableDir + "launch.script";
    std::ofstream(script) << "launch\nadvance 2\nrecords\n";
    for (const char* expected : {"1", "2"}) {
        SCOPED_TRACE(std::string("launch ") + expected);
        int status = 0;
        const std::vector<std::string> out = runSimIn(work, "--writable rel " + script, status);
        std::ostringstream all;
        for (const std::string& l : out) all << l << "\n";
        SCOPED_TRACE(all.str().substr(0, 4000));
        ASSERT_EQ(status, 0);
        EXPECT_EQ(countContaining(out, " error "), 0u);
        EXPECT_EQ(countContaining(out, std::string("record SaveKind_GameStartCount ") + expected), 1u);
        std::ifstream file(work + "/rel/GameData.plist");
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_NE(text.str().find(std::string("<string>") + expected + "</string>"), std::string::npos)
            << text.str();
    }
}

}  // namespace
