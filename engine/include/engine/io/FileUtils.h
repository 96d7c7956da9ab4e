#pragma once
// Files: the asset search path (read-only pictures, sounds, fonts, particle files) and the
// writable directory (records, settings). Relative paths are looked up in the search path;
// absolute paths, among them every path built from the writable directory, are used as they are.
#include <optional>
#include <string>
#include <vector>

#include "engine/io/Value.h"

namespace eng {

template <class T>
class EnginePart;

class FileUtils {
public:
    static FileUtils* getInstance();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    /// Directories searched in order for relative asset paths.
    void setSearchPaths(std::vector<std::string> dirs);
    void addSearchPath(const std::string& dir, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    /// The existing file for an asset path, or "" when none.
    std::string fullPathForFilename(const std::string& path) const;

    /// Absolute, and always ends with "/".
    std::string getWritablePath() const { return writablePath_; }
    /// A relative `dir` is taken from the working directory at this call ("" is that directory
    /// itself), as a program's command-line paths are. Created if missing.
    void setWritablePath(const std::string& dir);

    /// Absolute paths as they are, relative ones through the search path.
    bool isFileExist(const std::string& path) const;
    std::optional<std::string> getStringFromFile(const std::string& path) const;
    /// Reads at most `maxBytes`; nullopt beyond that (so a huge file cannot exhaust memory).
    std::optional<std::string> getStringFromFile(const std::string& path, size_t maxBytes) const;

    /// The root dictionary of a plist file; nullopt when the file is missing or damaged.
    std::optional<ValueMap> readValueMapFile(const std::string& path) const;
    /// The same, empty when the file is missing or damaged.
    ValueMap getValueMapFromFile(const std::string& path) const;
    /// Writes atomically: the whole document to a temporary file in the same directory, flushed
    /// and synced, then renamed over `path`. On failure the old file is untouched; returns false.
    /// Temporaries of `path` left by writers that were killed midway are removed first; those of
    /// a writer still running, and those of other files, are left alone.
    bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const;
    /// The same atomic write for any bytes.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& from, const std::string& to) const;

    /// Test hook: called between the steps of an atomic write ("written", "synced", "renamed");
    /// returning false abandons the write there, as a crash would.
    using WriteStepHook = bool (*)(const char* step);
    void setWriteStepHook(WriteStepHook hook) { writeHook_ = hook; }

private:
    template <class>
    friend class EnginePart;
    FileUtils();
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    WriteStepHook writeHook_ = nullptr;
};

}  // namespace eng
