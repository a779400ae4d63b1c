// The home screen: labels, the command table, links out behind the parental gate, the reset, the
// sound toggle, play and the creator's button.
#include "shell_fixture.h"

#include "core/framework/storage_manager.h"
#include "engine/audio/audio.h"
#include "plugin/parental_gate.h"
#include "engine/ui/canvas.h"
#include "plugin/more_apps_thumb.h"
#include "shell/home_screen.h"
#include "shell/splash_screen.h"
#include "shell/selection.h"

namespace shelltest {
namespace {

using Core::GameManager_2;
using ZorvikPlugin::UI::Parentalgate::ParentalGate;

// Builds the home screen from bare objects and drives it through its buttons and command strings.
// OpenHome fills in the fields and then runs the first frame, in which the screen writes its texts
// and hides its panels. Links wait behind a parental gate that AnswerGate fills in, right or
// wrong. The other tests read the effects elsewhere: save files and palette for the reset,
// preferences and listener volume for the sound toggle, and the navigator's top entry for scene
// changes.
class HomeTest : public ShellTest {
protected:
    HomeScreenPlayBtn* OpenHome(std::optional<std::string> localization = std::nullopt)
    {
        OpenRoot(localization);
        AddLoader();
        engine::SceneObject* go = world->CreateObjectIn(*scene, "Home");
        auto* home = go->AddComponent<HomeScreenPlayBtn>();
        // Makes each part a child of the home object. The parts are plain objects with just the
        // component the screen needs.
        auto part = [&](const char* name) { return world->CreateObject(name, go); };
        auto label = [&](const char* name) { return part(name)->AddComponent<engine::Text>(); };
        home->sceneName = "Islands";
        home->_islandName = IslandNames::Quastel;
        home->settingsButtons = part("settingsButtons");
        home->otherButtons = part("otherButtons");
        home->settingsPanel = part("settingsPanel");
        home->settings = part("settings")->AddComponent<engine::Button>();
        home->musicOn = part("musicOn");
        home->musicOff = part("musicOff");
        home->resetAnim = part("resetAnim");
        home->resetPanel = part("resetPanel");
        home->resetText = label("resetText");
        home->updateConsentText = label("updateConsentText");
        home->updateTitleText = label("updateTitleText");
        home->updateDescText = label("updateDescText");
        // Everything above has to be assigned before this frame, since the screen reads it here.
        Frames(1);
        return home;
    }

    // Reads the object's own flag, so a hidden parent does not count as hiding the part.
    static bool Shown(const engine::Ref<engine::SceneObject>& o) { return o->activeSelf(); }

    // Types the open gate's answer (or a wrong one) and waits for its check.
    void AnswerGate(bool right)
    {
        ParentalGate* gate = Find<ParentalGate>();
        ASSERT_NE(gate, nullptr) << "no gate open";
        std::string typed = gate->answer;
        // Moves each digit up by one and 9 round to 0, so 12 is typed as 23. The wrong answer
        // keeps the right number of digits and differs in all of them.
        if (!right)
            for (char& c : typed)
                c = c == '9' ? '0' : static_cast<char>(c + 1);
        for (char c : typed)
            gate->ButtonPressed(std::string(1, c));
        Seconds(right ? 1.2f : 2.5f); // a wrong answer shakes before it takes digits again
    }
};

TEST_F(HomeTest, FirstFrameLocalisesWithDefaultsAndHidesThePanels)
{
    HomeScreenPlayBtn* home = OpenHome(std::string()); // a root without any text table
    EXPECT_EQ(home->resetText->text, "Reset Game");
    EXPECT_EQ(home->updateTitleText->text, "Reset Game");
    EXPECT_EQ(home->updateDescText->text, "This will delete all your saved scenes data");
    EXPECT_EQ(home->updateConsentText->text, "Update Consent");
    // Filled in from the _islandName enum value during the first frame.
    EXPECT_EQ(home->islandName, "Quastel");
    EXPECT_FALSE(Shown(home->resetAnim));
    EXPECT_FALSE(Shown(home->settingsPanel));
    EXPECT_FALSE(Shown(home->resetPanel));
    EXPECT_TRUE(Shown(home->musicOn));
    EXPECT_FALSE(Shown(home->musicOff));
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

TEST_F(HomeTest, TheThumbShowsOnTheHomeCanvasForIndexOneAndOnTheSplashsCanvasForIndexZero)
{
    struct Case {
        const char* what;
        int index;
    };
    for (const Case& c : {Case{"the home screen's moreApps", 1}, Case{"the splash's MoreApps", 0}}) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so the first case's root, canvas and home screen cannot
        // affect the second.
        NewWorld("SplashScreenWithVideo");
        OpenRoot();
        ZorvikPlugin::PluginManager* root = ZorvikPlugin::PluginManager::Instance();
        ASSERT_TRUE(root && root->moreAppsThumb);
        engine::SceneObject* canvasObject = world->CreateObjectIn(*scene, "PromoCanvas");
        auto* canvas = canvasObject->AddComponent<engine::Canvas>();
        // Neither case expects -1, so a 0 or 1 afterwards must have been set during this pass.
        root->moreAppsThumb->buildIndex = -1;
        if (c.index == 1) {
            AddLoader();
            auto* home = world->CreateObjectIn(*scene, "Home")->AddComponent<HomeScreenPlayBtn>();
            // The home screen is handed the canvas object, while in the other case a MoreApps
            // component sits on the canvas itself. Both have to give the thumb the same canvas but
            // a different index.
            home->moreApps = canvasObject;
        } else {
            canvasObject->AddComponent<MoreApps>();
        }
        Frames(1);
        EXPECT_EQ(root->moreAppsThumb->buildIndex, c.index);
        EXPECT_EQ(root->moreAppsThumb->canvas.Get(), canvas);
    }
}

TEST_F(HomeTest, EachCommandShowsAndHidesItsPartsAndAnUnknownOneNothing)
{
    // The three flags are the expected state after the command. As each case starts with all parts
    // shown, a true means the part was shown or left alone, and a false means the command hid it.
    struct Case {
        const char* command;
        bool settingsButtons, otherButtons, resetPanel;
    };
    // From a state with every part shown.
    const Case cases[] = {
        {"open settings", true, false, true},
        {"close settings", false, true, true},
        {"open reset panel", false, true, true},
        {"close reset panel", true, true, false},
        {"something else", true, true, true},
        {"", true, true, true},
    };
    HomeScreenPlayBtn* home = OpenHome();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Shown again before each command, so that no case inherits what the one before it hid.
        for (auto* o : {&home->settingsButtons, &home->otherButtons, &home->resetPanel})
            (*o)->SetActive(true);
        home->CallMethod("OnButtonClick", std::string(c.command));
        EXPECT_EQ(Shown(home->settingsButtons), c.settingsButtons);
        EXPECT_EQ(Shown(home->otherButtons), c.otherButtons);
        EXPECT_EQ(Shown(home->resetPanel), c.resetPanel);
        EXPECT_EQ(CountOf<ParentalGate>(), 0);
    }
    home->SettingsButton();
    // The settings button hides itself while its panel is open, and closing the panel brings it
    // back.
    EXPECT_FALSE(home->settings->object()->activeSelf());
    EXPECT_TRUE(Shown(home->settingsPanel));
    home->CloseSettingsPanel();
    EXPECT_TRUE(home->settings->object()->activeSelf());
    EXPECT_FALSE(Shown(home->settingsPanel));
}

TEST_F(HomeTest, LinksOutOpenOnlyAfterTheRightAnswer)
{
    HomeScreenPlayBtn* home = OpenHome();
    auto* globe = world->CreateObjectIn(*scene, "Globe");
    auto* button = globe->AddComponent<engine::Button>();
    auto* globeUrl = globe->AddComponent<PlimboGlobeUrl>();
    globeUrl->globePlimboUrl = "https://store.example/globe";
    auto* sign = world->CreateObjectIn(*scene, "Sign")->AddComponent<URLRedirect>();
    sign->UrlToRedirect = "https://store.example/sign";

    // Three ways to ask for a link: a command that is itself an address, a button's click event
    // and a tap on a sign. They have to behave alike at the gate.
    struct Case {
        const char* what;
        std::function<void()> ask;
        std::string url;
    };
    const Case cases[] = {
        {"an http command", [&] { home->OnButtonClick("https://example.org/policy"); }, "https://example.org/policy"},
        {"the globe", [&] { button->onClick.Invoke(); }, "https://store.example/globe"},
        {"the sign", [&] { EXPECT_TRUE(sign->OnTap({0, 0}, 0)); }, "https://store.example/sign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the previous case's page, so the list compared below holds this case's address
        // alone.
        engine::UrlOpener::ClearOpened();
        c.ask();
        Frames(1);
        EXPECT_TRUE(engine::UrlOpener::Opened().empty()) << "nothing before the gate is answered";
        AnswerGate(false);
        EXPECT_TRUE(engine::UrlOpener::Opened().empty()) << "a wrong answer opens nothing";
        // The gate stays open after a wrong answer. This call looks it up and reads its answer
        // again, so it also works if the sum has changed.
        AnswerGate(true);
        EXPECT_EQ(engine::UrlOpener::Opened(), std::vector<std::string>{c.url});
        Frames(1);
        // The gate must be gone before the next case, whose AnswerGate takes the one it finds.
        EXPECT_EQ(CountOf<ParentalGate>(), 0);
    }
    EXPECT_EQ(sign->fullURL, "https://store.example/sign");
}

TEST_F(HomeTest, ResetErasesTheFilesResetsThePaletteKeepsThePreferences)
{
    HomeScreenPlayBtn* home = OpenHome();
    // The writes are asserted, because a file that was never made would pass the later check for
    // its absence.
    ASSERT_TRUE(StorageManager::Write("Room.json", "{\"objects\": []}"));
    ASSERT_TRUE(StorageManager::Write("CharacterPalette.json", "{}"));
    // Muted, which differs from the fallback of 1 used below: a reset that wiped the preferences
    // would read back as 1.
    engine::Preferences::SetInt(GameManager_2::GLOBAL_VOLUME_KEY, 0);
    home->OpenResetPanel();
    home->OnButtonClick("reset plimbo");
    EXPECT_FALSE(StorageManager::IsFileExist("Room.json"));
    EXPECT_FALSE(StorageManager::IsFileExist("CharacterPalette.json"));
    EXPECT_EQ(palette->resets, 1);
    EXPECT_EQ(engine::Preferences::GetInt(GameManager_2::GLOBAL_VOLUME_KEY, 1), 0);
    EXPECT_TRUE(Shown(home->resetAnim));
    EXPECT_FALSE(Shown(home->resetPanel));
    EXPECT_FALSE(Shown(home->settingsButtons));
    // Checked on both sides of the 10 s: still shown at 9.8 and hidden by 10.1.
    Seconds(9.8f);
    EXPECT_TRUE(Shown(home->resetAnim));
    Seconds(0.3f);
    EXPECT_FALSE(Shown(home->resetAnim)) << "hidden after 10 s";
}

TEST_F(HomeTest, TheSoundToggleActsAtOnceAndIsSavedOnlyWithTheNextSave)
{
    HomeScreenPlayBtn* home = OpenHome();
    // Stores the state from before the toggle, which is what the first Reload goes back to.
    engine::Preferences::Save();
    home->CallMethod("ToggleSound");
    EXPECT_EQ(GameManager_2::GlobalVolume(), 0);
    EXPECT_EQ(engine::AudioListener::volume(), 0.f);
    EXPECT_FALSE(Shown(home->musicOn));
    EXPECT_TRUE(Shown(home->musicOff));
    // Reload drops changes that were not saved, so the volume returns to 1 although the toggle had
    // already muted the sound.
    engine::Preferences::Reload();
    EXPECT_EQ(GameManager_2::GlobalVolume(), 1) << "not saved by the toggle";
    // Starts from the reloaded 1 and mutes again; with a Save in between, the 0 now outlasts the
    // reload.
    home->ToggleSound();
    engine::Preferences::Save();
    engine::Preferences::Reload();
    EXPECT_EQ(GameManager_2::GlobalVolume(), 0) << "saved with the store";
}

TEST_F(HomeTest, PlayAndTheCreatorButtonGoThroughTheNavigator)
{
    HomeScreenPlayBtn* home = OpenHome();
    // Each load replaces the first scene; the controller is kept to press again.
    world->DontDestroyOnLoad(home->object());
    home->CallMethod("Play");
    // Top gives the scene's name and its parameters as JSON. A plain Play sends an empty object.
    EXPECT_EQ(Top(), (std::pair<std::string, std::string>{"Islands", "{}"}));
    // Lets the load finish before the next press, so that Top then shows the new request.
    RunUntilIdle();
    // As an individual app, Play also asks for the scene selection and names the world.
    home->isIndividualApp = true;
    home->sceneName = "Quastel";
    home->Play();
    EXPECT_EQ(Top(), (std::pair<std::string, std::string>{
                         "Quastel", R"({"nextSceneType":"scene_select","worldName":"Quastel"})"}));
    RunUntilIdle();
    home->LoadCharacterCreator();
    EXPECT_EQ(Top().first, "CharacterCreator");
    EXPECT_EQ(Top().second, Core::Enitites::CharacterCreatorConfig().ToString());
    // The literal text pins down the keys and their order; the comparison above would still pass
    // if the config class itself changed.
    EXPECT_EQ(Top().second, R"({"CharacterCreator":true,"sceneId":"CharacterCreator"})");
}

} // namespace
} // namespace shelltest
