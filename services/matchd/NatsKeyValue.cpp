/*
 * Keeps keyed records in a JetStream bucket through two paths that share one context. Reads and
 * revision-checked writes block for their result, while unchecked writes are published at once and
 * their messages noted in a mutex-guarded set. The library's answer callback takes messages out of
 * that set and wakes whoever waits for it to empty. A flush puts a deadline on that wait and turns
 * the refusals counted since the last flush into one result. A write failure therefore shows at
 * the next flush, not at the call that made it.
 */
#include "services/matchd/NatsKeyValue.h"

#include <algorithm>
#include <utility>

namespace matchd {

namespace {

// Writes that did not wait, at most, before a further one waits for room.
constexpr int64_t kMaxPending = 1 << 16;

}  // namespace

// Runs on a libnats thread, so it touches only the shared Answers under its mutex. With three
// writes waiting, the first two answers wake nobody and the third does both wake-ups, after the
// lock is released. If answers outrun the writes, the set can empty several times, even with no
// flush begun, so a ring is only a hint to ask flushed().
void NatsKeyValue::onAnswer(jsCtx*, natsMsg* msg, jsPubAck*, jsPubAckErr* error, void* closure) {
    auto* answers = static_cast<Answers*>(closure);
    bool last = false;
    {
        const std::lock_guard<std::mutex> lock(answers->mutex);
        // One given up (a flush that timed out) is not counted, whenever its answer comes.
        if (answers->waiting.erase(msg)) {
            if (error) ++answers->refused;
            last = answers->waiting.empty();
        }
    }
    natsMsg_Destroy(msg);  // the answer's message is ours to free
    if (!last) return;
    answers->arrived.notify_all();
    if (answers->doorbell) answers->doorbell->ring();
}

eng::Result<std::unique_ptr<NatsKeyValue>> NatsKeyValue::open(natsConnection* connection,
                                                              const Options& options) {
    std::unique_ptr<NatsKeyValue> kv(new NatsKeyValue());
    kv->options_ = options;
    kv->subjectPrefix_ = "$KV." + options.bucket + ".";
    jsOptions jo;
    jsOptions_Init(&jo);
    jo.Wait = options.timeoutMs;
    jo.PublishAsync.MaxPending = kMaxPending;
    jo.PublishAsync.AckHandler = onAnswer;
    // The callback gets a raw pointer to the heap-allocated Answers, whose address stays the same
    // when the returned unique_ptr is moved.
    jo.PublishAsync.AckHandlerClosure = kv->answers_.get();
    kv->answers_->doorbell = options.doorbell;
    natsStatus s = natsConnection_JetStream(&kv->js_, connection, &jo);
    if (s == NATS_OK) s = js_KeyValue(&kv->kv_, kv->js_, options.bucket.c_str());
    // Only a missing bucket is created; any other status falls through to the failure return. An
    // existing bucket keeps its own settings, since the replicas, lifetime and storage options are
    // read only here.
    if (s == NATS_NOT_FOUND) {
        kvConfig cfg;
        kvConfig_Init(&cfg);
        cfg.Bucket = options.bucket.c_str();
        cfg.History = 1;
        cfg.Replicas = options.replicas;
        // A ttl of 1.5 becomes 1500000000, and 0 stays 0, which means no expiry.
        cfg.TTL = static_cast<int64_t>(options.ttl * 1e9);  // nanoseconds
        cfg.StorageType = options.memory ? js_MemoryStorage : js_FileStorage;
        s = js_CreateKeyValue(&kv->kv_, kv->js_, &cfg);
    }
    if (s != NATS_OK) {
        // The library's own words, when it has them.
        if (const char* detail = nats_GetLastError(nullptr); detail && *detail) return eng::Failure{detail};
        return eng::Failure{natsStatus_GetText(s)};
    }
    return kv;
}

// Waits for writes still due, up to the flush deadline, and ignores the result. After a failed
// open() the handles are null and nothing is waiting, so every step is skipped or does nothing.
// The Answers, being a member, outlives this body and so the destroy calls in it.
NatsKeyValue::~NatsKeyValue() {
    if (queued_ || flushing_) flush();
    abandonWaiting();
    if (kv_) kvStore_Destroy(kv_);
    if (js_) jsCtx_Destroy(js_);
}

KeyValue::Status NatsKeyValue::failed(natsStatus s) {
    error_ = natsStatus_GetText(s);
    // The library's own words, when they are about this failure.
    natsStatus last = NATS_OK;
    if (const char* detail = nats_GetLastError(&last); last == s && detail && *detail) error_ = detail;
    return Status::FAILED;
}

KeyValue::Status NatsKeyValue::get(const std::string& key, Entry& out) {
    kvEntry* e = nullptr;
    const natsStatus s = kvStore_Get(&e, kv_, key.c_str());
    if (s == NATS_NOT_FOUND) return Status::ABSENT;
    if (s != NATS_OK) return failed(s);
    // The caller's entry is filled only on success. The value is copied because its bytes belong
    // to the library's entry, which is destroyed below.
    out.key = key;
    const auto* data = static_cast<const uint8_t*>(kvEntry_Value(e));
    out.value.assign(data, data + kvEntry_ValueLen(e));
    out.revision = kvEntry_Revision(e);
    kvEntry_Destroy(e);
    return Status::OK;
}

KeyValue::Status NatsKeyValue::create(const std::string& key, const std::vector<uint8_t>& value,
                                      uint64_t& revision) {
    uint64_t rev = 0;
    const natsStatus s = kvStore_Create(&rev, kv_, key.c_str(), value.data(), static_cast<int>(value.size()));
    if (s == NATS_OK) {
        revision = rev;
        return Status::OK;
    }
    // The store says "wrong last sequence" for a key that has a value.
    if (s == NATS_ERR) {
        error_ = nats_GetLastError(nullptr);
        return Status::CONFLICT;
    }
    return failed(s);
}

// The revision goes in as the one the caller last saw and comes out as the new one. It is written
// only on OK, so after a conflict the caller still holds the old number and must read the key
// again before another try.
KeyValue::Status NatsKeyValue::update(const std::string& key, const std::vector<uint8_t>& value,
                                      uint64_t& revision) {
    uint64_t rev = 0;
    const natsStatus s =
        kvStore_Update(&rev, kv_, key.c_str(), value.data(), static_cast<int>(value.size()), revision);
    if (s == NATS_OK) {
        revision = rev;
        return Status::OK;
    }
    if (s == NATS_ERR) {
        error_ = nats_GetLastError(nullptr);
        return Status::CONFLICT;
    }
    return failed(s);
}

void NatsKeyValue::publishAsync(const std::string& key, const std::vector<uint8_t>& value, bool erase) {
    natsMsg* msg = nullptr;
    const std::string subject = subjectPrefix_ + key;
    natsStatus s = natsMsg_Create(&msg, subject.c_str(), nullptr, reinterpret_cast<const char*>(value.data()),
                                  static_cast<int>(value.size()));
    // A delete is an ordinary message with an empty body and this header, which key-value readers
    // take as a marker that the key is gone.
    if (s == NATS_OK && erase) s = natsMsgHeader_Set(msg, "KV-Operation", "DEL");
    // A successful publish sets msg to null, so the pointer is kept as the key for the waiting
    // set.
    natsMsg* sent = msg;
    if (s == NATS_OK) {
        // Waited for before it goes: its answer may come before the call returns.
        const std::lock_guard<std::mutex> lock(answers_->mutex);
        answers_->waiting.insert(sent);
    }
    if (s == NATS_OK) s = js_PublishMsgAsync(js_, &msg, nullptr);
    if (s != NATS_OK) {
        // A write that never left gets no answer, so it is taken out again and counted as refused
        // here; otherwise the next flush would wait for it until the deadline. If creating the
        // message failed, sent is null and the erase finds nothing.
        const std::lock_guard<std::mutex> lock(answers_->mutex);
        answers_->waiting.erase(sent);
        ++answers_->refused;
    }
    natsMsg_Destroy(msg);  // null once libnats took it
    if (s != NATS_OK) failed(s);
    queued_ = true;
}

void NatsKeyValue::put(const std::string& key, std::vector<uint8_t> value) {
    publishAsync(key, value, false);
}

void NatsKeyValue::erase(const std::string& key) {
    publishAsync(key, {}, true);
}

// Calling this again during a flush starts the deadline afresh and drops any earlier result.
void NatsKeyValue::flushAsync() {
    // Every write went out as it was made: what is left is to wait for the answers.
    queued_ = false;
    flushing_ = true;
    flushed_.reset();
    flushDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.timeoutMs);
}

// Gives nullopt while answers are due and before any flush; once settled, it repeats the same
// result until the next flushAsync(). An empty set counts as answered even past the deadline.
std::optional<bool> NatsKeyValue::flushed() {
    if (!flushing_) return flushed_;
    bool answered = false;
    uint64_t refused = 0;
    {
        const std::lock_guard<std::mutex> lock(answers_->mutex);
        answered = answers_->waiting.empty();
        if (!answered && std::chrono::steady_clock::now() < flushDeadline_) return std::nullopt;
        // Taking the count resets it, so each refusal fails one flush only. Refusals from before
        // flushAsync() are included.
        refused = std::exchange(answers_->refused, 0);
    }
    flushing_ = false;
    if (!answered) {
        // What never got its answer is given up: the caller writes its records afresh.
        abandonWaiting();
        error_ = "the store did not answer within " + std::to_string(options_.timeoutMs) + " ms";
        flushed_ = false;
    } else {
        if (refused) error_ = std::to_string(refused) + " writes refused";
        flushed_ = refused == 0;
    }
    return flushed_;
}

// The set holds bare pointers and frees nothing; the messages are freed through the library's
// pending list. The mutex is not held during that library call, so onAnswer() can still run and
// finish.
void NatsKeyValue::abandonWaiting() {
    {
        const std::lock_guard<std::mutex> lock(answers_->mutex);
        answers_->refused = 0;
        if (answers_->waiting.empty()) return;  // (libnats has nothing of ours to give back)
    }
    natsMsgList pending{};
    const bool taken = js_ && js_PublishAsyncGetPendingList(&pending, js_) == NATS_OK;
    {
        const std::lock_guard<std::mutex> lock(answers_->mutex);
        answers_->waiting.clear();
    }
    if (taken) natsMsgList_Destroy(&pending);
}

// Joins a flush already under way and keeps its deadline instead of starting a new one. After the
// wait either the set is empty or the deadline has passed, so flushed() can settle.
bool NatsKeyValue::flush() {
    if (!flushing_) flushAsync();
    {
        std::unique_lock<std::mutex> lock(answers_->mutex);
        answers_->arrived.wait_until(lock, flushDeadline_, [this] { return answers_->waiting.empty(); });
    }
    return flushed().value_or(false);
}

KeyValue::Status NatsKeyValue::list(const std::string& prefix, std::vector<Entry>& out) {
    out.clear();
    kvWatchOptions wo;
    kvWatchOptions_Init(&wo);
    wo.IgnoreDeletes = true;
    wo.Timeout = options_.timeoutMs;
    kvWatcher* w = nullptr;
    natsStatus s =
        prefix.empty() ? kvStore_WatchAll(&w, kv_, &wo) : kvStore_Watch(&w, kv_, (prefix + ">").c_str(), &wo);
    if (s != NATS_OK) return failed(s);
    // The watcher hands every current value, then an empty entry.
    for (;;) {
        kvEntry* e = nullptr;
        // The timeout applies to each entry, not to the whole listing. A null entry with NATS_OK
        // is the normal end; any other status ends the loop too and is reported below, with the
        // entries read so far left in out.
        s = kvWatcher_Next(&e, w, options_.timeoutMs);
        if (s != NATS_OK || e == nullptr) break;
        Entry entry;
        entry.key = kvEntry_Key(e);
        const auto* data = static_cast<const uint8_t*>(kvEntry_Value(e));
        entry.value.assign(data, data + kvEntry_ValueLen(e));
        entry.revision = kvEntry_Revision(e);
        kvEntry_Destroy(e);
        out.push_back(std::move(entry));
    }
    kvWatcher_Destroy(w);
    if (s != NATS_OK) return failed(s);
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return Status::OK;
}

}  // namespace matchd
