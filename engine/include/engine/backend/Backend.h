#pragma once
// The contract between the engine and a device backend. A backend library (headless, sdl) offers
// an eng::Backend of its devices (engine/core/Engine.h), which the program hands to the engine.
// The engine hands the render device a frame as batches of textured, coloured triangles in design
// coordinates (origin bottom left); the device maps the design area onto its window with the
// view's resolution policy.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace eng {

class Texture;
class View;

struct Vertex {
    float x = 0, y = 0;  // design coordinates
    float u = 0, v = 0;  // texture coordinates 0..1, v = 0 at the picture's top row
    Color4B color;       // multiplies the texture (straight alpha)
};

enum class BlendMode { ALPHA, ADDITIVE };

/// A picture's rectangle (or a flat one) as the walk hands most of what it draws: four corners
/// in design coordinates in the order bottom-left, bottom-right, top-right, top-left (of the
/// node, however it is turned), with their texture coordinates, all in one colour.
struct Quad {
    Vertex corners[4];
    /// The two triangles that cover it, as drawTriangles takes them: bl, br, tr and bl, tr, tl.
    void triangles(Vertex out[6]) const {
        out[0] = corners[0];
        out[1] = corners[1];
        out[2] = corners[2];
        out[3] = corners[0];
        out[4] = corners[2];
        out[5] = corners[3];
    }
};

/// A device owns window, renderer and uploaded textures: it is never copied.
/// A frame's pixels: RGBA rows, top row first.
struct FramePixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class RenderDevice {
public:
    RenderDevice() = default;
    virtual ~RenderDevice() = default;
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    virtual void beginFrame(const View& view) = 0;
    /// A triangle list (3 vertices each). `texture` null: flat colour.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, size_t count, BlendMode blend) = 0;
    /// One quad; the same as its two triangles, which is what a device that does not look at
    /// quads gets.
    virtual void drawQuad(Texture* texture, const Quad& quad, BlendMode blend) {
        Vertex v[6];
        quad.triangles(v);
        drawTriangles(texture, v, 6, blend);
    }
    virtual void endFrame() = 0;
    /// False for a device that never shows pixels (headless): texts are then not rasterised, only
    /// their quads counted.
    virtual bool wantsPixels() const { return true; }
    /// A picture that frames will draw soon: a device that draws from the picture's own pixels
    /// decodes them now, so that the first frame showing it reads no file. Nothing by default.
    virtual void preparePicture(Texture* texture) { (void)texture; }
    /// The last finished frame, window size; nullopt when the device keeps none.
    [[nodiscard]] virtual std::optional<FramePixels> readPixels() { return std::nullopt; }
};

/// What one frame's traversal draws into: forwards to the device and counts.
class DrawContext {
public:
    explicit DrawContext(RenderDevice* device) : device_(device) {}
    /// Four corners in world space: bottom-left, bottom-right, top-right, top-left; `uv` the
    /// texture rectangle (0..1, top-left origin).
    void drawQuad(Texture* texture, const Vec2 corners[4], const Rect& uv, Color4B color,
                  BlendMode blend = BlendMode::ALPHA) {
        const float u0 = uv.origin.x, u1 = uv.origin.x + uv.size.width;
        const float v0 = uv.origin.y, v1 = uv.origin.y + uv.size.height;  // v0: top row
        const Quad quad{{{corners[0].x, corners[0].y, u0, v1, color},
                         {corners[1].x, corners[1].y, u1, v1, color},
                         {corners[2].x, corners[2].y, u1, v0, color},
                         {corners[3].x, corners[3].y, u0, v0, color}}};
        ++quads_;
        triangles_ += 2;
        if (device_) device_->drawQuad(texture, quad, blend);
    }
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t count,
                       BlendMode blend = BlendMode::ALPHA);
    size_t quadCount() const { return quads_; }
    size_t triangleCount() const { return triangles_; }
    RenderDevice* device() const { return device_; }

private:
    RenderDevice* device_;
    size_t quads_ = 0;
    size_t triangles_ = 0;
};

/// A device owns the sound output and the decoded sounds: it is never copied.
class AudioDevice {
public:
    AudioDevice() = default;
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    virtual void preloadMusic(const std::string& fullPath) = 0;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    /// Keeps the decoded data unless `release`.
    virtual void stopMusic(bool release) = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void preloadEffect(const std::string& fullPath) = 0;
    /// Returns an id (0 when it could not play).
    virtual unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopAllEffects() = 0;
    /// Frees everything; the device may be used again after it.
    virtual void shutdown() = 0;
};

}  // namespace eng
