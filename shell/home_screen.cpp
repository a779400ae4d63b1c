/*
 * Drives the home screen and the two other places that lead out of the game, a globe button and a
 * tappable sign. Buttons reach the controller through methods registered by name, and
 * OnButtonClick sorts command texts into the panel, consent, reset and link actions. Panels are
 * plain objects switched on and off, with no state kept beside them. Every link goes through
 * OpenBehindParentalGate, which opens the browser only from the gate's callback. The sound setting
 * lives in GameManager_2, and the icons and the audio listener are brought in line with it after
 * each change.
 */
#include "shell/home_screen.h"

#include "core/framework/game_manager_2.h"
#include "core/framework/scene_builder.h"
#include "core/framework/scene_links.h"
#include "core/framework/storage_manager.h"
#include "core/framework/stub.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/url_opener.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "plugin/plugin_manager.h"
#include "plugin/ui_manager.h"
#include "shell/selection.h"
#include "shell/splash_screen.h"

using Core::GameManager_2;

namespace {

// An unset or vanished object is passed over, so a scene may lack any of the panels and icons
// handled here.
void SetShown(const engine::Ref<engine::SceneObject>& o, bool shown)
{
    if (engine::SceneObject* obj = o.Get())
        obj->SetActive(shown);
}

// Without a plug-in root the label gets the built-in English fallback.
void Localise(const engine::Ref<engine::Text>& label, const std::string& key, const std::string& fallback)
{
    engine::Text* text = label.Get();
    if (!text)
        return;
    ZorvikPlugin::PluginManager* root = ZorvikPlugin::PluginManager::Instance();
    text->text = root ? root->GetText(key, fallback) : fallback;
}

} // namespace

// The + 1 on each maximum is there because Range leaves out its upper whole number: 1 and 4 draw
// from 1 to 4. The callback holds its own copy of the address, since it runs after this function
// has returned and the caller's string may be gone by then.
void OpenBehindParentalGate(const std::string& url, int min1, int max1, int min2, int max2)
{
    ZorvikPlugin::PluginManager* root = ZorvikPlugin::PluginManager::Instance();
    if (!root || !root->ui) {
        LogMissingOnce("parental-gate", "No plug-in root: links out stay closed");
        return;
    }
    // The gate answers from its own routine on the frame loop, so the browser may be opened there.
    root->ui->showParentalDialog(engine::Random::Range(min1, max1 + 1), engine::Random::Range(min2, max2 + 1),
                                 [url](bool passed) {
                                     if (passed)
                                         engine::UrlOpener::Open(url);
                                 });
}

void HomeScreenPlayBtn::OnCreated()
{
    engine::Time::SetTargetFrameRate(60);
    RegisterMethod("Play", [this] { Play(); });
    // A message that carries anything but a string is ignored.
    RegisterMethod("OnButtonClick", [this](const engine::MessageArg& a) {
        if (const std::string* command = std::get_if<std::string>(&a))
            OnButtonClick(*command);
    });
    RegisterMethod("SettingsButton", [this] { SettingsButton(); });
    RegisterMethod("CloseSettingsPanel", [this] { CloseSettingsPanel(); });
    RegisterMethod("ToggleSound", [this] { ToggleSound(); });
    RegisterMethod("LoadCharacterCreator", [this] { LoadCharacterCreator(); });
}

void HomeScreenPlayBtn::OnFirstFrame()
{
    Localise(resetText, "reset_game", "Reset Game");
    Localise(updateTitleText, "reset_game", "Reset Game");
    Localise(updateDescText, "delete_data", "This will delete all your saved scenes data");
    Localise(updateConsentText, "update_consent", "Update Consent");
    SetShown(resetAnim, false);
    if (moreApps) {
        ShowMoreAppsThumb(moreApps.Get(), 1);
        ShowMoreAppsStrip(moreApps.Get());
    }
    // Play reads islandName, so it has to be worked out here before the first click.
    islandName = IslandName(_islandName);
    SetShown(settingsPanel, false);
    SetShown(resetPanel, false);
    UpdateSoundButtons();
}

void HomeScreenPlayBtn::Play()
{
    // Outside an individual app the config stays a default node; only an individual app names its
    // world and asks for the scene selection next.
    engine::JsonNode config;
    if (isIndividualApp) {
        config = engine::JsonNode::Object();
        MV_JSONHelper::SetNextSceneType(config, "scene_select");
        MV_JSONHelper::SetWorldName(config, islandName);
    }
    GameManager_2::LoadScene(sceneName, config);
}

// Commands are matched exactly, case included, and an unknown one does nothing. The "http" test
// also covers https addresses; their two numbers come from 0 to 4 and 0 to 8, so the sum asked for
// lies between 0 and 12.
void HomeScreenPlayBtn::OnButtonClick(const std::string& command)
{
    if (command == "open settings")
        OpenSettings();
    else if (command == "close settings")
        CloseSettings();
    else if (command == "update consent")
        UpdateConsent();
    else if (command == "reset plimbo")
        ResetPlimboWorld();
    else if (command == "open reset panel")
        OpenResetPanel();
    else if (command == "close reset panel")
        CloseResetPanel();
    else if (command.starts_with("http"))
        OpenBehindParentalGate(command, 0, 4, 0, 8);
}

// Swaps two groups of buttons. This is separate from SettingsButton, which shows settingsPanel and
// hides the button that opened it.
void HomeScreenPlayBtn::OpenSettings()
{
    SetShown(settingsButtons, true);
    SetShown(otherButtons, false);
}

void HomeScreenPlayBtn::CloseSettings()
{
    SetShown(settingsButtons, false);
    SetShown(otherButtons, true);
}

void HomeScreenPlayBtn::UpdateConsent()
{
    ZorvikPlugin::PluginManager* root = ZorvikPlugin::PluginManager::Instance();
    if (root && root->ui)
        root->ui->showConsentDialog(nullptr);
}

void HomeScreenPlayBtn::ResetPlimboWorld()
{
    SetShown(resetAnim, true);
    CloseSettings();
    StorageManager::EraseEverything();
    // The palette keeps the erased states in memory; without this its next save writes them back.
    if (Core::Systems::SceneBuilder* loader = Core::Systems::SceneBuilder::Instance())
        if (IScenePalette* palette = loader->Palette())
            palette->ResetToDefaults();
    // The animation is hidden after a fixed time and does not track the erasing, which has been
    // called and has returned by now.
    StartCoroutine(HideResetAnim(RESET_ANIM_SECONDS));
    CloseResetPanel();
}

engine::Routine HomeScreenPlayBtn::HideResetAnim(float seconds)
{
    co_await engine::Seconds(seconds);
    SetShown(resetAnim, false);
}

void HomeScreenPlayBtn::OpenResetPanel()
{
    CloseSettings();
    SetShown(resetPanel, true);
}

void HomeScreenPlayBtn::CloseResetPanel() { SetShown(resetPanel, false); }

void HomeScreenPlayBtn::SettingsButton()
{
    if (engine::Button* b = settings.Get())
        b->object()->SetActive(false);
    SetShown(settingsPanel, true);
}

void HomeScreenPlayBtn::CloseSettingsPanel()
{
    if (engine::Button* b = settings.Get())
        b->object()->SetActive(true);
    SetShown(settingsPanel, false);
}

void HomeScreenPlayBtn::ToggleSound()
{
    // Flips between 0 and 1, which works only while the volume is one of those two: 1 - 1 gives 0,
    // and 1 - 0 gives 1.
    GameManager_2::SetGlobalVolume(1 - GameManager_2::GlobalVolume());
    UpdateSoundButtons();
}

// Reads the volume back from GameManager_2 instead of taking it as an argument, so the first frame
// can use it to apply the setting already in force.
void HomeScreenPlayBtn::UpdateSoundButtons()
{
    const int volume = GameManager_2::GlobalVolume();
    engine::AudioListener::SetVolume(static_cast<float>(volume));
    SetShown(musicOn, volume != 0);
    SetShown(musicOff, volume == 0);
}

void HomeScreenPlayBtn::LoadCharacterCreator()
{
    GameManager_2::LoadScene(CREATOR_SCENE, Core::Enitites::CharacterCreatorConfig());
}

void PlimboGlobeUrl::OnCreated()
{
    plimboGlobe = GetComponent<engine::Button>();
    engine::Button* button = plimboGlobe.Get();
    if (!button) {
        engine::Log::Warning("PlimboGlobeUrl '" + object()->name() + "': no button on its object");
        return;
    }
    // The address is read at the click, not here, so a later change of globePlimboUrl takes
    // effect. The listener captures this and must be removed in OnDestroyed.
    listenerId = button->onClick.AddListener([this] { OpenBehindParentalGate(globePlimboUrl, 1, 4, 1, 8); });
}

void PlimboGlobeUrl::OnDestroyed()
{
    // If OnCreated found no button, the reference is empty and the unset listenerId is never used.
    if (engine::Button* button = plimboGlobe.Get())
        button->onClick.RemoveListener(listenerId);
}

void URLRedirect::OnCreated()
{
    IObject::OnCreated();
    SetISystem();
}

bool URLRedirect::OnTap(engine::Vector2, int)
{
    Stub::Log(UrlToRedirect);
    // Recorded before the gate is answered, so it holds the address even when the gate is failed.
    fullURL = UrlToRedirect;
    OpenBehindParentalGate(fullURL, 1, 4, 1, 8);
    return true;
}
