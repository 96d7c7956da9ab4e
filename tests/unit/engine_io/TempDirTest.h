#pragma once
// A fixture with a directory of the test's own, emptied at the start, as the writable directory of
// a fresh engine (the game driver's, not launched) for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "GameDriver.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "support/TestDir.h"

namespace iotest {

/// The working directory changed to `dir` for the scope, and back after it.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedWorkingDir() {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
    }
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path saved_;
};

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = support::freshTestDir("io.");
        GameDriver::Options o;
        o.writableDir = dir;
        engine_ = std::make_unique<GameDriver>(o);
    }
    void TearDown() override { engine_.reset(); }

    static void writeRaw(const std::string& path, const std::string& data) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << data;
    }
    static std::string readRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    /// Names of the files in the directory, sorted.
    std::vector<std::string> listDir() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir;  // ends with "/"

private:
    std::unique_ptr<GameDriver> engine_;
};

}  // namespace iotest
