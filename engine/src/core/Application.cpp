/*
 * Runs the application's frame loop, keeps a global pointer to the application constructed last,
 * and copies debug text to the platform's log and an optional sink.
 */
#include "engine/core/Application.h"

#include <cstdio>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include "engine/core/Director.h"

namespace eng {

namespace {
Application* g_application = nullptr;
PlatformLogSink g_logSink = nullptr;
void* g_logSinkContext = nullptr;
}  // namespace

Application::Application() {
    g_application = this;
}

Application::~Application() {
    // A later application may have taken over the pointer, so only its current owner clears it.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() {
    return g_application;
}

int Application::run(unsigned long long maxFrames) {
    initGLContextAttrs();
    // A failed launch returns 1 before any frame runs.
    if (!applicationDidFinishLaunching()) return 1;
    Director* d = Director::getInstance();
    for (unsigned long long i = 0; i < maxFrames && !d->isEnded() && d->isAnimating(); ++i) d->mainLoop();
    return 0;
}

void platformLog(const char* tag, const char* text) {
    if (!tag) tag = "";
    if (!text) text = "";
#ifdef __ANDROID__
    // The fixed "%s" keeps percent signs in the text from being read as formats.
    __android_log_print(ANDROID_LOG_DEBUG, tag, "%s", text);
#else
    std::fprintf(stderr, "D/%s: %s\n", tag, text);
#endif
    if (g_logSink) g_logSink(g_logSinkContext, tag, text);
}

void setPlatformLogSink(PlatformLogSink sink, void* context) {
    g_logSink = sink;
    g_logSinkContext = sink ? context : nullptr;
}

}  // namespace eng
