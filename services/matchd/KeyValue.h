#pragma once
// A replicated key-value store as the match services share it: the shard leases, and the match
// records that let one instance carry on another's matches. Keys are '.'-separated tokens of
// letters, digits, '-' and '_'. Every value of a key has a revision, which grows with each write
// to the store; create() and update() are checked against it, so that of two writers racing for
// one key exactly one wins. put() and erase() are queued and reach the store in order; flush()
// waits until they have. flushAsync() starts the same without waiting: flushed() tells when it is
// done, so that a caller goes on with other work while the store answers (one at a time: the
// next flushAsync() comes after the last one's answer).
//
// MemoryKeyValue keeps it all in this process, for tests on a virtual clock; NatsKeyValue is the
// broker's JetStream store.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace matchd {

class KeyValue {
public:
    enum class Status {
        OK,
        ABSENT,    // no such key (or it was erased)
        CONFLICT,  // create() of a key that has a value; update() of one at another revision
        FAILED,    // the store did not answer: nothing is known
    };
    struct Entry {
        std::string key;
        std::vector<uint8_t> value;
        uint64_t revision = 0;
    };

    virtual ~KeyValue() = default;
    virtual Status get(const std::string& key, Entry& out) = 0;
    /// Writes `value` if the key has none; OK: `revision` is the new one.
    virtual Status create(const std::string& key, const std::vector<uint8_t>& value, uint64_t& revision) = 0;
    /// Writes `value` if the key's latest revision is `revision`; OK: `revision` is the new one.
    virtual Status update(const std::string& key, const std::vector<uint8_t>& value, uint64_t& revision) = 0;
    /// Queued writes, stored in the order they were made.
    virtual void put(const std::string& key, std::vector<uint8_t> value) = 0;
    virtual void erase(const std::string& key) = 0;
    /// Waits until every queued write is stored; false when one may not be (then it says why).
    virtual bool flush() = 0;
    /// Starts storing every queued write and returns at once (by default: stores them now).
    virtual void flushAsync() { flushedLast_ = flush(); }
    /// Whether the writes of the last flushAsync() were all stored; nullopt while the store has
    /// not answered yet.
    virtual std::optional<bool> flushed() { return flushedLast_; }
    /// Every key below `prefix` ("s3." lists "s3.p.00a1" and "s3.m.12"; "" lists all), with its
    /// latest value, in key order.
    virtual Status list(const std::string& prefix, std::vector<Entry>& out) = 0;
    /// Why the last call failed, for the log.
    virtual std::string lastError() const { return {}; }

private:
    std::optional<bool> flushedLast_;
};

class MemoryKeyValue : public KeyValue {
public:
    Status get(const std::string& key, Entry& out) override;
    Status create(const std::string& key, const std::vector<uint8_t>& value, uint64_t& revision) override;
    Status update(const std::string& key, const std::vector<uint8_t>& value, uint64_t& revision) override;
    void put(const std::string& key, std::vector<uint8_t> value) override;
    void erase(const std::string& key) override;
    bool flush() override;
    void flushAsync() override;
    std::optional<bool> flushed() override;
    Status list(const std::string& prefix, std::vector<Entry>& out) override;

    /// While true every call fails and queued writes are lost (the store unreachable).
    bool down = false;
    /// While true a flushAsync() gets no answer (a store slow to answer); flushed() stays nullopt.
    bool slow = false;
    size_t size() const { return entries_.size(); }

private:
    uint64_t write(const std::string& key, std::vector<uint8_t> value);
    std::map<std::string, Entry> entries_;
    uint64_t revision_ = 0;
    std::optional<bool> answer_;
    bool flushing_ = false;  // a flushAsync() whose answer `slow` holds back
};

}  // namespace matchd
