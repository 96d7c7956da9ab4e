// The devices the engine falls back to when a program linked with this backend set none: the
// software renderer at the design size, and the mixer (silent without a sound card).
#include "engine/sdl/SdlBackend.h"

namespace eng {

namespace {

constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 800;

// When not even a surface can be made (out of memory), frames go nowhere.
class DiscardingRenderDevice : public RenderDevice {
public:
    void beginFrame(const View&) override {}
    void drawTriangles(Texture*, const Vertex*, size_t, BlendMode) override {}
    void endFrame() override {}
};

}  // namespace

std::unique_ptr<RenderDevice> createDefaultRenderDevice() {
    // The software renderer draws into a surface in memory; it needs no video driver.
    if (auto d = sdl::SdlRenderDevice::createOffscreen(kDefaultWidth, kDefaultHeight)) return d;
    return std::make_unique<DiscardingRenderDevice>();
}

std::unique_ptr<AudioDevice> createDefaultAudioDevice() { return std::make_unique<sdl::SdlAudioDevice>(); }

}  // namespace eng
