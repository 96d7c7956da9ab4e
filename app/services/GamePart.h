#pragma once
// One of the game's single objects (the bridge, the sound manager, the game state, the consent and
// catalogue managers), as the game object (app/Game.h) holds it: made when the game object is
// made, destroyed with it, and reached in between through its class's static accessor
// (`hSound::sharedInstand()` ...), which returns the current game's object and asserts that there
// is a game, as eng::engine() does for the engine's parts. One game exists at a time. Main thread
// only.
//
// The class makes its constructor and destructor reachable to its part (`friend class
// GamePart<T>`), so that nothing else makes or destroys one. The objects are reference-counted
// engine objects: the part holds the one reference it made and releases it at its end.
#include <cassert>
#include <type_traits>

#include "engine/core/Node.h"

template <class T>
class GamePart {
public:
    /// Makes the object (a node is also initialised, and enters by itself: its own timers run
    /// although no scene holds it) and makes it the one its class's accessor returns.
    GamePart() : part_(new T()) {
        assert(!current_ && "one game at a time: the old one goes before a new one is made");
        current_ = part_;
        if constexpr (std::is_base_of_v<eng::Node, T>) part_->init();
    }
    /// A node leaves the way it entered, so that its timers go with it; then the reference goes.
    /// While the object is being destroyed its accessor still finds it: what it destroys on the
    /// way may reach it.
    ~GamePart() {
        if constexpr (std::is_base_of_v<eng::Node, T>) {
            if (part_->isRunning()) part_->onExit();
            part_->cleanup();
        }
        part_->release();
        current_ = nullptr;
    }
    GamePart(const GamePart&) = delete;
    GamePart& operator=(const GamePart&) = delete;

    T& operator*() const { return *part_; }
    T* operator->() const { return part_; }

    /// The current game's object, or nullptr when there is no game.
    static T* current() { return current_; }
    /// The current game's object; asserts that there is a game.
    static T* get() {
        assert(current_ && "no game: make a Game first");
        return current_;
    }

private:
    T* part_;
    static inline T* current_ = nullptr;
};
