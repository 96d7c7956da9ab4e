/*
 * Derives a directory from the running test's name, so that tests with different names do not
 * share files.
 */
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace support {

std::string freshTestDir(const std::string& prefix) {
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("TORVANEL_TEST_TMP");
    const fs::path base = tmp ? fs::path(tmp) : fs::temp_directory_path() / "torvanel-tests";
    // Null outside a running test, so call this from a test body or its SetUp, not from a static
    // initialiser.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + info->test_suite_name() + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path dir = base / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir.string() + "/";
}

}  // namespace support
