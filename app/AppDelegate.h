#pragma once
// The application object the engine drives: the launch sequence, background and foreground, and
// the screen-size rule. Exactly one exists (see app/AppMain.h).
#include "app/Game.h"
#include "engine/Engine.h"

class AppDelegate : public eng::Application {
public:
    AppDelegate() = default;
    /// Ends the running scene while the game's objects it may reach still exist, shuts the audio
    /// engine down, then lets the game object destroy those objects.
    ~AppDelegate() override;

    /// Hands the drawing-context attributes (8-8-8-8, depth 24, stencil 8, no multisampling).
    void initGLContextAttrs() override;
    /// The launch sequence: view, frame interval, design resolution, the record file and the
    /// launch count, the sound manager's preloads, then the first scene (terms agreement, privacy
    /// consent or intro). Returns true.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop, then the music.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop; the music only on the front end (mode 0) with the sound on.
    void applicationWillEnterForeground() override;
    /// Applies a new window size in pixels; non-positive or unchanged sizes are ignored.
    void applicationScreenSizeChanged(int width, int height) override;

private:
    Game game_;
};
