#pragma once
// The application object the engine drives: the launch sequence, background and foreground, and
// the screen-size rule. Exactly one exists (see app/AppMain.h).
#include "engine/Engine.h"

class AppDelegate : public eng::Application {
public:
    static constexpr float kDesignWidth = 480.f;
    static constexpr float kDesignHeight = 800.f;
    static constexpr double kFrameInterval = 0.016683351;  // 1 / 59.94 s

    AppDelegate() = default;
    /// Releases the game's singletons and shuts the audio engine down.
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenSizeChanged(int width, int height) override;
};
