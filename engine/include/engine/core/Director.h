#pragma once
// The director: the running scene, the frame loop, the view, and the owners of the scheduler,
// action manager and event dispatcher.
//
// One frame (mainLoop) = a pending scene replacement takes effect; queued input is dispatched;
// per-frame updates and timers run; actions step; the scene is drawn; the autorelease pool is
// drained. The step is always the animation interval, so game time is frames x interval and never
// drifts; nothing here reads a clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

template <class T>
class EnginePart;

class ActionManager;
class AudioDevice;
class RenderDevice;
class Scene;
class Scheduler;
class View;

enum class ResolutionPolicy {
    UNKNOWN,
    EXACT_FIT,  // stretched to fill, both axes, aspect not kept
    NO_BORDER,  // fills, aspect kept, cropped
    SHOW_ALL,   // whole design area, aspect kept, borders
    FIXED_HEIGHT,
    FIXED_WIDTH,
};

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

/// The window as the engine sees it: its frame size in pixels and the design resolution.
class View : public Ref {
public:
    [[nodiscard]] static View* create(const std::string& title);
    [[nodiscard]] static View* createWithRect(const std::string& title, const Rect& frame);
    bool init(const std::string& title, Size frame);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getTitle() const { return title_; }
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    /// A frame of any shape (a desktop window the user resizes): the design area keeps its aspect
    /// whatever the policy says, as large as fits, centred, with bars beside or above and below it.
    /// The viewport, the scale and windowToDesign all follow, so touches map through the same
    /// transform as the picture. Off by default (a phone's screen is the design area stretched).
    void setLetterbox(bool on);
    bool isLetterbox() const { return letterbox_; }
    /// The part of the design area that is on screen (the design size except with NO_BORDER and
    /// the fixed policies, and always the design size when letterboxed).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Where the design area lands in the window (pixels, top-left origin).
    Rect getViewport() const;
    /// Window pixel (top-left origin) to design coordinates (bottom-left origin).
    Vec2 windowToDesign(Vec2 pixel) const;

private:
    /// The scale from the sizes and the policy; updateScale() then marks the picture changed.
    void computeScale();
    void updateScale();
    /// The policy as applied: SHOW_ALL in place of any other when letterboxed.
    ResolutionPolicy effectivePolicy() const;
    std::string title_;
    Size frame_;
    Size design_;
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    bool letterbox_ = false;
    float scaleX_ = 1.f, scaleY_ = 1.f;
};

class Director {
public:
    static Director* getInstance();
    /// The director if one exists, without creating it (destructors, queries).
    static Director* peekInstance();
    /// Draws the running scene into the render device, as a frame does; false when there is no
    /// view, scene or device to draw with.
    bool drawScene();

    /// Ends the running scene (exit, clean-up), drops every timer, action and listener.
    static void destroyInstance();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void setView(View* view);
    View* getView() const { return view_.get(); }
    /// The design size (the frame size when there is no design resolution).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void runWithScene(Scene* scene);
    /// Takes effect at the start of the next frame: the old scene exits and is cleaned up then.
    /// Asking again before that replaces the request.
    void replaceScene(Scene* scene);
    /// The scene shown; a scene asked for by replaceScene becomes running at the next frame.
    Scene* getRunningScene() const { return running_.get(); }
    Scene* getNextScene() const { return next_.get(); }

    /// Timers and actions stop; input and drawing go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    /// Stops the frame loop: mainLoop does nothing until startAnimation.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    /// Asks the program to quit after this frame.
    void end();
    bool isEnded() const { return ended_; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

    /// Input for the next frame, in design coordinates.
    void queueTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location);
    void queueKey(KeyCode code, bool pressed);
    /// One input as a frame dispatches it: a touch (phase, id, location) or a key (key, pressed).
    struct Input {
        bool isKey;
        EventDispatcher::TouchPhase phase;
        int id;
        Vec2 location;
        KeyCode key;
        bool pressed;
    };
    /// Told of every input just before the frame dispatches it (a journal of a session's input).
    void setInputObserver(std::function<void(const Input&)> observer) {
        inputObserver_ = std::move(observer);
    }
    /// Queues a recorded input for the next frame, as it was queued then.
    void queueInput(const Input& input) { input_.push_back(input); }

    /// One frame (see the top of this file).
    void mainLoop();
    uint64_t getTotalFrames() const { return frames_; }
    /// Frames run x animation interval, in seconds.
    double getGameTime() const { return gameTime_; }

    /// The device frames are drawn to; the engine's backend's when none was set.
    void setRenderDevice(std::unique_ptr<RenderDevice> device);
    RenderDevice* getRenderDevice();
    /// Hands the device back (a window kept for the next engine); none is set afterwards.
    std::unique_ptr<RenderDevice> takeRenderDevice();
    /// Skips drawing (simulations and benchmarks that need no pictures).
    void setDrawingEnabled(bool on) { drawing_ = on; }
    /// On, a frame draws only when the picture changed since the last drawing (a window that keeps
    /// what it shows); off (the default), every frame draws, as a display that wants a picture at
    /// each refresh does.
    void setDrawingOnlyChanges(bool on) { onlyChanges_ = on; }
    bool isDrawingOnlyChanges() const { return onlyChanges_; }
    /// Whether what the screen shows may differ from the last drawing: a node of the running scene
    /// moved, changed its look, came or went (Node::lookChanged), a particle system runs, another
    /// scene runs, the view changed, or markChanged() was called. Drawing clears it. Game time,
    /// timers and actions go on the same either way: only the drawing depends on it.
    bool hasChangesToDraw() const { return changed_; }
    /// The next frame is drawn: something drawn beside the scene (a program's overlay) changed.
    void markChanged() { changed_ = true; }

    /// Called when a new scene becomes the running one.
    void setSceneChangedCallback(std::function<void(Scene*)> cb) { sceneChanged_ = std::move(cb); }

    /// Ends the running scene (exit, clean-up), then drops every timer, action and listener. Only
    /// the engine destroys its director.
    ~Director();

private:
    template <class>
    friend class EnginePart;
    Director();
    void setNextScene();

    using QueuedInput = Input;

    RefPtr<View> view_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<RenderDevice> renderDevice_;
    std::vector<QueuedInput> input_;
    std::vector<QueuedInput> inputSwap_;
    std::function<void(Scene*)> sceneChanged_;
    std::function<void(const Input&)> inputObserver_;
    double interval_ = 1.0 / 59.94;  // a phone display's frame rate
    double gameTime_ = 0.0;
    uint64_t frames_ = 0;
    // Game time at the last change of the interval, so a change does not rewrite the past.
    double timeBase_ = 0.0;
    uint64_t frameBase_ = 0;
    bool paused_ = false;
    bool animating_ = true;
    bool ended_ = false;
    bool displayStats_ = false;
    bool drawing_ = true;
    bool onlyChanges_ = false;
    bool changed_ = true;
};

}  // namespace eng
