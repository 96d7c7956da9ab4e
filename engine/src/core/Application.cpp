#include "engine/core/Application.h"

#include <cstdio>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/io/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/Random.h"
#include "engine/media/Audio.h"
#include "engine/media/Font.h"
#include "engine/media/Texture.h"

namespace eng {

namespace {
Application* s_application = nullptr;
}

Application::Application() {
    s_application = this;
}

Application::~Application() {
    if (s_application == this) s_application = nullptr;
}

Application* Application::getInstance() {
    return s_application;
}

int Application::run(unsigned long long maxFrames) {
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) return 1;
    Director* d = Director::getInstance();
    for (unsigned long long i = 0; i < maxFrames && !d->isEnded() && d->isAnimating(); ++i) d->mainLoop();
    return 0;
}

void platformLog(const char* tag, const char* text) {
    if (!tag) tag = "";
    if (!text) text = "";
#ifdef __ANDROID__
    __android_log_print(ANDROID_LOG_DEBUG, tag, "%s", text);
#else
    std::fprintf(stderr, "D/%s: %s\n", tag, text);
#endif
}

void shutdownEngine() {
    // The scene tree first: its nodes hold textures, fonts and sounds that the caches below free.
    Director::destroyInstance();
    AutoreleasePool::drain();
    // No reply may arrive for a scene that is gone.
    HttpClient::destroyInstance();
    SimpleAudio::destroyInstance();
    FontLibrary::destroyInstance();
    TextureCache::destroyInstance();
    KeyValueStore::destroyInstance();
    FileUtils::destroyInstance();
    AutoreleasePool::drain();
    View::setGLContextAttrs(GLContextAttrs());
    Random::seed(5489u);  // the standard's default seed for mt19937
    Clock::clearFixed();
}

}  // namespace eng
