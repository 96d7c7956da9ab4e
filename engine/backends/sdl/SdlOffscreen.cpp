/*
 * Switches the engine to a renderer that draws into memory and to a silent audio device; on
 * failure neither is replaced.
 */
#include <memory>

#include "engine/core/Director.h"
#include "engine/media/Audio.h"
#include "engine/sdl/SdlBackend.h"

namespace eng::sdl {

Result<SdlRenderDevice*> installOffscreen(int width, int height) {
    Result<std::unique_ptr<SdlRenderDevice>> device = SdlRenderDevice::createOffscreen(width, height);
    if (!device) return Failure{device.error()};
    // Taken before the move gives the device away; the caller only borrows it.
    SdlRenderDevice* installed = device->get();
    Director::getInstance()->setRenderDevice(std::move(*device));
    SimpleAudio::getInstance()->setDevice(std::make_unique<SilentAudioDevice>());
    return installed;
}

}  // namespace eng::sdl
