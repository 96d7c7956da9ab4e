#pragma once
// The application the platform drives. A program (or the phone's entry points) creates exactly
// one, calls initGLContextAttrs and applicationDidFinishLaunching, then runs Director::mainLoop
// once a frame, and reports background, foreground and size changes.
namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    static Application* getInstance();

    /// Launches (initGLContextAttrs, then applicationDidFinishLaunching) and runs director frames
    /// until the director ends, its frame loop is stopped (nothing here could start it again), or
    /// `maxFrames` have run. Pacing is the caller's or the device's: the headless backend runs
    /// frames back to back. Returns 0, or 1 when launching failed.
    int run(unsigned long long maxFrames = ~0ull);

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationScreenSizeChanged(int width, int height) {
        (void)width;
        (void)height;
    }
};

/// One line to the platform log under `tag` (stderr as "D/<tag>: <text>" off the phone), and to
/// the sink, if one is set.
void platformLog(const char* tag, const char* text);
/// Where each platform log line also goes: a host that keeps a log of its own (the desktop's).
/// Main thread only; nullptr: nowhere.
using PlatformLogSink = void (*)(void* context, const char* tag, const char* text);
void setPlatformLogSink(PlatformLogSink sink, void* context);

}  // namespace eng
