/*
 * Fits a design area into the window and drives the engine frame by frame. The view derives its
 * scale from frame size, design size and policy, and marks the director changed so that the
 * picture is drawn again. The director's main loop swaps in a waiting scene, delivers queued
 * input, pumps HTTP, advances timers and actions, draws, and finally drains the autorelease pool.
 * Scene changes and input are parked in members until the loop reaches them, except that a first
 * scene starts at once.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "Create.h"
#include "engine/backend/Backend.h"
#include "engine/core/Action.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/io/HttpClient.h"

namespace eng {

// ---- View ---------------------------------------------------------------------------------------

namespace {

// A phone-shaped window when nobody says otherwise.
constexpr Size kDefaultFrame{480.f, 800.f};

}  // namespace

View* View::create(const std::string& title) {
    return createWithRect(title, Rect(Vec2(), kDefaultFrame));
}

View* View::createWithRect(const std::string& title, const Rect& frame) {
    View* v = new View();
    return finishCreate(v, v->init(title, frame.size));
}

bool View::init(const std::string& title, Size frame) {
    title_ = title;
    // Negative sizes become zero, which computeScale() answers with a scale of 1 instead of
    // dividing by it.
    frame_ = Size(std::max(0.f, frame.width), std::max(0.f, frame.height));
    updateScale();
    return true;
}

void View::setGLContextAttrs(const GLContextAttrs& attrs) {
    engine().glContextAttrs() = attrs;
}
GLContextAttrs View::getGLContextAttrs() {
    return engine().glContextAttrs();
}

void View::setFrameSize(float width, float height) {
    frame_ = Size(std::max(0.f, width), std::max(0.f, height));
    updateScale();
}

void View::updateScale() {
    computeScale();
    // The picture is placed anew: whatever drew it last, it is drawn again.
    if (Director* d = Director::peekInstance()) d->markChanged();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.f || height <= 0.f) return;  // no design area: keep the previous one
    design_ = Size(width, height);
    policy_ = policy;
    updateScale();
}

void View::setLetterbox(bool on) {
    letterbox_ = on;
    updateScale();
}

ResolutionPolicy View::effectivePolicy() const {
    // Letterboxed, what would stretch or crop the design area shows all of it at its own aspect.
    if (letterbox_ && policy_ != ResolutionPolicy::UNKNOWN) return ResolutionPolicy::SHOW_ALL;
    return policy_;
}

// Works out pixels per design unit. With a 480x800 frame and a 320x480 design, sx is 1.5 and sy
// about 1.67: SHOW_ALL takes 1.5 and leaves bars, NO_BORDER takes 1.67 and crops the sides,
// EXACT_FIT uses both and distorts.
void View::computeScale() {
    if (design_.width <= 0.f || design_.height <= 0.f || frame_.width <= 0.f || frame_.height <= 0.f) {
        scaleX_ = scaleY_ = 1.f;
        return;
    }
    const float sx = frame_.width / design_.width;
    const float sy = frame_.height / design_.height;
    switch (effectivePolicy()) {
        case ResolutionPolicy::EXACT_FIT:
            scaleX_ = sx;
            scaleY_ = sy;
            break;
        case ResolutionPolicy::NO_BORDER:
            scaleX_ = scaleY_ = std::max(sx, sy);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(sx, sy);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_ = sy;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleX_ = scaleY_ = sx;
            break;
        case ResolutionPolicy::UNKNOWN:
            scaleX_ = scaleY_ = 1.f;
            break;
    }
}

// The part of the design space that the frame shows, in design units. For a 480x800 frame and a
// 320x480 design, NO_BORDER gives 288x480, while FIXED_WIDTH gives 320x533, more than the design
// height.
Size View::getVisibleSize() const {
    if (design_.width <= 0.f || design_.height <= 0.f) return frame_;
    switch (effectivePolicy()) {
        case ResolutionPolicy::NO_BORDER:
        case ResolutionPolicy::FIXED_HEIGHT:
        case ResolutionPolicy::FIXED_WIDTH:
            if (scaleX_ > 0.f && scaleY_ > 0.f) return Size(frame_.width / scaleX_, frame_.height / scaleY_);
            return design_;
        default:
            return design_;
    }
}

// Centres the visible area on the design area. In the same example NO_BORDER yields x = (320 -
// 288) / 2 = 16; FIXED_WIDTH yields a y of about -27, as the visible area reaches past the design
// area.
Vec2 View::getVisibleOrigin() const {
    if (design_.width <= 0.f || design_.height <= 0.f) return Vec2();
    const Size visible = getVisibleSize();
    switch (effectivePolicy()) {
        case ResolutionPolicy::NO_BORDER:
        case ResolutionPolicy::FIXED_HEIGHT:
        case ResolutionPolicy::FIXED_WIDTH:
            return Vec2((design_.width - visible.width) * 0.5f, (design_.height - visible.height) * 0.5f);
        default:
            return Vec2();
    }
}

// The scaled design area centred in the frame, in pixels. SHOW_ALL at 1.5 gives 480x720 at (0,
// 40); a cropping policy gives a negative origin.
Rect View::getViewport() const {
    if (design_.width <= 0.f || design_.height <= 0.f) return Rect(Vec2(), frame_);
    const float w = design_.width * scaleX_;
    const float h = design_.height * scaleY_;
    return Rect((frame_.width - w) * 0.5f, (frame_.height - h) * 0.5f, w, h);
}

// Undoes the viewport offset and the scale, then flips y, since window pixels count down from the
// top and design units up from the bottom. With that SHOW_ALL viewport, pixel (240, 40) becomes
// (160, 480) and pixel (240, 760) becomes (160, 0).
Vec2 View::windowToDesign(Vec2 pixel) const {
    const Rect vp = getViewport();
    const float sx = scaleX_ > 0.f ? scaleX_ : 1.f;
    const float sy = scaleY_ > 0.f ? scaleY_ : 1.f;
    const float height = design_.height > 0.f ? design_.height : frame_.height;
    return Vec2((pixel.x - vp.origin.x) / sx, height - (pixel.y - vp.origin.y) / sy);
}

// ---- Director -----------------------------------------------------------------------------------

Director* Director::getInstance() {
    return &engine().director.get();
}

Director* Director::peekInstance() {
    Engine* e = Engine::current();
    return e ? e->director.peek() : nullptr;
}

void Director::destroyInstance() {
    // peekInstance() still finds the director while it goes: its nodes drop their timers and
    // listeners through it.
    if (Engine* e = Engine::current()) e->director.drop();
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {}

Director::~Director() {
    // Nodes destroyed below still reach the director (to drop their timers and listeners), so the
    // scene goes first and the services last.
    if (RefPtr<Scene> scene = std::move(running_)) {
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
    }
    // A waiting scene was not entered through setNextScene(), so it gets cleanup() without
    // onExit().
    if (RefPtr<Scene> scene = std::move(next_)) scene->cleanup();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    dispatcher_->removeAllEventListeners();
    // Objects freed by the drain can run code that uses the services, so actions, timers and
    // listeners are cleared once more before the services go.
    AutoreleasePool::drain();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    dispatcher_->removeAllEventListeners();
    view_ = nullptr;
    actionManager_.reset();
    dispatcher_.reset();
    scheduler_.reset();
    renderDevice_.reset();
}

void Director::setView(View* view) {
    view_.reset(view);
}

Size Director::getWinSize() const {
    if (!view_) return Size();
    const Size design = view_->getDesignResolutionSize();
    if (design.width > 0.f && design.height > 0.f) return design;
    return view_->getFrameSize();
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size();
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    // The first scene starts at once, so the application sees it running after launching.
    next_.reset(scene);
    setNextScene();
}

// Only parks the scene for the next frame. A second call before then replaces the first scene,
// which is not entered.
void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    next_.reset(scene);
}

void Director::setNextScene() {
    // Emptying next_ first lets a replaceScene() made by the callbacks below stay queued for a
    // later frame.
    RefPtr<Scene> incoming = std::move(next_);
    if (!incoming) return;
    // The scene already running is not exited and entered again.
    if (incoming == running_) return;
    RefPtr<Scene> outgoing = std::move(running_);
    if (outgoing) {
        if (outgoing->isRunning()) outgoing->onExit();
        outgoing->cleanup();
    }
    running_ = incoming;
    markChanged();
    // running_ is already set here, so a runWithScene() call from onEnter() queues its scene
    // instead of starting it inside this one.
    running_->onEnter();
    if (sceneChanged_) sceneChanged_(running_.get());
    // `outgoing` is released here: the old scene goes unless somebody still holds it.
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}
// Application::run() checks this flag between frames and returns once it is false; a direct
// mainLoop() call does nothing until startAnimation().
void Director::stopAnimation() {
    animating_ = false;
}
void Director::startAnimation() {
    animating_ = true;
}
void Director::end() {
    ended_ = true;
}

void Director::setAnimationInterval(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > 0.0)) return;
    // Restarts the count from the present so the new interval applies only to later frames. After
    // 60 frames at 1/60 s the base is 1 s; 30 more at 1/30 s then give 2 s, not 3 s.
    timeBase_ = gameTime_;
    frameBase_ = frames_;
    interval_ = seconds;
}

void Director::queueTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location) {
    input_.push_back(QueuedInput{false, phase, id, location, KeyCode::NONE, false});
}

void Director::queueKey(KeyCode code, bool pressed) {
    // The touch fields are fillers: mainLoop() reads isKey and dispatches only the key and its
    // state.
    input_.push_back(QueuedInput{true, EventDispatcher::TouchPhase::BEGAN, 0, Vec2(), code, pressed});
}

void Director::mainLoop() {
    if (!animating_ || ended_) return;
    ++frames_;
    // Multiplying the frame count by the interval avoids the rounding error that adding it every
    // frame would build up. Game time also advances while paused.
    gameTime_ = timeBase_ + double(frames_ - frameBase_) * interval_;
    const float dt = float(interval_);

    // Swapping before input is dispatched means this frame's touches and keys reach the new scene.
    setNextScene();

    // Input queued during this frame's callbacks waits for the next frame.
    inputSwap_.swap(input_);
    for (const QueuedInput& in : inputSwap_) {
        if (inputObserver_) inputObserver_(in);
        if (in.isKey)
            dispatcher_->dispatchKey(in.key, in.pressed);
        else
            dispatcher_->dispatchTouch(in.phase, in.id, in.location);
    }
    // Must be empty before the next swap, or handled events would return to the input queue and be
    // delivered twice.
    inputSwap_.clear();

    HttpClient::pump();

    // Pausing holds back timers and actions only; input, HTTP and drawing carry on.
    if (!paused_) {
        scheduler_->update(dt);
        actionManager_->update(dt);
    }

    if (drawing_ && (!onlyChanges_ || changed_)) drawScene();

    // Comes last so that objects autoreleased during the frame outlive the callbacks and the
    // drawing that may use them.
    AutoreleasePool::drain();
}

void Director::setRenderDevice(std::unique_ptr<RenderDevice> device) {
    renderDevice_ = std::move(device);
    // The new device has not drawn the current picture, so a draw is due even when only changes
    // are drawn.
    changed_ = true;
}

std::unique_ptr<RenderDevice> Director::takeRenderDevice() {
    return std::move(renderDevice_);
}

// Makes the device on first use from the backend's factory, if it has one. After
// takeRenderDevice() the next call makes another; without a factory the result is null.
RenderDevice* Director::getRenderDevice() {
    if (!renderDevice_) {
        const Backend& backend = engine().backend();
        if (backend.renderDevice) renderDevice_ = backend.renderDevice();
    }
    return renderDevice_.get();
}

// Returns false when the view, scene or device is absent. changed_ then stays set, so the picture
// is still due on a later frame.
bool Director::drawScene() {
    if (!view_ || !running_) return false;
    RenderDevice* device = getRenderDevice();
    if (!device) return false;
    device->beginFrame(*view_);
    DrawContext ctx(device);
    running_->visit(ctx, Affine::identity());
    device->endFrame();
    // What changed while it was drawn (a label laid out on the way) is in this picture.
    changed_ = false;
    return true;
}

}  // namespace eng
