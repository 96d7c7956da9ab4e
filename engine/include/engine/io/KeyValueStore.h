#pragma once
// The persistent user settings: integers and strings by key, kept in one XML plist file in the
// writable directory ("UserDefault.xml") and written atomically on flush. Loaded on first use; a
// damaged file reads as empty. Missing keys read as the default given.
#include <string>

#include "engine/io/Value.h"

namespace eng {

template <class T>
class EnginePart;

class KeyValueStore {
public:
    static KeyValueStore* getInstance();
    static void destroyInstance();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    static constexpr const char* kFileName = "UserDefault.xml";

    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setIntegerForKey(const std::string& key, int value);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    [[nodiscard]] bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    /// Writes the file; false when it could not be written (the values in memory stay).
    bool flush();
    const ValueMap& values();

private:
    template <class>
    friend class EnginePart;
    KeyValueStore() = default;
    void load();
    bool loaded_ = false;
    ValueMap values_;
};

}  // namespace eng
