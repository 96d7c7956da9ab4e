#pragma once
// The browser's backend: SDL's devices on its emscripten port (the page's canvas and Web Audio,
// engine/sdl/SdlBackend.h), and HTTP through the browser's fetch in libcurl's place. Main thread
// only, like the rest of the engine.
#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"

namespace eng::web {

/// The SDL devices, with fetch as the HTTP device.
Backend backend();

/// The HTTP device alone: GETs by fetch, a URL's host as the browser parses it.
HttpDevice httpDevice();

}  // namespace eng::web
