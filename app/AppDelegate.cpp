#include "app/AppDelegate.h"

#include "app/AppMain.h"
#include "app/IntroScene.h"
#include "app/services/AppConstants.h"
#include "app/services/hSound.h"
#include "consent/AgreeLayer.h"
#include "consent/AgreeManager.h"
#include "consent/GdprManager.h"
#include "consent/GdprScene.h"
#include "state/RecordConstants.h"
#include "state/hGamehandler.h"

AppDelegate::~AppDelegate() {
    // The screens still running stop the music and tell the host they close as they go, through
    // the game's objects: end them while those still exist (the game object goes after this).
    eng::Director::destroyInstance();
    // Objects still waiting in the pool get their release here, while game_ is alive; it goes only
    // when this body has ended.
    eng::AutoreleasePool::drain();
    eng::SimpleAudio::getInstance()->end();
}

void AppDelegate::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.redBits = app::kRedBits;
    attrs.greenBits = app::kGreenBits;
    attrs.blueBits = app::kBlueBits;
    attrs.alphaBits = app::kAlphaBits;
    attrs.depthBits = app::kDepthBits;
    attrs.stencilBits = app::kStencilBits;
    attrs.multisamplingCount = app::kMultisamplingCount;
    // Must come before the launch sequence creates the view; the host's start calls the two in
    // that order.
    eng::View::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    if (!director->getView()) director->setView(eng::View::create(app::kViewTitle));
    director->setDisplayStats(false);
    director->setAnimationInterval(app::kFrameInterval);
    director->getView()->setDesignResolutionSize(app::kDesignWidth, app::kDesignHeight,
                                                 eng::ResolutionPolicy::EXACT_FIT);

    // The game's objects were made with the application; what they keep in files comes now, from
    // the writable directory and the asset path the host has set by the launch.
    hGamehandler* state = hGamehandler::sharedInstand();
    state->gameData_Load();
    if (state->gameStartCount < records::kLaunchCountLimit)
        state->gameData_Save(_saveGameDataKind::GameStart, 0);

    hSound::sharedInstand()->preload();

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

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    hSound::sharedInstand()->Sound_StopBg();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    // During a match the music stays off; the front-end screens play it.
    if (hGamehandler::sharedInstand()->gameMode == GameMode::Menu && hSound::sharedInstand()->soundOn)
        hSound::sharedInstand()->Sound_StartBg();
}

void AppDelegate::applicationScreenSizeChanged(int width, int height) {
    auto* director = eng::Director::getInstance();
    eng::View* view = director->getView();
    // The host may report a size before launch has made the view; that report is dropped.
    if (width <= 0 || height <= 0 || !view) return;
    const eng::Size size{static_cast<float>(width), static_cast<float>(height)};
    if (view->getFrameSize() == size) return;
    view->setFrameSize(size.width, size.height);
    // The policy in force is kept, and UNKNOWN falls back to the one launch uses. The design area
    // stays 480 by 800 whatever the frame size.
    eng::ResolutionPolicy policy = view->getResolutionPolicy();
    if (policy == eng::ResolutionPolicy::UNKNOWN) policy = eng::ResolutionPolicy::EXACT_FIT;
    view->setDesignResolutionSize(app::kDesignWidth, app::kDesignHeight, policy);
}
