// The splash: the intro clip's end (or failure) leads to the home screen unless the expansion file
// is missing; then the alert decides, its answer coming from the native part's thread.
#include "shell_fixture.h"

#include "engine/services/downloader.h"
#include "shell/splash_screen.h"

namespace shelltest {
namespace {

using namespace std::chrono_literals;

// Plays a short clip through the splash screen and checks where it leads: the home screen, or an
// alert whose answer quits or downloads. OpenSplash builds the splash, its panel and its player,
// while Downloader installs the process-wide downloader that the splash consults when the clip
// ends. Alert answers arrive on the native thread, so cases wait for the bridge to go idle and
// then run a frame before expecting any effect. The last two cases cover the legacy splash and the
// loading panel on their own.
constexpr float CLIP_SECONDS = 0.2f;

class SplashTest : public ShellTest {
protected:
    // The downloader is held statically and would otherwise leak into the next test.
    ~SplashTest() override { engine::ExpansionDownloader::Set(nullptr); }

    // The splash in the first scene; `clip` false gives its player a file that does not exist.
    SplashScreen* OpenSplash(bool onlyAPK, bool clip = true, bool player = true)
    {
        OpenRoot();
        engine::SceneObject* go = world->CreateObjectIn(*scene, "Splash");
        panel = world->CreateObjectIn(*scene, "LoadingPanel");
        auto* splash = go->AddComponent<SplashScreen>();
        splash->onlyAPK = onlyAPK;
        splash->loadingPanel = panel.Get();
        if (player) {
            auto* vp = go->AddComponent<engine::VideoPlayer>();
            // Keeps the player from starting by itself, which leaves the start of the clip to the
            // splash.
            vp->playOnAwake = false;
            if (clip)
                vp->SetClip(engine::VideoClip::WithLength("intro", CLIP_SECONDS));
            else
                vp->SetUrl("no-such-intro.mp4");
            // Assigned after the splash component was added, so the splash can only pick it up
            // later. Without a player the field stays unset.
            splash->vp = vp;
        }
        return splash;
    }

    // An empty path stands for a missing expansion file. The returned pointer shares the installed
    // object, so a case can make the file appear while the splash is waiting.
    std::shared_ptr<engine::DesktopExpansionDownloader> Downloader(bool available, std::string path)
    {
        auto d = std::make_shared<engine::DesktopExpansionDownloader>();
        d->SetAvailable(available);
        d->SetMainExpansionFilePath(std::move(path));
        engine::ExpansionDownloader::Set(d);
        return d;
    }

    // Searches the recorded native calls for the alert's text. The calls pass through the bridge's
    // thread, so wait for it to go idle first.
    bool AlertShown()
    {
        for (const std::string& call : NativeCalls())
            if (call.find(SplashScreen::ALERT_MESSAGE) != std::string::npos)
                return true;
        return false;
    }

    // A Ref, because loading the home screen destroys the panel and the test must be able to see
    // that.
    engine::Ref<engine::SceneObject> panel;
};

TEST_F(SplashTest, TheClipsEndLeadsHomeUnlessTheExpansionFileIsMissing)
{
    struct Case {
        const char* what;
        bool onlyAPK;
        bool available;
        const char* path;
        bool home;
    };
    // Any one of three things leads home: onlyAPK, no available downloader, or a non-empty path.
    // Only the last row has none of them.
    const Case cases[] = {
        {"only the APK, a downloader without the file", true, true, "", true},
        {"only the APK, no downloader", true, false, "", true},
        {"no downloader", false, false, "", true},
        {"the file present", false, true, "/obb/main.obb", true},
        {"the file missing", false, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own world, since the one before may have ended on the home screen.
        NewWorld("SplashScreenWithVideo");
        Downloader(c.available, c.path);
        engine::LogCapture log;
        engine::Ref<SplashScreen> splash = OpenSplash(c.onlyAPK);
        Frames(1);
        EXPECT_FALSE(panel->activeSelf()) << "hidden on the first frame";
        // The length of the clip plus three steps, for its end to be noticed and the load to
        // complete.
        Seconds(CLIP_SECONDS + 3 * DT);
        EXPECT_TRUE(log.HasLine("HomeScreenPlayBtn"));
        EXPECT_EQ(ActiveScene(), c.home ? "HomeScreen" : "SplashScreenWithVideo");
        EXPECT_EQ(log.HasLine("Loading HomeScene"), c.home);
        EXPECT_EQ(log.HasLine("OBB is missing"), !c.home);
        // The splash belonged to the scene that was replaced, so the Ref holds only if the object
        // was carried over.
        ASSERT_TRUE(splash) << "the splash object survives the load";
        if (c.home) {
            EXPECT_FALSE(panel) << "the panel went with the splash scene";
        }
        // Needed for the cases without an alert too: checked earlier, a late call could go
        // unnoticed.
        EXPECT_TRUE(bridge->WaitIdle(5s));
        EXPECT_EQ(AlertShown(), !c.home);
    }
}

TEST_F(SplashTest, ExitFromTheNativeThreadQuitsAtTheNextLateStep)
{
    Downloader(true, "");
    // Scripted before the splash opens, so the answer is ready when the alert appears.
    bridge->ScriptAnswer(SplashScreen::ALERT_TITLE, 1); // "Exit"
    engine::Ref<SplashScreen> splash = OpenSplash(false);
    Seconds(CLIP_SECONDS + 2 * DT);
    ASSERT_TRUE(bridge->WaitIdle(5s));
    EXPECT_FALSE(engine::Application::QuitRequested()) << "nothing is done on the native thread";
    // The answer was only recorded on the native thread; this frame acts on it.
    Frames(1);
    EXPECT_TRUE(splash->exit);
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_EQ(ActiveScene(), "First");
}

TEST_F(SplashTest, DownloadFetchesOnTheFrameLoopAndGoesHomeOnceTheFileIsThere)
{
    auto downloader = Downloader(true, "");
    bridge->ScriptAnswer(SplashScreen::ALERT_TITLE, 0); // "Download"
    OpenSplash(false);
    Seconds(CLIP_SECONDS + 2 * DT);
    ASSERT_TRUE(bridge->WaitIdle(5s));
    EXPECT_EQ(downloader->FetchCount(), 0) << "the fetch waits for the frame loop";
    Frames(1);
    EXPECT_EQ(downloader->FetchCount(), 1);
    // With the path still empty, these frames must neither leave the splash nor fetch again.
    Frames(5);
    EXPECT_EQ(ActiveScene(), "First") << "no file yet: the splash waits";
    downloader->SetMainExpansionFilePath("/obb/main.obb");
    Frames(3);
    EXPECT_EQ(ActiveScene(), "HomeScreen");
    // Still one: waiting for the file does not repeat the fetch.
    EXPECT_EQ(downloader->FetchCount(), 1);
    EXPECT_FALSE(engine::Application::QuitRequested());
}

TEST_F(SplashTest, TheNavigatorOfTheSplashSceneStartsItsHistoryAtTheHomeScreen)
{
    // The navigator is placed in the splash scene and began its history there; back from the
    // first scene after the home screen must lead home, not into the splash and its clip again.
    NewWorld("SplashScreenWithVideo");
    // onlyAPK sends the splash home without a downloader, so none is installed here.
    OpenSplash(true);
    engine::SceneObject* navObject = world->CreateObjectIn(*scene, "GameManager");
    engine::SceneObject* back = world->CreateObject("BackButton", navObject);
    auto* nav = navObject->AddComponent<Core::GameManager_2>();
    ASSERT_EQ(nav->historyS.Peek().first, "SplashScreenWithVideo");
    // Makes two entries, so a count of 1 at the end shows that the whole history was replaced, not
    // just its top.
    nav->historyS.Push("Stale", {});
    nav->backButton = back;
    Seconds(CLIP_SECONDS + 3 * DT);
    ASSERT_EQ(ActiveScene(), "HomeScreen");
    // Must be the same instance, as a newly made navigator could pass the history checks below
    // without any reset having happened.
    ASSERT_EQ(Core::GameManager_2::Registered(), nav) << "the navigator outlives the splash scene";
    EXPECT_EQ(nav->HistoryCount(), 1);
    EXPECT_EQ(Top().first, "HomeScreen");
    EXPECT_FALSE(back->activeSelf()) << "nothing to go back to";
}

TEST_F(SplashTest, AFailingClipOrNoPlayerCountsAsEnded)
{
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "a clip that fails" : "no player");
        NewWorld("SplashScreenWithVideo");
        // No downloader is installed, so the end of the clip leads straight home. With player
        // false, the clip argument is not looked at.
        OpenSplash(false, false, player);
        Frames(4);
        EXPECT_EQ(ActiveScene(), "HomeScreen");
    }
}

TEST_F(SplashTest, TheLegacySplashLoadsBuildPositionOneAfterItsDelay)
{
    auto* legacy = world->CreateObjectIn(*scene, "Splash")->AddComponent<SplashScreenLegacy>();
    legacy->loadingDelay = 0.5f;
    // 0.4 s is short of the 0.5 s delay; the further 0.2 s makes 0.6 s and passes it. Positions
    // count from zero, so position one in the build list is HomeScreen.
    Seconds(0.4f);
    EXPECT_EQ(ActiveScene(), "First");
    Seconds(0.2f);
    EXPECT_EQ(ActiveScene(), "HomeScreen");
}

TEST_F(SplashTest, APressOnTheLoadingPanelOnlyLogs)
{
    auto* p = world->CreateObjectIn(*scene, "Panel")->AddComponent<LoadingPanel>();
    engine::LogCapture log;
    engine::PointerEventData e;
    p->OnPointerPressed(e);
    // Compares the entire log, so any additional line fails the case.
    EXPECT_EQ(log.lines(), std::vector<std::string>{LoadingPanel::PRESSED_LOG});
}

} // namespace
} // namespace shelltest
