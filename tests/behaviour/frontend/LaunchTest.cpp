// The application object: the launch sequence over launches, the first scene, background and
// foreground, the screen-size rule and the end of the application.
#include <fstream>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/AppMain.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "board/TorvanelScene.h"
#include "consent/AgreeManager.h"
#include "state/hGamehandler.h"
#include "support/FrontendFixture.h"

namespace {

using support::FrontendFixture;

// Binary mode keeps the bytes as they are on disk, so two readings can be compared exactly. A path
// that cannot be opened gives an empty string, not an error.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Launch : public FrontendFixture {
protected:
    // Replays the recorded audio events in order, and the last music start or stop decides: play,
    // stop, play gives true. It begins from false, so after audio is cleared, music that was
    // already playing no longer counts.
    bool musicPlayingNow() const {
        bool playing = false;
        for (const auto& e : audio) {
            if (e.kind == eng::AudioEvent::Kind::PLAY_MUSIC) playing = true;
            if (e.kind == eng::AudioEvent::Kind::STOP_MUSIC) playing = false;
        }
        return playing;
    }
    // Counts the starts recorded since audio was last cleared. Taking the number before and after
    // a call shows whether that call started the music, even if it was stopped again.
    int musicStarts() const {
        int n = 0;
        for (const auto& e : audio) n += e.kind == eng::AudioEvent::Kind::PLAY_MUSIC;
        return n;
    }
};

TEST_F(Launch, SetsUpTheViewAndTheEngine) {
    testing::internal::CaptureStderr();
    // The capture has to be running before this call, because the log line is written while the
    // library loads. Reading the captured text also ends the capture.
    driver().loadLibrary();  // the host loads the library: one line to the platform log
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("D/main: "), std::string::npos) << log;
    launch();

    const eng::GLContextAttrs attrs = eng::View::getGLContextAttrs();
    EXPECT_EQ(std::vector<int>({attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits,
                                attrs.depthBits, attrs.stencilBits, attrs.multisamplingCount}),
              std::vector<int>({8, 8, 8, 8, 24, 8, 0}));
    EXPECT_FALSE(director()->isDisplayStats());
    // About 59.94 frames a second, since 1 / 0.016683351 is a little under 60.
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.016683351);
    eng::View* view = director()->getView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDesignResolutionSize(), eng::Size(480, 800));
    EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::EXACT_FIT);
    EXPECT_NE(hSound::sharedInstand(), nullptr);
}

TEST_F(Launch, CountsLaunchesUpToFiveAndThenLeavesTheRecordFileAlone) {
    const std::string path = writableDir + "GameData.plist";
    std::string fifth;
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE("launch " + std::to_string(n));
        // All seven launches share one writable folder, and the first needs no restart. The
        // expected counts are therefore 1, 2, 3, 4, 5, 5, 5.
        if (n > 1) restart();
        launch();
        EXPECT_EQ(hGamehandler::sharedInstand()->gameStartCount, std::min(n, 5));
        EXPECT_EQ(record("SaveKind_GameStartCount"), std::to_string(std::min(n, 5)));
        // The file as the fifth launch left it is the reference for launches six and seven.
        // Comparing the whole text also catches a change to a record other than the launch count.
        if (n == 5) fifth = fileText(path);
        if (n > 5) {
            EXPECT_EQ(fileText(path), fifth);
        }
    }
}

TEST_F(Launch, IntroShowsOneSecondThenTheMainMenu) {
    launch();
    EXPECT_EQ(screen(), "IntroScene");
    EXPECT_EQ(codes(), std::vector<int>({122}));
    // The two steps bracket the intro's second: after 0.9 s it still shows, after 1.1 s the menu
    // has replaced it.
    advance(0.9);
    EXPECT_EQ(screen(), "IntroScene");
    advance(0.2);
    EXPECT_EQ(screen(), "MainMenuScene");
    // Intro finished (82, 81), then the menu's own 81 when it is built.
    EXPECT_EQ(codes(), std::vector<int>({122, 82, 81, 81}));
    // The codes are not cleared here, so a timer that fired again would make the list longer than
    // four.
    advance(2.0);
    EXPECT_EQ(codes().size(), 4u) << "the intro's timer ran once";
}

struct FirstSceneCase {
    const char* language;  // nullptr: the host has no language method
    int consentRequest;    // -1: no consent class
    const char* scene;
};

// Launch already brings the test base class, so only the parameter interface is added.
// TestWithParam would bring that base in a second time.
class FirstScene : public Launch, public testing::WithParamInterface<FirstSceneCase> {};

TEST_P(FirstScene, FollowsTheAgreementThenTheConsentThenTheIntro) {
    const FirstSceneCase& c = GetParam();
    // A null language or a consent value of -1 registers no answer at all, which is a different
    // case from a host that answers false.
    if (c.language) answerLanguage(c.language);
    if (c.consentRequest >= 0) answerGdpr(host::method::consentRequest, c.consentRequest == 1);
    // Nothing listens here: the policy check of a Korean device fails and changes nothing.
    launch();
    EXPECT_EQ(screen(), c.scene);
}

// Without Korean, only a consent answer of false leads to GdprScene; true or no answer goes on to
// the intro. With "ko" the agreement comes first, both when consent would be asked for and when
// the host has no consent method.
INSTANTIATE_TEST_SUITE_P(
    Launch, FirstScene,
    testing::Values(FirstSceneCase{nullptr, -1, "IntroScene"}, FirstSceneCase{"en", 1, "IntroScene"},
                    FirstSceneCase{"en", 0, "GdprScene"}, FirstSceneCase{nullptr, 0, "GdprScene"},
                    FirstSceneCase{"ko", 0, "AgreeLayer"}, FirstSceneCase{"ko", -1, "AgreeLayer"}));

TEST_F(Launch, BackgroundAndForegroundOnTheFrontEnd) {
    launchToMenu();
    AppDelegate* app = torvanelApplication();
    // The checks below mean something only if the menu's music was playing to begin with.
    ASSERT_TRUE(musicPlayingNow());

    app->applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_FALSE(musicPlayingNow());
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_TRUE(musicPlayingNow());

    // Sound switched off: the music stays off after coming back.
    hGamehandler::sharedInstand()->gameData_Save(_saveGameDataKind::SoundSwitch, 0);
    app->applicationDidEnterBackground();
    // Counted after the application has gone to the background, so any further start can only come
    // from the return to the foreground.
    const int starts = musicStarts();
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(musicStarts(), starts);
    EXPECT_FALSE(musicPlayingNow());
}

TEST_F(Launch, ForegroundDuringAMatchKeepsTheMusicOff) {
    launchToMenu();
    tapItem(0);  // against the computer
    frames(2);
    // Both conditions must hold before the switch to the background: a match is on, and the menu's
    // music has already stopped.
    ASSERT_EQ(hGamehandler::sharedInstand()->gameMode, GameMode::Computer);
    ASSERT_FALSE(musicPlayingNow());
    const int starts = musicStarts();
    torvanelApplication()->applicationDidEnterBackground();
    torvanelApplication()->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(musicStarts(), starts);
}

TEST_F(Launch, ScreenSizeRule) {
    launch();
    AppDelegate* app = torvanelApplication();
    eng::View* view = director()->getView();
    // A known starting size, so that an ignored call can be told from one that took effect.
    view->setFrameSize(720, 1280);

    struct Case {
        int w, h;
        eng::Size frame;
    };
    const Case cases[] = {
        {0, 1280, {720, 1280}},    // width 0: ignored
        {720, -5, {720, 1280}},    // negative height: ignored
        {720, 1280, {720, 1280}},  // the same size: nothing changes
        {1080, 1920, {1080, 1920}},
    };
    // The cases share one view and run in order, so each expected frame builds on the one before.
    // The first three leave 720x1280 and the fourth changes it to 1080x1920. The design resolution
    // stays 480x800 throughout.
    for (const Case& c : cases) {
        app->applicationScreenSizeChanged(c.w, c.h);
        EXPECT_EQ(view->getFrameSize(), c.frame) << c.w << "x" << c.h;
        EXPECT_EQ(view->getDesignResolutionSize(), eng::Size(480, 800));
    }
    // A policy set by someone else is kept when the design resolution is set again.
    view->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::SHOW_ALL);
    app->applicationScreenSizeChanged(600, 1000);
    EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getFrameSize(), eng::Size(600, 1000));
}

TEST_F(Launch, EndingTheApplicationReleasesTheGameAndStopsTheAudio) {
    launchToMenu();
    hGamehandler::sharedInstand()->winCount = 42;  // in memory only
    // Drops the events of the launch, so that the END found below belongs to the shutdown.
    audio.clear();
    torvanelDestroyApplication();
    EXPECT_EQ(torvanelApplication(), nullptr);
    bool ended = false;
    for (const auto& e : audio) ended |= e.kind == eng::AudioEvent::Kind::END;
    EXPECT_TRUE(ended);
    // A fresh game state: the unsaved value is gone, and the next launch reads the file again.
    torvanelLibraryLoaded();
    EXPECT_EQ(hGamehandler::sharedInstand()->winCount, 0);
    EXPECT_EQ(hGamehandler::sharedInstand()->gameStartCount, 0) << "nothing is read before the launch";
    // Loading reads the record but does not count a launch: the value is 1 from the single launch
    // above, not 2.
    hGamehandler::sharedInstand()->gameData_Load();
    EXPECT_EQ(hGamehandler::sharedInstand()->gameStartCount, 1);
}

TEST_F(Launch, EndingTheApplicationDuringAMatchLeavesNoSingletonBehind) {
    launchToMenu();
    tapItem(1);  // survival
    frames(2);
    ASSERT_NE(TorvanelScene::current(), nullptr);
    // State that lives only in memory, one piece in each singleton.
    hNetworkMessage::SharedInstance()->languageIndex = 2;
    hNetworkMessage::SharedInstance()->signedIn = true;
    hSound::sharedInstand()->soundOn = false;
    hGamehandler::sharedInstand()->sideBarToggle = false;
    // A plain http address on purpose: the last check expects an https one, so a leftover object
    // would show. The call is asserted because a refused address would make that check pass
    // without proving anything.
    ASSERT_TRUE(AgreeManager::getInstance()->setCdnBaseUrl("http://127.0.0.1:9"));

    // The board is still the current scene here, so ending the application has to release it along
    // with the singletons.
    torvanelDestroyApplication();
    EXPECT_EQ(TorvanelScene::current(), nullptr);
    // The next run's game has fresh objects.
    torvanelLibraryLoaded();
    EXPECT_EQ(hNetworkMessage::SharedInstance()->languageIndex, 0);
    EXPECT_FALSE(hNetworkMessage::SharedInstance()->signedIn);
    EXPECT_TRUE(hSound::sharedInstand()->soundOn) << "read again from the record file";
    EXPECT_TRUE(hGamehandler::sharedInstand()->sideBarToggle);
    EXPECT_EQ(AgreeManager::getInstance()->getCdnBaseUrl().rfind("https://", 0), 0u);
}

TEST_F(Launch, LoadingTheLibraryAgainStartsOver) {
    launchToMenu();
    hGamehandler::sharedInstand()->winCount = 42;
    torvanelLibraryLoaded();  // the old application object goes, with the game it ran
    ASSERT_NE(torvanelApplication(), nullptr);
    EXPECT_EQ(eng::Application::getInstance(), torvanelApplication());
    // Loading the library only creates the application object, so the test starts the launch
    // itself.
    EXPECT_TRUE(torvanelApplication()->applicationDidFinishLaunching());
    frames(1);
    EXPECT_EQ(screen(), "IntroScene");
    // The 42 was never saved and is lost with the old game state. The launch count was saved as 1,
    // so this second launch makes it 2.
    EXPECT_EQ(hGamehandler::sharedInstand()->winCount, 0);
    EXPECT_EQ(hGamehandler::sharedInstand()->gameStartCount, 2);
}

}  // namespace
