#pragma once
// Files: the asset search path (read-only pictures, sounds, fonts, particle files) and the
// writable directory (records, settings). Relative paths are looked up in the search path;
// absolute paths, among them every path built from the writable directory, are used as they are.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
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

    /// Directories searched in order for relative asset paths. Changing them forgets every
    /// asset path resolved so far.
    void setSearchPaths(std::vector<std::string> dirs);
    void addSearchPath(const std::string& dir, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    /// The existing file for an asset path, or "" when none. An asset path is looked up in the
    /// search path once, and the answer (found or not) kept until the search path changes: the
    /// asset set is read-only while the game runs, and a frame that plays a sound or shows a
    /// picture asks the file system nothing. Absolute paths are asked every time.
    std::string fullPathForFilename(const std::string& path) const;
    /// How many times the file system was asked whether a file exists (tests, benchmarks).
    uint64_t fileLookups() const { return fileLookups_; }

    /// Absolute, and always ends with "/".
    std::string getWritablePath() const { return writablePath_; }
    /// A relative `dir` is taken from the working directory at this call ("" is that directory
    /// itself), as a program's command-line paths are. Created if missing.
    void setWritablePath(const std::string& dir);

    /// Absolute paths as they are, relative ones through the search path.
    [[nodiscard]] bool isFileExist(const std::string& path) const;
    [[nodiscard]] std::optional<std::string> getStringFromFile(const std::string& path) const;
    /// Reads at most `maxBytes`; nullopt beyond that (so a huge file cannot exhaust memory).
    [[nodiscard]] std::optional<std::string> getStringFromFile(const std::string& path,
                                                               size_t maxBytes) const;

    /// The root dictionary of a plist file; nullopt when the file is missing or damaged.
    [[nodiscard]] std::optional<ValueMap> readValueMapFile(const std::string& path) const;
    /// The same, empty when the file is missing or damaged.
    ValueMap getValueMapFromFile(const std::string& path) const;
    /// Writes atomically: the whole document to a temporary file in the same directory, flushed
    /// and synced, then renamed over `path`. On failure the old file is untouched; returns false.
    /// Temporaries of `path` left by writers that were killed midway are removed first; those of
    /// a writer still running, and those of other files, are left alone.
    [[nodiscard]] bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const;
    /// The same atomic write for any bytes.
    [[nodiscard]] bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    [[nodiscard]] bool removeFile(const std::string& fullPath) const;
    [[nodiscard]] bool renameFile(const std::string& from, const std::string& to) const;
    /// Moves `from` to `to` only where nothing stands at `to` (no file, directory or link): it
    /// never replaces anything. False when something is there or the move fails.
    [[nodiscard]] bool renameFileToNewName(const std::string& from, const std::string& to) const;

    /// Told the full path of every file written, removed or renamed (both paths) through these
    /// calls, once each is done: a platform whose writable directory lives in memory copies it to
    /// lasting storage after a change (the browser's). Empty: nobody is told.
    using ChangeListener = std::function<void(const std::string& fullPath)>;
    void setChangeListener(ChangeListener listener) { changed_ = std::move(listener); }

    /// Test hook: called between the steps of an atomic write ("written", "synced", "renamed");
    /// returning false abandons the write there, as a crash would.
    using WriteStepHook = bool (*)(const char* step);
    void setWriteStepHook(WriteStepHook hook) { writeHook_ = hook; }

private:
    template <class>
    friend class EnginePart;
    FileUtils();
    [[nodiscard]] bool isRegularFile(const std::string& path) const;
    std::string searchFor(const std::string& path) const;

    std::vector<std::string> searchPaths_;
    // Asset path -> what searchFor found ("" for nothing), for the current search path.
    mutable std::unordered_map<std::string, std::string> resolved_;
    mutable uint64_t fileLookups_ = 0;
    std::string writablePath_;
    WriteStepHook writeHook_ = nullptr;
    ChangeListener changed_;
    void tell(const std::string& fullPath) const {
        if (changed_) changed_(fullPath);
    }
};

}  // namespace eng
