/*
 * Keeps entries in an ordered map and stamps each write with a revision from one counter shared by
 * all keys. create() and update() check before they write, so a caller with an outdated view gets
 * a conflict.
 */
#include "services/matchd/KeyValue.h"

namespace matchd {

uint64_t MemoryKeyValue::write(const std::string& key, std::vector<uint8_t> value) {
    Entry& e = entries_[key];
    e.key = key;
    e.value = std::move(value);
    // Incrementing first makes the first revision 1, so the default 0 matches no stored entry.
    e.revision = ++revision_;
    return e.revision;
}

KeyValue::Status MemoryKeyValue::get(const std::string& key, Entry& out) {
    if (down) return Status::FAILED;
    auto it = entries_.find(key);
    if (it == entries_.end()) return Status::ABSENT;
    out = it->second;
    return Status::OK;
}

KeyValue::Status MemoryKeyValue::create(const std::string& key, const std::vector<uint8_t>& value,
                                        uint64_t& revision) {
    if (down) return Status::FAILED;
    if (entries_.count(key)) return Status::CONFLICT;
    revision = write(key, value);
    return Status::OK;
}

KeyValue::Status MemoryKeyValue::update(const std::string& key, const std::vector<uint8_t>& value,
                                        uint64_t& revision) {
    if (down) return Status::FAILED;
    auto it = entries_.find(key);
    // A caller holding revision 3 after another write made it 4 gets CONFLICT, and its revision
    // stays 3.
    if (it == entries_.end() || it->second.revision != revision) return Status::CONFLICT;
    revision = write(key, value);
    return Status::OK;
}

void MemoryKeyValue::put(const std::string& key, std::vector<uint8_t> value) {
    if (!down) write(key, std::move(value));
}

void MemoryKeyValue::erase(const std::string& key) {
    if (!down) entries_.erase(key);
}

bool MemoryKeyValue::flush() {
    flushing_ = false;
    answer_ = !down;
    return !down;
}

void MemoryKeyValue::flushAsync() {
    // The writes are in already (or lost, when down); only the answer may be held back.
    flushing_ = true;
    // The answer is fixed here, so changing down later does not alter it.
    answer_ = !down;
}

std::optional<bool> MemoryKeyValue::flushed() {
    // flushing_ stays set, so a poll after slow is cleared gets the answer.
    if (flushing_ && slow) return std::nullopt;
    flushing_ = false;
    return answer_;
}

KeyValue::Status MemoryKeyValue::list(const std::string& prefix, std::vector<Entry>& out) {
    if (down) return Status::FAILED;
    out.clear();
    // Keys sharing a prefix are adjacent in the map, so the scan stops at the first that lacks it.
    for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.rfind(prefix, 0) == 0;
         ++it)
        out.push_back(it->second);
    return Status::OK;
}

}  // namespace matchd
