#pragma once
// The desktop backend: an SDL2 renderer (a real window, or the software renderer drawing into a
// surface in memory) and SDL2_mixer audio. The program creates the devices and hands them to the
// director and the audio player; SdlEvents turns window events into the engine's input and
// application events. Main thread only, like the rest of the engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"
#include "engine/core/Result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
union SDL_Event;

namespace eng {

class Application;

namespace sdl {

class SurfaceCanvas;

/// The SDL devices: an off-screen software renderer of the design size (a program with a window
/// installs its window's device itself) and SDL2_mixer audio.
Backend backend();

/// Brings SDL's video part up once per process (the devices share it). A failure says why when
/// there is no display; `headless` asks for the offscreen driver so no display is needed.
Result<void> initVideo(bool headless);

/// Writes RGBA rows (top row first, `width` x `height`) as a PNG file. A failure says why the file
/// cannot be written.
Result<void> writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

class SdlRenderDevice;

/// Drawing without a display: SDL's software renderer, drawing into a `width` x `height` surface
/// in memory, becomes the director's render device, and a silent device the audio player's (no
/// sound card either). Returns that render device (never null), which the director owns, or why
/// SDL cannot make one. The view is the caller's. What the desktop program's
/// headless mode, its tests and its benchmarks draw with.
Result<SdlRenderDevice*> installOffscreen(int width, int height);

/// How a window's frames reach it.
enum class WindowDrawing {
    SOFTWARE,  // drawn into memory by the software renderer and the engine's own loops, then copied
    GL,        // SDL's accelerated renderer (OpenGL, WebGL in a browser)
};

class SdlRenderDevice : public RenderDevice {
public:
    /// A resizable window of `width` x `height` pixels, its frames drawn as `drawing` says (the
    /// software way into the window's own pixels, with no GL context behind them), or why no
    /// window can be opened, e.g. without a display.
    static Result<std::unique_ptr<SdlRenderDevice>> createWindow(const std::string& title, int width,
                                                                 int height, WindowDrawing drawing);
    /// SDL's software renderer drawing into a surface in memory: no window, no display. Or why SDL
    /// cannot make one.
    static Result<std::unique_ptr<SdlRenderDevice>> createOffscreen(int width, int height);
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    void beginFrame(const View& view) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t count, BlendMode blend) override;
    /// Drawing into a surface in memory, an upright quad goes straight into its pixels with the
    /// engine's own loops (SurfaceCanvas), as SDL would have drawn it; the rest goes to SDL.
    void drawQuad(Texture* texture, const Quad& quad, BlendMode blend) override;
    void endFrame() override;
    /// The last finished frame, output pixels (window or surface size), top row first.
    [[nodiscard]] std::optional<FramePixels> readPixels() override;
    /// Decodes the picture's pixels, which this device draws from.
    void preparePicture(Texture* texture) override;

    /// Drawn over every frame after the scene, before it is shown (the desktop's toast note).
    void setOverlay(std::function<void(DrawContext&)> overlay) { overlay_ = std::move(overlay); }
    /// Shows the last finished frame again (a window uncovered while the frame loop is stopped in
    /// the background). Nothing for the offscreen surface or before the first frame.
    void presentAgain();
    /// Offscreen only: a new surface size (the window's size follows the window itself).
    void resizeOffscreen(int width, int height);
    /// On (the default), a surface in memory gets its upright quads drawn by the engine's own
    /// loops; off, SDL's renderer draws everything: the picture to compare with, and slower.
    void setOwnDrawing(bool on) { ownDrawing_ = on; }
    bool isWindow() const { return window_ != nullptr; }
    SDL_Window* window() const { return window_; }
    /// The window's size in window coordinates (what mouse events use), or the surface size.
    void windowSize(int& width, int& height) const;
    /// Frames drawn and triangles submitted in the last frame (benchmarks).
    uint64_t framesDrawn() const { return frames_; }
    size_t lastFrameTriangles() const { return lastTriangles_; }
    /// Of those, the triangles SDL's renderer drew (the rest the engine's own loops did), and the
    /// bytes of memory the engine's own loops read and wrote for the last frame.
    size_t lastFrameSdlTriangles() const { return lastSdlTriangles_; }
    uint64_t lastFrameOwnBytes() const { return lastOwnBytes_; }

    struct Handle;  // one uploaded texture, owned by the engine's Texture

private:
    SdlRenderDevice();
    bool ensureTarget(int width, int height);
    /// A new drawing surface of that size (and a software renderer on it).
    void resizeSurface(int width, int height);
    /// The finished frame into the window.
    void present();
    Handle* handleOf(Texture* texture);
    SDL_Texture* upload(Texture* texture);
    /// The quad drawn by the canvas; false when it is for SDL.
    bool drawOwn(Texture* texture, const Quad& quad);
    /// What SDL was handed is in the surface: before the canvas draws.
    void finishSdl();
    void flush();
    void forget(Handle* h);
    friend struct Handle;
    friend void destroyHandle(void*);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen, and a window without OpenGL
    bool softwareWindow_ = false;     // a window shown from surface_
    SDL_Texture* target_ = nullptr;   // window only: the frame kept for readPixels
    int targetW_ = 0, targetH_ = 0;
    std::unordered_set<Handle*> handles_;
    std::function<void(DrawContext&)> overlay_;
    std::unique_ptr<SurfaceCanvas> canvas_;
    bool ownDrawing_ = true;

    // the frame being drawn
    bool inFrame_ = false;
    bool skipFrame_ = false;
    bool canvasOn_ = false;    // this frame's quads go to the canvas where they can
    bool sdlPending_ = false;  // SDL was handed drawing since it last finished
    float sx_ = 1.f, sy_ = 1.f, ox_ = 0.f, oy_ = 0.f, designH_ = 0.f;
    std::vector<float> xy_;
    std::vector<float> uv_;
    std::vector<uint32_t> rgba_;  // SDL_Color packed in memory order r,g,b,a
    SDL_Texture* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::ALPHA;
    size_t triangles_ = 0, lastTriangles_ = 0;
    size_t sdlTriangles_ = 0, lastSdlTriangles_ = 0;
    uint64_t lastOwnBytes_ = 0;
    uint64_t frames_ = 0;
    bool hasFrame_ = false;
};

/// SDL2_mixer: one music stream, effects from a cache of decoded chunks by full path. When no
/// audio device can be opened it stays silent (and says so once on standard error).
class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice();
    ~SdlAudioDevice() override;
    void preloadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool release) override;
    bool isMusicPlaying() const override;
    void preloadEffect(const std::string& fullPath) override;
    unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    void shutdown() override;
    /// False while silent.
    bool isOpen() const { return open_; }

    struct Impl;

private:
    bool open();
    std::unique_ptr<Impl> impl_;
    bool open_ = false;
    bool failed_ = false;
};

/// An audio device that plays nothing (headless runs, no sound card).
class SilentAudioDevice : public AudioDevice {
public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool) override { playing_ = true; }
    void stopMusic(bool) override { playing_ = false; }
    bool isMusicPlaying() const override { return playing_; }
    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 0; }
    void stopAllEffects() override {}
    void shutdown() override { playing_ = false; }

private:
    bool playing_ = false;
};

/// Window events to engine events: the left mouse button is the finger (touch id 0; a touch
/// screen's finger comes as that button too), Escape and Backspace are the back key, a window
/// minimised or hidden sends the application to the background and one restored or shown brings
/// it back (the focus going to another window does neither: the game goes on beside it), a new
/// window size goes to applicationScreenSizeChanged.
class SdlEvents {
public:
    /// Handles every pending event. Returns false when the user closed the window.
    bool pump();
    /// One event (tests feed synthetic ones).
    bool handle(const SDL_Event& event);
    bool inBackground() const { return background_; }
    /// Sees every key pressed that is not the back key (SDL key code), e.g. a screenshot key.
    void setOtherKeyHook(std::function<void(int key)> hook) { otherKey_ = std::move(hook); }
    /// Called when the window's picture was lost (uncovered) and must be shown again.
    void setExposedHook(std::function<void()> hook) { exposed_ = std::move(hook); }
    /// Sees every event first; an event it returns true for goes no further (a text field of the
    /// program's own takes the keys typed into it).
    void setEventFilter(std::function<bool(const SDL_Event&)> filter) { filter_ = std::move(filter); }

private:
    void toBackground();
    void toForeground();
    bool fingerDown_ = false;
    bool background_ = false;
    bool warnedTiny_ = false;
    bool warnedMinimised_ = false;
    std::function<void(int)> otherKey_;
    std::function<void()> exposed_;
    std::function<bool(const SDL_Event&)> filter_;
};

}  // namespace sdl
}  // namespace eng
