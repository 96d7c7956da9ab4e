// The library's load hook and the engine's own entry points, called by the phone's activity
// through the Java class com.brelvox.engine.EngineNative (all static native methods). Each runs on
// the activity's main thread, which is the engine's main thread: the frame loop, input and
// lifecycle all come in here.
#include <jni.h>

#include <memory>

#include "app/AppMain.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "host/JniBackend.h"

namespace {

// MotionEvent actions as the activity reports them.
constexpr jint kActionDown = 0;
constexpr jint kActionUp = 1;
constexpr jint kActionMove = 2;
constexpr jint kActionCancel = 3;

// The library's one run: the engine and, on it, the application object. The load hook begins it,
// stop() ends it, and an activity that starts again after stop() begins a new one; the activity's
// start() marks the run started until it ends. A process may also end with the run still going
// (the VM exits): the run then ends when the library's statics go, after every other one of them,
// with the host cut off first since it may be gone already.
class LibraryRun {
public:
    constexpr LibraryRun() = default;
    ~LibraryRun() {
        if (!engine_) return;
        host::jni::attach(nullptr);
        end();
    }
    LibraryRun(const LibraryRun&) = delete;
    LibraryRun& operator=(const LibraryRun&) = delete;

    void begin() {
        if (engine_) return;
        // Headless devices stand in for the phone's window and audio until its own backend exists.
        engine_ = std::make_unique<eng::Engine>(eng::headless::backend());
        torvanelLibraryLoaded();
    }
    /// The application first, while the engine it runs on is there.
    void end() {
        torvanelDestroyApplication();
        engine_.reset();
        started_ = false;
    }
    /// The activity's start() has launched the game on this run: frames and input reach it.
    bool started() const { return started_; }
    void markStarted() { started_ = true; }

private:
    std::unique_ptr<eng::Engine> engine_;
    bool started_ = false;
};

constinit LibraryRun g_run;

}  // namespace

extern "C" {

/// Assets are read from `dir` (the unpacked asset set) before any other directory.
JNIEXPORT void JNICALL Java_com_brelvox_engine_EngineNative_setAssetPath(JNIEnv* env, jclass, jstring dir) {
    g_run.begin();
    eng::FileUtils::getInstance()->addSearchPath(host::jni::toUtf8(env, dir), true);
}

/// The activity's surface exists: records go to `writableDir`, then the launch sequence runs and
/// the first scene is shown at the next frame. A second start without stop() does nothing.
JNIEXPORT void JNICALL Java_com_brelvox_engine_EngineNative_start(JNIEnv* env, jclass, jstring writableDir) {
    if (g_run.started()) return;
    g_run.begin();
    const std::string dir = host::jni::toUtf8(env, writableDir);
    if (!dir.empty()) eng::FileUtils::getInstance()->setWritablePath(dir);
    eng::Application* app = eng::Application::getInstance();
    if (!app) return;
    g_run.markStarted();
    app->initGLContextAttrs();
    app->applicationDidFinishLaunching();
}

/// One frame; true once the game has ended, so finish the activity (later frames do nothing and say true).
JNIEXPORT jboolean JNICALL Java_com_brelvox_engine_EngineNative_frame(JNIEnv*, jclass) {
    if (!g_run.started()) return JNI_FALSE;
    eng::Director* director = eng::Director::getInstance();
    director->mainLoop();
    return director->isEnded() ? JNI_TRUE : JNI_FALSE;
}

/// The surface's size in pixels.
JNIEXPORT void JNICALL Java_com_brelvox_engine_EngineNative_resize(JNIEnv*, jclass, jint width, jint height) {
    if (eng::Application* app = eng::Application::getInstance())
        app->applicationScreenSizeChanged(width, height);
}

/// A finger event in window pixels, origin at the top left; dispatched at the next frame.
JNIEXPORT void JNICALL Java_com_brelvox_engine_EngineNative_touch(JNIEnv*, jclass, jint action, jint id,
                                                                  jfloat x, jfloat y) {
    using Phase = eng::EventDispatcher::TouchPhase;
    Phase phase;
    switch (action) {
        case kActionDown:
            phase = Phase::BEGAN;
            break;
        case kActionUp:
            phase = Phase::ENDED;
            break;
        case kActionMove:
            phase = Phase::MOVED;
            break;
        case kActionCancel:
            phase = Phase::CANCELLED;
            break;
        default:
            return;  // other actions are not touches the game reacts to
    }
    if (!g_run.started()) return;
    auto* director = eng::Director::getInstance();
    eng::View* view = director->getView();
    if (!view || director->isEnded()) return;  // an ended game takes no more input
    director->queueTouch(phase, id, view->windowToDesign(eng::Vec2(x, y)));
}

/// A key pressed and released, by the engine's key code (6 is the back key).
JNIEXPORT void JNICALL Java_com_brelvox_engine_EngineNative_key(JNIEnv*, jclass, jint code) {
    if (!g_run.started()) return;
    auto* director = eng::Director::getInstance();
    if (director->isEnded()) return;  // an ended game takes no more input
    const auto key = static_cast<eng::KeyCode>(code);
    director->queueKey(key, true);
    director->queueKey(key, false);
}

/// The activity went to the background.
JNIEXPORT void JNICALL Java_com_brelvox_engine_EngineNative_pause(JNIEnv*, jclass) {
    if (!g_run.started()) return;
    if (eng::Application* app = eng::Application::getInstance()) app->applicationDidEnterBackground();
}

/// The activity came back to the foreground.
JNIEXPORT void JNICALL Java_com_brelvox_engine_EngineNative_resume(JNIEnv*, jclass) {
    if (!g_run.started()) return;
    if (eng::Application* app = eng::Application::getInstance()) app->applicationWillEnterForeground();
}

/// The activity is finishing: the application object and the engine go away; start() may follow.
JNIEXPORT void JNICALL Java_com_brelvox_engine_EngineNative_stop(JNIEnv*, jclass) {
    g_run.end();
}

}  // extern "C"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    host::jni::attach(vm);
    // The host loaded the library: the engine and the application object exist from now on.
    g_run.begin();
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
    g_run.end();
    host::jni::attach(nullptr);
}
