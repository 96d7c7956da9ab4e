#pragma once
// The engine of one run: it owns every single object of the engine and destroys them in the
// reverse of the order they are declared below, so that what goes first (the director and its
// scene tree) can still reach what goes after it (the caches, the files, the release pool).
//
// A program, the phone library or a test makes one engine, hands it the backend's devices, and
// drops it at its end; the next engine starts from nothing. One engine exists at a time: the static
// accessors of its parts (Director::getInstance(), FileUtils::getInstance(), Random::next(), ...)
// reach the current one, and using them without an engine is a programming error. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Ref.h"

namespace eng {

class AudioDevice;
class Director;
class FileUtils;
class FontLibrary;
class HttpClient;
class KeyValueStore;
class ParticleLibrary;
class RenderDevice;
class SimpleAudio;
class SlotPool;
class TextureCache;
struct ClockState;
struct GLContextAttrs;
struct HttpRequest;
struct HttpResponse;
struct RandomState;

/// HTTP where the engine's own client (libcurl on a worker thread) is not to be had: a platform's
/// own transfers (the browser's fetch). The client still checks every request against its rules
/// (engine/io/HttpClient.h) before it comes here, and delivers the reply in a frame as its own.
struct HttpDevice {
    /// Starts a GET; `done` is called later on the main thread, exactly once, with the reply (the
    /// body at most request.maxBodyBytes, else a failure saying so).
    std::function<void(const HttpRequest& request, std::function<void(HttpResponse)> done)> get;
    /// The host of a URL as the device connects to it ("" when the text is not a URL): what tells
    /// a loopback address.
    std::function<std::string(const std::string& url)> host;
};

/// The devices a backend provides (engine/backends/): the engine makes each the first time it is
/// needed and when a part that holds one is made anew. Either may be empty: no device of that kind.
/// The HTTP device is not made but called.
struct Backend {
    std::function<std::unique_ptr<RenderDevice>()> renderDevice;
    std::function<std::unique_ptr<AudioDevice>()> audioDevice;
    /// Empty: libcurl's.
    HttpDevice http = {};
};

/// One part of the engine: made on first use, destroyed with the engine or when dropped.
template <class T>
class EnginePart {
public:
    EnginePart() = default;
    ~EnginePart() { drop(); }
    EnginePart(const EnginePart&) = delete;
    EnginePart& operator=(const EnginePart&) = delete;

    T& get() {
        if (!part_) part_.reset(new T());
        return *part_;
    }
    /// The part if it was made, without making it.
    T* peek() const { return part_.get(); }
    /// Destroys the part; the next get() makes a fresh one. While it is being destroyed, peek()
    /// still finds it: what it destroys on the way may reach it.
    void drop() {
        if (T* old = part_.get()) {
            delete old;
            (void)part_.release();
        }
    }

private:
    std::unique_ptr<T> part_;
};

class Engine {
public:
    /// Becomes the current engine; nothing else is made until it is used.
    explicit Engine(Backend backend);
    /// Ends the running scene first (its nodes still reach every other part as they go), empties
    /// the release pool, then the rest goes in the reverse of the declared order.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine, or nullptr when there is none.
    static Engine* current() { return current_; }

    const Backend& backend() const { return backend_; }

    ClockState& clock() { return *clock_; }
    RandomState& random() { return *random_; }
    GLContextAttrs& glContextAttrs() { return *glContextAttrs_; }
    ReleasePool& releasePool() { return releasePool_; }
    /// Where the engine's actions live (engine/core/SlotPool.h); it outlasts every other part.
    SlotPool& slots() { return *slots_; }
    /// The next arrival stamp of a node added to a parent or given a new depth: children of one
    /// depth keep the order they came in. A 32-bit count outlasts any run.
    unsigned nextNodeArrival() { return ++nodeArrivals_; }
    /// Counts every child taken from its parent: a walk over a node's children that sees the count
    /// unchanged since it began knows that each child it listed is still alive.
    uint64_t nodeRemovals() const { return nodeRemovals_; }
    void noteNodeRemoval() { ++nodeRemovals_; }

private:
    /// Makes the engine the current one, and ends that only when every part below has gone.
    struct Current {
        explicit Current(Engine* engine);
        ~Current();
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;
    };

    Current currentGuard_;
    std::unique_ptr<SlotPool> slots_;
    Backend backend_;
    std::unique_ptr<ClockState> clock_;
    std::unique_ptr<RandomState> random_;
    std::unique_ptr<GLContextAttrs> glContextAttrs_;
    ReleasePool releasePool_;
    unsigned nodeArrivals_ = 0;
    uint64_t nodeRemovals_ = 0;

public:
    // Declared in the order they may depend on one another: the director's scene tree holds
    // textures, fonts and sounds and reaches the files; the HTTP client's replies go to the scenes.
    EnginePart<FileUtils> files;
    EnginePart<KeyValueStore> store;
    EnginePart<TextureCache> textures;
    EnginePart<ParticleLibrary> particles;  // holds pictures of the texture cache
    EnginePart<FontLibrary> fonts;
    EnginePart<SimpleAudio> audio;
    EnginePart<HttpClient> http;
    EnginePart<Director> director;

private:
    static Engine* current_;
};

/// The current engine; asserts that there is one.
Engine& engine();

}  // namespace eng
