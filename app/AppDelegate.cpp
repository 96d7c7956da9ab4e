#include "app/AppDelegate.h"

#include "app/AppMain.h"
#include "app/IntroScene.h"
#include "consent/AgreeLayer.h"
#include "consent/AgreeManager.h"
#include "consent/GdprManager.h"
#include "consent/GdprScene.h"

AppDelegate::~AppDelegate() {
    releaseGameSingletons();
    eng::SimpleAudio::getInstance()->end();
}

void AppDelegate::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    eng::View::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    if (!director->getView()) director->setView(eng::View::create("Torvanel"));
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    director->getView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::EXACT_FIT);

    eng::Scene* first = nullptr;
    if (AgreeManager::getInstance()->is_AgreeSceneView())
        first = AgreeLayer::scene();
    else if (GdprManager::getInstance()->checkGdprOn())
        first = GdprScene::scene();
    else
        first = IntroScene::scene();
    director->runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() { eng::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { eng::Director::getInstance()->startAnimation(); }

void AppDelegate::applicationScreenSizeChanged(int width, int height) {
    auto* director = eng::Director::getInstance();
    eng::View* view = director->getView();
    if (width <= 0 || height <= 0 || !view) return;
    const eng::Size size{static_cast<float>(width), static_cast<float>(height)};
    if (view->getFrameSize() == size) return;
    view->setFrameSize(size.width, size.height);
    eng::ResolutionPolicy policy = view->getResolutionPolicy();
    if (policy == eng::ResolutionPolicy::UNKNOWN) policy = eng::ResolutionPolicy::EXACT_FIT;
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, policy);
}
