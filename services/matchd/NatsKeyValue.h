#pragma once
// The shared store over the broker's JetStream key-value buckets (libnats). Reads and checked
// writes wait for the store's answer; put() and erase() go out at once without waiting, and
// flush() waits for every answer still due, so that a poll's records cost one round trip however
// many there are; flushAsync() does not wait, and rings `doorbell` once the last answer came.
// The bucket is made when it does not exist (with `replicas` copies on a cluster, and `ttl` for
// every value when not 0).
#include <nats/nats.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "engine/core/Result.h"
#include "host/online/Doorbell.h"
#include "services/matchd/KeyValue.h"

namespace matchd {

class NatsKeyValue : public KeyValue {
public:
    struct Options {
        std::string bucket;
        int replicas = 1;
        double ttl = 0;       // seconds; 0: values live until erased
        bool memory = false;  // kept in the brokers' memory rather than on disk
        int timeoutMs = 2000;
        /// Rung when the answers of a flushAsync() are all in (a loop that waits on it).
        std::shared_ptr<online::Doorbell> doorbell;
    };

    /// Opens or makes the bucket on `connection` (not owned; it must outlive this), or says why
    /// not when JetStream is not there.
    static eng::Result<std::unique_ptr<NatsKeyValue>> open(natsConnection* connection,
                                                           const Options& options);
    ~NatsKeyValue() override;
    NatsKeyValue(const NatsKeyValue&) = delete;
    NatsKeyValue& operator=(const NatsKeyValue&) = delete;

    Status get(const std::string& key, Entry& out) override;
    Status create(const std::string& key, const std::vector<uint8_t>& value, uint64_t& revision) override;
    Status update(const std::string& key, const std::vector<uint8_t>& value, uint64_t& revision) override;
    void put(const std::string& key, std::vector<uint8_t> value) override;
    void erase(const std::string& key) override;
    bool flush() override;
    void flushAsync() override;
    std::optional<bool> flushed() override;
    Status list(const std::string& prefix, std::vector<Entry>& out) override;
    std::string lastError() const override { return error_; }

private:
    NatsKeyValue() = default;
    Status failed(natsStatus s);
    void publishAsync(const std::string& key, const std::vector<uint8_t>& value, bool erase);

    /// The writes that went out without waiting and have no answer yet, by message: libnats hands
    /// each answer to onAnswer() on a thread of its own, with the message it answers.
    struct Answers {
        std::mutex mutex;
        std::condition_variable arrived;
        std::unordered_set<natsMsg*> waiting;
        uint64_t refused = 0;  // answers that said no, and writes that could not even go out
        std::shared_ptr<online::Doorbell> doorbell;
    };
    static void onAnswer(jsCtx*, natsMsg* msg, jsPubAck*, jsPubAckErr* error, void* closure);
    /// Gives the writes still waiting up: a late answer finds nothing to count.
    void abandonWaiting();

    Options options_;
    jsCtx* js_ = nullptr;
    kvStore* kv_ = nullptr;
    std::string subjectPrefix_;  // "$KV.<bucket>."
    std::unique_ptr<Answers> answers_ = std::make_unique<Answers>();
    bool queued_ = false;  // writes since the last flush
    bool flushing_ = false;
    std::chrono::steady_clock::time_point flushDeadline_;
    std::optional<bool> flushed_;
    std::string error_;
};

}  // namespace matchd
