#include "engine/io/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/io/Plist.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Whole files are read at most this large unless the caller says otherwise.
constexpr size_t kDefaultMaxBytes = 64u * 1024 * 1024;
// Property lists of ours are a few kilobytes; a bigger one is not ours.
constexpr size_t kMaxPlistBytes = 16u * 1024 * 1024;

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Asset names never climb out of their search directory.
bool hasParentComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

std::string defaultWritablePath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return withSlash(xdg) + "torvanel/";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return withSlash(home) + ".local/share/torvanel/";
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    return withSlash((ec ? fs::path("/tmp") : tmp).string()) + "torvanel/";
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The temporary of an atomic write of `target` is named "<target>.tmp-<pid of the writer>".
std::string temporaryPrefix(const std::string& target) {
    return target + ".tmp-";
}

// The writer's pid when `name` is a temporary with this prefix; 0 when it is anything else.
pid_t temporaryOwner(const char* name, const std::string& prefix) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
    const char* digits = name + prefix.size();
    if (*digits < '1' || *digits > '9') return 0;  // a pid is written without leading zeros
    long long pid = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        pid = pid * 10 + (*c - '0');
        if (pid > INT_MAX) return 0;
    }
    return static_cast<pid_t>(pid);
}

// A write killed before its rename leaves its temporary behind, and nothing else would ever
// remove it. Before writing `target` in `dir`, remove the temporaries of `target` whose writer
// no longer runs. Another process writing the same file right now keeps its temporary, and so
// do writes of other files: each such write clears its own target's leftovers.
void removeStaleTemporaries(const std::string& dir, const std::string& target) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = temporaryPrefix(target);
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(d)) {
        const pid_t owner = temporaryOwner(entry->d_name, prefix);
        if (owner <= 0 || owner == self) continue;
        // Only a process that is certainly gone: one we may not signal may still be running.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(d), entry->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace

FileUtils::FileUtils() : writablePath_(defaultWritablePath()) {}

FileUtils* FileUtils::getInstance() {
    return &engine().files.get();
}

void FileUtils::setSearchPaths(std::vector<std::string> dirs) {
    searchPaths_.clear();
    for (auto& d : dirs) searchPaths_.push_back(withSlash(std::move(d)));
    resolved_.clear();
}

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    std::string d = withSlash(dir);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), d);
    else
        searchPaths_.push_back(d);
    resolved_.clear();
}

bool FileUtils::isRegularFile(const std::string& path) const {
    ++fileLookups_;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::searchFor(const std::string& path) const {
    for (const std::string& dir : searchPaths_) {
        std::string candidate = dir + path;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& path) const {
    if (path.empty() || path.find('\0') != std::string::npos) return "";
    if (path[0] == '/') return isRegularFile(path) ? path : "";
    if (hasParentComponent(path)) return "";
    // Without a search path the working directory is the only place to look.
    if (searchPaths_.empty()) return isRegularFile(path) ? path : "";
    auto it = resolved_.find(path);
    if (it == resolved_.end()) it = resolved_.emplace(path, searchFor(path)).first;
    return it->second;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // Fixed as an absolute path now: every path built from it is then absolute, and so is read
    // from this directory rather than looked up in the asset search path, and a later change of
    // the working directory cannot move it. Not normalised: "a/../b" with a symbolic link "a" is
    // left for the system to resolve.
    std::error_code ec;
    const fs::path absolute = dir.empty() ? fs::current_path(ec) : fs::absolute(dir, ec);
    writablePath_ = withSlash(ec ? dir : absolute.string());
    if (writablePath_.empty()) return;
    fs::create_directories(writablePath_, ec);
}

bool FileUtils::isFileExist(const std::string& path) const {
    return !fullPathForFilename(path).empty();
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& path) const {
    return getStringFromFile(path, kDefaultMaxBytes);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& path, size_t maxBytes) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return std::nullopt;
    int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[16384];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ok = false;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<ValueMap> FileUtils::readValueMapFile(const std::string& path) const {
    std::optional<std::string> text = getStringFromFile(path, kMaxPlistBytes);
    if (!text) return std::nullopt;
    return plist::parseDictionary(*text);
}

ValueMap FileUtils::getValueMapFromFile(const std::string& path) const {
    return readValueMapFile(path).value_or(ValueMap{});
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const {
    return writeStringToFile(plist::serialize(map), fullPath);
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.back() == '/' || fullPath.find('\0') != std::string::npos) return false;
    // The temporary lives beside the target: rename is only atomic within one file system.
    const std::string tmp = temporaryPrefix(fullPath) + std::to_string(::getpid());
    const size_t slash = fullPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : fullPath.substr(0, slash);

    removeStaleTemporaries(dir, slash == std::string::npos ? fullPath : fullPath.substr(slash + 1));
    ::unlink(tmp.c_str());  // a leftover of an earlier crash with the same pid
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    auto abandon = [&](bool fdOpen) {
        if (fdOpen) ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    if (!writeAll(fd, data)) return abandon(true);
    if (writeHook_ && !writeHook_("written")) return abandon(true);
    if (::fsync(fd) != 0) return abandon(true);
    if (::close(fd) != 0) return abandon(false);
    if (writeHook_ && !writeHook_("synced")) return abandon(false);
    if (::rename(tmp.c_str(), fullPath.c_str()) != 0) return abandon(false);
    if (writeHook_ && !writeHook_("renamed")) return false;
    // Make the rename itself durable. Some file systems cannot sync a directory; the data is in
    // place by now either way, so that is not a failure.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    tell(fullPath);
    return true;
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    if (::unlink(fullPath.c_str()) != 0) return false;
    tell(fullPath);
    return true;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    tell(from);
    tell(to);
    return true;
}

bool FileUtils::renameFileToNewName(const std::string& from, const std::string& to) const {
#ifdef SYS_renameat2
    // One step that the system refuses where `to` exists, so nothing can appear there between a
    // check and the move.
    constexpr unsigned kNoReplace = 1u << 0;  // the kernel's RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kNoReplace) == 0) return true;
    if (errno != ENOSYS && errno != EINVAL) return false;
#endif
    // A system or file system without that move: a second name never replaces anything either,
    // then the first one goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace eng
