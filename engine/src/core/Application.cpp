#include "engine/core/Application.h"

#include <cstdio>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include "engine/core/Director.h"

namespace eng {

namespace {
Application* s_application = nullptr;
PlatformLogSink s_logSink = nullptr;
void* s_logSinkContext = nullptr;
}  // namespace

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
    if (s_logSink) s_logSink(s_logSinkContext, tag, text);
}

void setPlatformLogSink(PlatformLogSink sink, void* context) {
    s_logSink = sink;
    s_logSinkContext = sink ? context : nullptr;
}

}  // namespace eng
