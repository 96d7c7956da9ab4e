#include "engine/io/KeyValueStore.h"

#include <sys/stat.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/io/FileUtils.h"

namespace eng {

namespace {

std::string storePath() {
    return FileUtils::getInstance()->getWritablePath() + KeyValueStore::kFileName;
}

// lstat does not follow links, so a dangling symlink counts as present and load() still tries to
// read it.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

KeyValueStore* KeyValueStore::getInstance() {
    return &engine().store.get();
}

void KeyValueStore::destroyInstance() {
    if (Engine* e = Engine::current()) e->store.drop();
}

void KeyValueStore::load() {
    if (loaded_) return;
    loaded_ = true;
    const std::string path = storePath();
    if (!exists(path)) return;
    if (std::optional<ValueMap> map = FileUtils::getInstance()->readValueMapFile(path)) {
        values_ = std::move(*map);
        return;
    }
    // Unreadable: start empty, and move the file aside so the next flush does not destroy what
    // it held (an older ".bad" gives way to the newer one).
    // Where it cannot be moved, the next flush replaces it: nothing else can be done here.
    (void)FileUtils::getInstance()->renameFile(path, path + ".bad");
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    load();
    auto it = values_.find(key);
    // The default covers only a missing key: a stored string "12abc" reads as 12, and "abc" as 0.
    return it == values_.end() ? defaultValue : it->second.asInt();
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    load();
    values_.insert_or_assign(key, Value(value));
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.asString();
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    load();
    values_.insert_or_assign(key, Value(value));
}

bool KeyValueStore::hasKey(const std::string& key) {
    load();
    return values_.count(key) != 0;
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    load();
    values_.erase(key);
}

bool KeyValueStore::flush() {
    load();
    auto* files = FileUtils::getInstance();
    std::error_code ec;
    // Filesystem errors go into ec instead of being thrown; the write below alone decides the
    // result.
    std::filesystem::create_directories(files->getWritablePath(), ec);
    return files->writeValueMapToFile(values_, storePath());
}

const ValueMap& KeyValueStore::values() {
    load();
    return values_;
}

}  // namespace eng
