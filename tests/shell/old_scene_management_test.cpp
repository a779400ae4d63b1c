// The older scene management: its name-only history and back, the switch between hosts of one
// scene with the object strip, the counters, the gated rate link and the level objects.
#include "shell_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/services/url_opener.h"
#include "engine/ui/debug_gui.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "plugin/parental_gate.h"
#include "plugin/rate_us.h"
#include "shell/object_palette.h"
#include "shell/old_scene_management.h"

namespace shelltest {
namespace {

using Core::GameManager;
using Core::SceneManager_OLD;
using Core::Entities::IEPalette;

// A character as far as the older back press cares: kind 100.
class KindHundred : public IObject {
public:
    // The kind is set in Init, not on construction, so Character calls Init itself before it hands
    // the object on.
    void Init() override { id = ID::CHARACTER; }
};

// Fixture for the older managers. Its helpers build trees detached and attach them whole, because
// these components do their start-up work at the moment of attaching; fields and children they
// read must be in place by then.
class OlderTest : public ShellTest {
protected:
    OlderTest()
    {
        NewWorld("HomeScene");
        // A static flag that outlives a single test, and a host switch turns it off for a while,
        // so each test starts from a known true.
        SceneManager_OLD::soundEnabled = true;
    }

    // Made as a scene makes it: its label set before it is created.
    GameManager* Manager(const std::string& name = "OlderManager")
    {
        // While the object is detached, adding the manager does not start it yet, which leaves
        // room to set loadingText first.
        auto o = std::make_unique<engine::SceneObject>(name);
        engine::SceneObject* label = o->AdoptChild(std::make_unique<engine::SceneObject>("Loading"));
        auto* m = o->AddComponent<GameManager>();
        m->loadingText = label;
        std::vector<std::unique_ptr<engine::SceneObject>> roots;
        roots.push_back(std::move(o));
        // Start-up happens inside this call: callers read the history and Instance straight
        // afterwards without running a frame.
        world->AttachRoots(*scene, std::move(roots));
        return m;
    }

    // A detached host with a camera, to be attached with the tree it is part of.
    static InteractiveSystem* Host(engine::SceneObject* parent, const std::string& name)
    {
        // The system component goes on last, when the collider and the camera child are already
        // there to be found.
        engine::SceneObject* o = parent->AdoptChild(std::make_unique<engine::SceneObject>(name));
        o->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
        engine::SceneObject* cam = o->AdoptChild(std::make_unique<engine::SceneObject>("Camera"));
        cam->transform().SetLocalPosition({0, 0, -50});
        cam->AddComponent<engine::Camera>()->orthographicSize = 5;
        return o->AddComponent<InteractiveSystem>();
    }

    // Puts the strip straight into its shown state, with no host yet; a host comes later, through
    // SwitchISystem or from the switcher. Objects the strip carries belong below contents.
    IEPalette* Strip()
    {
        engine::SceneObject* go = world->CreateObjectIn(*scene, "Strip");
        go->AddComponent<engine::BoxCollider2D>()->SetSize({1, 3});
        auto* strip = go->AddComponent<IEPalette>();
        strip->IsCreateMode = true;
        strip->isShowing = true;
        strip->contents = world->CreateObject("Contents", go);
        world->CreateObject("Background", go)->AddComponent<engine::BoxCollider2D>();
        return strip;
    }

    KindHundred* Character(engine::SceneObject* parent, const std::string& name)
    {
        engine::SceneObject* o = world->CreateObject(name, parent);
        o->AddComponent<engine::BoxCollider2D>()->SetSize({1, 2});
        auto* c = o->AddComponent<KindHundred>();
        c->Init();
        // Turned off so that a later enabled state can only come from the code under test.
        c->TouchCollider()->SetEnabled(false);
        return c;
    }
};

// Covers both ends of the back press: with a single name in the history there is nowhere to go, so
// no scene loads; with more names the last is dropped and the one before it loads.
TEST_F(OlderTest, BackStepsThroughTheNameHistoryAndSetsTheStripBackAtItsStart)
{
    GameManager* m = Manager();
    EXPECT_EQ(m->history, (std::vector<std::string>{"HomeScene"}));
    ASSERT_EQ(GameManager::Instance(), m);

    // At the start: only the strip and the characters of its host are set back.
    auto tree = std::make_unique<engine::SceneObject>("Level");
    InteractiveSystem* host = Host(tree.get(), "Host");
    std::vector<std::unique_ptr<engine::SceneObject>> roots;
    roots.push_back(std::move(tree));
    world->AttachRoots(*scene, std::move(roots));
    IEPalette* strip = Strip();
    // The back press finds the characters to set back through the strip's host, so the host has to
    // be assigned before it.
    strip->SwitchISystem(host);
    Frames(20);
    // Two characters in the same starting state that differ only in their parent, one below the
    // host and one in the strip's contents. Any difference after the press therefore comes from
    // where they hang.
    KindHundred* kid = Character(host->object(), "Kid");
    KindHundred* inStrip = Character(strip->contents.Get(), "Carried");
    ASSERT_TRUE(strip->IsShowing());

    engine::LogCapture log;
    m->OnBackPressed_();
    EXPECT_TRUE(kid->TouchCollider()->isActiveAndEnabled());
    EXPECT_TRUE(kid->MainCollider()->enabled());
    EXPECT_TRUE(log.HasLine("Character Moved:- Kid"));
    EXPECT_FALSE(inStrip->TouchCollider()->enabled()) << "the strip's own are left alone";
    // The strip leaves its host and hangs below the manager, hidden.
    EXPECT_EQ(strip->transform().parent(), &m->transform());
    EXPECT_FALSE(strip->IsShowing());
    EXPECT_EQ(m->history, (std::vector<std::string>{"HomeScene"}));
    // A requested load shows in the active scene after a frame, as with A and B below; this frame
    // would reveal one wrongly asked for here.
    Frames(1);
    EXPECT_EQ(ActiveScene(), "HomeScene");

    // The active scene's own name: not even a push.
    m->LoadScene_("HomeScene");
    EXPECT_EQ(m->history, (std::vector<std::string>{"HomeScene"}));

    // The static calls go through Instance, which is m. Each load gets its own frame, so the
    // active scene has changed before the next name is compared with it.
    GameManager::LoadScene("A");
    Frames(1);
    GameManager::LoadScene("B");
    Frames(1);
    ASSERT_EQ(m->history, (std::vector<std::string>{"HomeScene", "A", "B"}));
    ASSERT_EQ(ActiveScene(), "B");
    // From HomeScene, A, B the press removes B and loads A. A is not pushed a second time, so two
    // names remain, not three.
    GameManager::OnBackPressed();
    Frames(1);
    EXPECT_EQ(m->history, (std::vector<std::string>{"HomeScene", "A"}));
    EXPECT_EQ(ActiveScene(), "A");
}

// Two counters with different rules: both managers add to RATE_US_COUNT, giving 2, while COUNT
// rises only with the first. Had the second counted too, COUNT would read 7.
TEST_F(OlderTest, EveryManagerCountsARunOnlyTheFirstALaunch)
{
    GameManager* first = Manager("First");
    GameManager* second = Manager("Second");
    EXPECT_EQ(engine::Preferences::GetInt("RATE_US_COUNT"), 2);
    EXPECT_EQ(engine::Preferences::GetInt("COUNT"), 6) << "5 when absent, then 1 more";
    EXPECT_EQ(GameManager::Instance(), first);
    // A later manager does not replace the instance; it switches its own object off.
    EXPECT_FALSE(second->object()->activeSelf());
    EXPECT_EQ(first->loadingText.Get(), second->loadingText.Get()) << "the second hands over its label";
    EXPECT_FALSE(first->loadingText->activeSelf());
    // Reload drops values that were set but not saved, so a 2 that survives it proves the save.
    engine::Preferences::Reload();
    EXPECT_EQ(engine::Preferences::GetInt("RATE_US_COUNT"), 2) << "saved";
}

// The rating is counted at once, but the page opens only after the gate is answered. RATEUS_COUNT,
// a float, is a different key from the integer RATE_US_COUNT.
TEST_F(OlderTest, RatingNowPassesTheGateBeforeTheStorePage)
{
    OpenRoot();
    ZorvikPlugin::ZorvikPluginConfig::Get().APP_STORE_URL = "https://store.example/plimbo";
    GameManager* m = Manager();
    Frames(1);
    m->ShowRateUsDialog();
    Frames(1);
    auto* dialog = Find<ZorvikPlugin::UI::RateUs::RateUsDialog>();
    ASSERT_NE(dialog, nullptr);
    engine::LogCapture log;
    dialog->RateNow();
    Frames(1);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("RATEUS_COUNT"), 1);
    EXPECT_TRUE(log.Contains("c: 1"));
    EXPECT_TRUE(engine::UrlOpener::Opened().empty()) << "not before the gate";

    auto* gate = Find<ZorvikPlugin::UI::Parentalgate::ParentalGate>();
    ASSERT_NE(gate, nullptr);
    // Presses one button per character. The loop walks a copy of the answer, so it holds even if
    // the gate changes its own text during the presses.
    for (char c : std::string(gate->answer))
        gate->ButtonPressed(std::string(1, c));
    // Leaves the gate time to finish before the opened pages are read.
    Seconds(1.2f);
    EXPECT_EQ(engine::UrlOpener::Opened(), std::vector<std::string>{"https://store.example/plimbo"});
    // The 1 seen above lived only in memory; after the reload the key is absent and reads as 0.
    engine::Preferences::Reload();
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("RATEUS_COUNT"), 0) << "written, never saved";
}

TEST_F(OlderTest, HostSwitchShowsOneHostAndMovesTheStripWithIt)
{
    // The strip has to exist before the tree is attached, because the switcher gives it the first
    // host during the attach.
    IEPalette* strip = Strip();
    auto tree = std::make_unique<engine::SceneObject>("Level");
    InteractiveSystem* one = Host(tree.get(), "One");
    InteractiveSystem* two = Host(tree.get(), "Two");
    engine::SceneObject* holder = tree->AdoptChild(std::make_unique<engine::SceneObject>("Manager"));
    auto* switcher = holder->AddComponent<SceneManager_OLD>();
    // The order matters: the first entry is the host shown at the start.
    switcher->iSystems = {one, two};
    std::vector<std::unique_ptr<engine::SceneObject>> roots;
    roots.push_back(std::move(tree));
    world->AttachRoots(*scene, std::move(roots));

    // The first host is only shown: nothing was shown before it to hide or quiet.
    EXPECT_EQ(switcher->currentISystem.Get(), one);
    EXPECT_TRUE(one->object()->activeSelf());
    EXPECT_FALSE(two->object()->activeSelf());
    EXPECT_TRUE(SceneManager_OLD::soundEnabled);
    EXPECT_EQ(strip->GetISystem(), one);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    // Gives any movement of the strip time to end before its position is taken as the baseline.
    Frames(20);

    // The shown one again: nothing moves, nothing is quieted.
    const engine::Vector3 before = strip->transform().localPosition();
    SceneManager_OLD::SetScene(one);
    EXPECT_TRUE(SceneManager_OLD::soundEnabled);
    EXPECT_EQ(strip->transform().localPosition(), before);
    EXPECT_TRUE(strip->IsShowing());

    // Hosts, strip and sound all change within the call, before a frame runs. Only the sound comes
    // back by itself, and within 0.6 seconds.
    SceneManager_OLD::SetScene(two);
    EXPECT_FALSE(one->object()->activeSelf());
    EXPECT_TRUE(two->object()->activeSelf());
    EXPECT_FALSE(SceneManager_OLD::soundEnabled);
    EXPECT_FALSE(strip->IsShowing());
    EXPECT_EQ(strip->GetISystem(), two);
    // Hanging from the new host's camera, the strip keeps its place in that host's view.
    EXPECT_EQ(strip->transform().parent(), &two->Camera()->transform());
    Seconds(0.6f);
    EXPECT_TRUE(SceneManager_OLD::soundEnabled);

    // The frame-rate label, 5 % in from the top left; its reading is never started, so it is empty.
    ASSERT_FALSE(engine::DebugGui::Labels().empty());
    const engine::DebugLabel& fps = engine::DebugGui::Labels().back();
    EXPECT_EQ(fps.text, "");
    EXPECT_EQ(fps.fontSize, 35);
    // On a 1920 by 1080 screen this gives x = 96 and y = 1080 - 54 - 20 = 1006, with y counted
    // from the bottom.
    EXPECT_FLOAT_EQ(fps.screen.x, 1920 * 0.05f);
    EXPECT_FLOAT_EQ(fps.screen.y, 1080 - 1080 * 0.05f - 20);
    EXPECT_FLOAT_EQ(fps.screen.width, 150);
}

TEST_F(OlderTest, ALevelTapOpensItsSceneThroughTheNavigator)
{
    OpenRoot();
    AddLoader();
    engine::SceneObject* o = world->CreateObjectIn(*scene, "Level 1");
    o->AddComponent<engine::BoxCollider2D>()->SetSize({2, 2});
    auto* level = o->AddComponent<Morvane::Gorvash::LevelSelect>();
    // Holds a scene name despite its name, and is set before Init.
    level->sceneIndex = "Islands";
    level->Init();
    EXPECT_EQ(level->OnPointerDown({0, 0}, 0), nullptr) << "never held";
    engine::LogCapture log;
    EXPECT_TRUE(level->OnTap({0, 0}, 0));
    EXPECT_TRUE(log.HasLine("levelSelect Ontap"));
    // The entry is there as soon as the tap returns; "{}" means that no configuration went with
    // it.
    EXPECT_EQ(Top(), (std::pair<std::string, std::string>{"Islands", "{}"}));
}

TEST_F(OlderTest, ALevelLoadedTheOlderWayShowsTheLoadingImageMeanwhileAndJoinsTheHistory)
{
    GameManager* m = Manager();
    auto canvas = std::make_unique<engine::SceneObject>("Canvas");
    engine::SceneObject* back = canvas->AdoptChild(std::make_unique<engine::SceneObject>("Back"));
    engine::SceneObject* image = canvas->AdoptChild(std::make_unique<engine::SceneObject>("Image"));
    m->backButton = back->AddComponent<engine::Button>();
    m->LoadingImage = image->AddComponent<engine::Image>();
    std::vector<std::unique_ptr<engine::SceneObject>> roots;
    roots.push_back(std::move(canvas));
    world->AttachRoots(*scene, std::move(roots));
    // The canvas has to outlive the scene change: back and image are plain pointers, read again
    // after A has replaced HomeScene.
    world->DontDestroyOnLoad(m->backButton->object()->parent());

    engine::SceneObject* o = world->CreateObjectIn(*scene, "Level 2");
    // The level runs the loading coroutine, so it too must survive the scene it starts from.
    world->DontDestroyOnLoad(o);
    o->AddComponent<engine::BoxCollider2D>()->SetSize({2, 2});
    auto* level = o->AddComponent<Morvane::Gorvash::LevelSelect>();
    level->sceneIndex = "A";
    level->Init();
    // The starting state against which both the swap and the swap back are measured.
    EXPECT_TRUE(back->activeSelf());
    EXPECT_FALSE(image->activeSelf());

    level->StartCoroutine(level->LoadingScene__1());
    // Stops part way through the load, while the image is still up; the ten frames further down
    // let it finish.
    Seconds(0.2f);
    Frames(1);
    EXPECT_TRUE(image->activeSelf()) << "shown while the level loads";
    EXPECT_FALSE(back->activeSelf());
    Frames(10);
    EXPECT_EQ(ActiveScene(), "A");
    EXPECT_EQ(m->history, (std::vector<std::string>{"HomeScene", "A"}));
    EXPECT_FALSE(image->activeSelf());
    EXPECT_TRUE(back->activeSelf());
}

} // namespace
} // namespace shelltest
