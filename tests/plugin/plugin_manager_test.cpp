// The plug-in root's start-up, its single instance, the navigator's seams, the alert and web-view
// bridges over the stand-in native part.
#include "plugin_fixture.h"

#include <mutex>
#include <thread>

#include "core/scene/interactive_system.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

namespace plugintest {
namespace {

using ZorvikPlugin::PluginManager;
using ZorvikPlugin::UI::RateUs::LovingTheGame;

// Goes through the root's whole life: start-up, a second copy arriving, and destruction. The
// checks build on each other, so their order matters.
TEST_F(PluginTest, StartUpMakesEveryPartOnceAndASecondRootDestroysItsOwnObject)
{
    PluginManager* root = OpenRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(PluginManager::IsReady());
    EXPECT_TRUE(root->Resources);
    EXPECT_TRUE(root->ui && root->localization && root->adManager && root->webView && root->playerInfo);
    EXPECT_TRUE(root->localization->isReady) << "the game's own table reads";
    EXPECT_EQ(root->moreAppsThumb, nullptr);
    EXPECT_TRUE(ads->IsInitialised());
    EXPECT_EQ(ads->AppKey(), ZorvikPlugin::ZorvikPluginConfig::Get().ADS_APP_KEY);
    EXPECT_FALSE(ads->AppKey().empty()) << "the key comes from the built-in settings";
    ASSERT_TRUE(root->lovingTheGame);
    EXPECT_EQ(root->lovingTheGame->object()->name(), "LovingTheGame");
    // The root was attached to an ordinary scene, so finding it in a persistent one shows that
    // start-up moved it. This is how it outlives a change of scene.
    EXPECT_TRUE(root->lovingTheGame->object()->scene()->isPersistent());
    EXPECT_TRUE(root->object()->scene()->isPersistent());
    EXPECT_EQ(RateUsTimerLink::Current(), root->lovingTheGame.Get());
    EXPECT_EQ(ExitDialogProvider::Current(), root);
    EXPECT_EQ(ConsentProvider::Current(), root);

    // The templates are kept, inactive, below the root.
    ZorvikPlugin::PluginResources& res = *root->Resources;
    // The four templates have different types, so they are handled through their common base
    // class.
    for (engine::Component* t : std::initializer_list<engine::Component*>{res.RateUsDialog.Get(), res.ParentalGate.Get(),
                                                                          res.Feedback.Get(), res.RateUsStar.Get()}) {
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->object()->activeSelf()) << t->object()->name();
        EXPECT_EQ(t->object()->parent(), root->object());
    }
    // The lookup by name reaches inactive children as well, since the templates are switched off.
    EXPECT_EQ(res.GetChildByName("ParentalGate"), res.ParentalGate->object());
    EXPECT_EQ(res.GetComponentInChildByName<ZorvikPlugin::UI::Feedback::RateUs>("RateUsStar"), res.RateUsStar.Get());
    EXPECT_EQ(res.GetChildByName("Nothing"), nullptr);
    // The same component type is found under "RateUsStar" above, so a hit needs name and type to
    // match on one object.
    EXPECT_EQ(res.GetComponentInChildByName<ZorvikPlugin::UI::Feedback::RateUs>("Feedback"), nullptr);

    // The first scene entered again brings its copy of the root.
    engine::Scene& again = world->CreateScene("FirstAgain");
    engine::SceneFileContent copy = engine::SceneFile::Parse(RootSceneText(), "HomeScreen.json");
    // Taken before the roots are moved into the world. It does not own the object, and it turns
    // false when the object is destroyed.
    engine::Ref<engine::SceneObject> second = copy.roots.front().get();
    world->AttachRoots(again, std::move(copy.roots));
    // The first root stays the instance straight after attaching. The second object's removal is
    // checked after the next frame.
    EXPECT_EQ(PluginManager::Instance(), root);
    Frames(1);
    EXPECT_FALSE(second) << "the second root's object is gone";
    EXPECT_EQ(CountOf<PluginManager>(), 1);
    EXPECT_EQ(CountOf<LovingTheGame>(), 1) << "the second root made nothing";
    EXPECT_EQ(ExitDialogProvider::Current(), root);

    // Gone, it leaves the navigator's seams empty and takes its timer along.
    world->Destroy(root->object());
    Frames(1);
    EXPECT_FALSE(PluginManager::IsReady());
    EXPECT_EQ(ExitDialogProvider::Current(), nullptr);
    EXPECT_EQ(ConsentProvider::Current(), nullptr);
    EXPECT_EQ(RateUsTimerLink::Current(), nullptr);
    EXPECT_EQ(CountOf<LovingTheGame>(), 0);
}

TEST_F(PluginTest, AlertsNeedAButtonAndReachTheStandInAsTitleMessageAndButtons)
{
    OpenRoot();
    {
        // The inner scope ends this capture before the next one is made.
        engine::LogCapture log;
        bool called = false;
        Ui().showDialog("Plimbo", "Nothing to choose", {}, [&](std::string) { called = true; });
        EXPECT_TRUE(log.HasLine("Alert requires at least 1 button"));
        // The refusal comes before any native work, even the binding, which is why the first valid
        // dialog below still shows the two binding calls.
        EXPECT_TRUE(NativeCalls().empty());
        EXPECT_FALSE(called);
    }

    // Guards answers, which the callback fills on the native part's thread while the test reads it
    // on its own.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> answers;
    // The scripted answer is an index counted from 0, so 1 picks "No" from {"Yes", "No"}.
    bridge->ScriptAnswer("Plimbo", 1);
    engine::LogCapture log;
    Ui().showDialog("Plimbo", "Do you want to exit?", {"Yes", "No"}, [&](std::string text) {
        std::lock_guard lock(mutex);
        answers.emplace_back(text, std::this_thread::get_id());
    });
    // Bound on the first call: the activity handed over, then the instance asked for, once.
    EXPECT_EQ(NativeCalls(), (std::vector<std::string>{"set mainActivity(currentActivity)", "getInstance()",
                                                        "showDialog(Plimbo, Do you want to exit?, Yes, No)"}));
    // The callback holds references to locals of this test, so it has to be finished before they
    // are read or go out of scope.
    ASSERT_TRUE(bridge->WaitIdle(5s));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].first, "No");
        EXPECT_NE(answers[0].second, std::this_thread::get_id()) << "the answer comes on the native part's thread";
    }
    // The log line is queued for the main thread, so it is missing until Drain runs the queue,
    // although the callback has already been called.
    EXPECT_FALSE(log.Contains("Button tapped")) << "the log is the frame loop's";
    engine::MainThreadQueue::Drain();
    EXPECT_TRUE(log.HasLine("Button tapped: No"));

    Ui().showDialog("Plimbo", "Again", {"Ok"}, nullptr);
    // The previous look emptied the call list, so a repeated binding would show up here in front
    // of the dialog.
    EXPECT_EQ(NativeCalls(), std::vector<std::string>{"showDialog(Plimbo, Again, Ok)"}) << "no second binding";

    // The other native methods keep their arguments in order; e-mail is logged.
    ZorvikPlugin::UI::AndroidUI& android = Ui().ui;
    // These calls go straight to the Android side, past the manager. Their callbacks are null
    // because the arguments that reach the native part are what is compared.
    android.showParentalDialog({"Ask", "1 + 2", "3"}, nullptr);
    android.showConsentDialog("https://terms.invalid", "https://privacy.invalid", nullptr);
    android.showConsentUpdateDialog("https://consent.invalid", "granted", nullptr);
    log.Clear();
    Ui().SendEmail("Body", "Subject", "grown-up@mail.invalid");
    EXPECT_TRUE(log.HasLine("sendEmail android ui"));
    EXPECT_EQ(NativeCalls(), (std::vector<std::string>{"showParentalDialog(Ask, 1 + 2, 3)",
                                                        "showConsentDialog(https://terms.invalid, https://privacy.invalid)",
                                                        "showConsentUpdateDialog(https://consent.invalid, granted)",
                                                        "sendEmail(Body, Subject, grown-up@mail.invalid)"}));
}

TEST_F(PluginTest, WebViewBridgeBindsOnItsOwnAndAsksTheRedirectBeforeEveryLoad)
{
    OpenRoot();
    ZorvikPlugin::WebView::WebViewManager& web = *Root()->webView;
    std::mutex mutex;
    std::vector<std::string> asked;
    web.loadWebView(
        "https://games.invalid/page",
        [&](std::string url) -> std::optional<std::string> {
            // The redirect function runs on the native part's thread, hence the lock. An address
            // containing "back" is refused with nullopt, and others are passed through unchanged.
            std::lock_guard lock(mutex);
            asked.push_back(url);
            if (url.find("back") != std::string::npos)
                return std::nullopt;
            return url;
        },
        [](std::string) {});
    // Three calls are expected: the activity being set, the instance being asked for and the load,
    // so the load has index 2. The list is copied and not cleared.
    auto calls = bridge->Calls();
    ASSERT_EQ(calls.size(), 3u) << "the web-view side binds too, apart from the alert side";
    EXPECT_EQ(calls[2].method, "loadWebView");
    EXPECT_EQ(calls[2].args, std::vector<std::string>{"https://games.invalid/page"});
    EXPECT_EQ(calls[2].number, 0) << "pixel shift";
    ASSERT_TRUE(bridge->WaitIdle(5s));
    // The address is read after the wait, because the load goes ahead once the redirect function
    // has answered.
    EXPECT_EQ(bridge->WebViewUrl(), "https://games.invalid/page");
    // Loading and showing are separate steps: the page stays hidden until displayWebView is
    // called.
    EXPECT_FALSE(bridge->WebViewShown());
    web.displayWebView();
    EXPECT_TRUE(bridge->WebViewShown());

    // A null answer loads nothing.
    engine::LogCapture log;
    ASSERT_TRUE(bridge->FollowWebViewLink("https://games.invalid/back"));
    ASSERT_TRUE(bridge->WaitIdle(5s));
    // The refused link was asked about, but the page loaded earlier stays in place.
    EXPECT_EQ(bridge->WebViewUrl(), "https://games.invalid/page");
    // As with the alerts, the log line waits in the main-thread queue until it is drained.
    engine::MainThreadQueue::Drain();
    EXPECT_TRUE(log.HasLine("Redirecting to https://games.invalid/back"));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(asked, (std::vector<std::string>{"https://games.invalid/page", "https://games.invalid/back"}));
    }
    web.closeWebView();
    EXPECT_EQ(bridge->WebViewUrl(), "");

    // The browser view's close reaches its handler with the result code.
    std::atomic<int> closed{-1};
    // The variable starts at -1, so the 0 checked below can come from nothing but the handler.
    web.webView.closeWebView([&](int code) { closed = code; });
    ASSERT_TRUE(bridge->WaitIdle(5s));
    EXPECT_EQ(closed.load(), 0);
    // A callback without a redirect function loads nothing.
    ZorvikPlugin::WebView::WebViewCallback bare;
    EXPECT_EQ(bare.redirectURL("https://games.invalid/page"), std::nullopt);
}

TEST_F(PluginTest, TheRootIsTheNavigatorsWayToConsentAndTheExitDialog)
{
    // Stored before the navigator exists, which raises it from 5 to 6 when it is added.
    engine::Preferences::SetInt("COUNT", 5);
    // Rows end with a newline and columns are split by "~". The first row names the languages, so
    // with English as the device language the key "yes" gives "Yes" and not "Oui".
    OpenRoot("Key~English~French\n1~Text\nyes~Yes~Oui\nno~No~Non\nexit_message~Do you want to exit?~Veux-tu quitter ?\n");
    engine::SceneObject* nav = world->CreateObject("GameManager");
    nav->AddComponent<Core::GameManager_2>();
    // No frame has been stepped yet, so the consent dialog is opened while the component is being
    // added.
    EXPECT_EQ(CountOf<ZorvikPlugin::UI::ConsentDemo::ConsentDialog>(), 1) << "asked while consent is not recorded";
    EXPECT_EQ(engine::Preferences::GetInt("COUNT"), 6);

    // Index 0 picks the first button, which carries the localised text for "yes".
    bridge->ScriptAnswer("Plimbo", 0);
    Core::GameManager_2::Registered()->ShowExitDialog();
    ASSERT_TRUE(bridge->WaitIdle(5s));
    auto calls = bridge->Calls();
    ASSERT_FALSE(calls.empty());
    // The binding calls come earlier in the list, so the dialog is the last entry.
    EXPECT_EQ(calls.back().args, (std::vector<std::string>{"Plimbo", "Do you want to exit?", "Yes", "No"}));
    // The answer arrives on the native thread. Stepping frames lets the main thread act on it
    // before the quit request is read.
    Frames(2);
    EXPECT_TRUE(engine::Application::QuitRequested()) << "the localised yes quits";
}

TEST_F(PluginTest, TheStoredConsentReachesTheAdsServiceBeforeItStarts)
{
    struct Case {
        const char* name;
        std::optional<int> personalised; // none: no agreement stored
        bool granted;
    };
    // With no agreement stored the service is still told false explicitly, and is not left without
    // a value. With an agreement the stored number decides: 1 gives true and 0 gives false.
    const Case cases[] = {{"nothing stored", std::nullopt, false}, {"personalised", 1, true}, {"not personalised", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is a single instance, so while an old one lived, the new root would destroy its
        // own object and never reach the ads service.
        world.reset(); // one world at a time: the last case's root goes with its own
        world = std::make_unique<engine::World>();
        world->SetFixedDeltaTime(DT);
        scene = &world->CreateScene("First");
        // A new service starts without a consent value, so what is read below was set in this case
        // and not in the one before.
        ads = std::make_shared<engine::DesktopAdsService>();
        engine::AdsService::Set(ads);
        // Clears what the previous case stored, so that no key carries over.
        engine::Preferences::DeleteAll();
        if (c.personalised) {
            engine::Preferences::SetString("CONSENT_AGREEMENT", "1/1/0001 12:00:00 AM");
            engine::Preferences::SetInt("CONSENT_PERSONALIZED", *c.personalised);
        }
        OpenRoot();
        // Checked straight after attaching, with no frame in between, so the value must have been
        // handed over during start-up. The assertion also protects the dereference on the next
        // line.
        ASSERT_TRUE(ads->Consent().has_value());
        EXPECT_EQ(*ads->Consent(), c.granted);
    }
}

TEST_F(PluginTest, EachHostHandsItselfToTheRateUsTimer)
{
    PluginManager* root = OpenRoot();
    // The tree is put together outside the world, so the collider and the camera child are already
    // in place when the host starts up.
    auto tree = std::make_unique<engine::SceneObject>("Host");
    tree->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
    tree->AdoptChild(std::make_unique<engine::SceneObject>("Camera"))->AddComponent<engine::Camera>();
    // The pointer stays good after the move below, because moving a unique_ptr hands over
    // ownership and leaves the object where it is.
    auto* host = tree->AddComponent<InteractiveSystem>();
    std::vector<std::unique_ptr<engine::SceneObject>> trees;
    trees.push_back(std::move(tree));
    {
        engine::LogCapture quiet; // no main ground: one error line
        world->AttachRoots(*scene, std::move(trees));
    }
    // Again no frame is stepped: the host reports to the timer while its tree is being attached,
    // and the timer must exist by then, which is why the root is opened first.
    EXPECT_EQ(root->lovingTheGame->interactiveSystem.Get(), host);
}

} // namespace
} // namespace plugintest
