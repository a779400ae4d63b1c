/*
 * Decides which scene is loaded and which host is active inside a scene. The GameManager singleton
 * keeps the history: LoadScene_ adds a scene to it, and going back drops the last entry and loads
 * the one before, after the palette strip has been taken out of the scene. SceneManager_OLD
 * switches between the hosts of one scene and binds the strip to the new one. OlderLevelsLink and
 * LevelSelect lead into scenes and also cope with there being no GameManager. The static methods
 * work on the current singleton, so it has to be set before they have an effect.
 */
#include "shell/old_scene_management.h"

#include <cmath>

#include "core/framework/game_manager_2.h"
#include "core/framework/stub.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"
#include "engine/io/web.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/physics/physics.h"
#include "engine/services/url_opener.h"
#include "engine/ui/canvas.h"
#include "engine/ui/debug_gui.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "plugin/plugin_manager.h"
#include "plugin/more_apps_thumb.h"
#include "plugin/ui_manager.h"
#include "plugin/zorvik_plugin_config.h"
#include "shell/object_palette.h"

using engine::Log;

namespace Core {

engine::Ref<GameManager> GameManager::singleton;

GameManager::GameManager()
{
    RegisterMethod("OnBackPressed", [] { OnBackPressed(); });
    RegisterMethod("StartHomeScene", [] { StartHomeScene(); });
    RegisterMethod("ShowRateUsDialog", [this] { ShowRateUsDialog(); });
    RegisterMethod("StartGameScene", [](const engine::MessageArg& a) {
        if (const std::string* s = std::get_if<std::string>(&a))
            StartGameScene(*s);
    });
}

GameManager* GameManager::Instance() { return singleton.Get(); }

void GameManager::OnCreated()
{
    // Counted before the check for a second manager, so each manager created adds one here, while
    // the count at the end of this method rises only for the one that stays.
    engine::Preferences::SetInt(KEY_RATEUS_COUNT, engine::Preferences::GetInt(KEY_RATEUS_COUNT, 0) + 1);
    engine::Preferences::Save();
    if (IsInternetOn()) {
        ZorvikPlugin::PluginManager* root = ZorvikPlugin::PluginManager::Instance();
        engine::SceneObject* canvasObject = moreAppsCanvas.Get();
        auto* canvas = canvasObject ? canvasObject->GetComponent<engine::Canvas>() : nullptr;
        if (root && root->moreAppsThumb)
            root->moreAppsThumb->DisplayMoreAppsThumb(canvas, 0);
    }
    if (loadingText)
        loadingText->SetActive(false);

    if (GameManager* first = singleton.Get(); first && first != this) {
        // The first manager takes over the new scene's loading text, so StartGameScene shows the
        // one that belongs to the scene now loaded.
        first->loadingText = loadingText;
        object()->SetActive(false);
        // Both calls go through Instance, so they hide the first manager's button and image, not
        // those of this one.
        ShowBackButton(false);
        ShowLoadingImage(false);
        return;
    }
    // Must be set before ShowBackButton and ShowLoadingImage below, which find their manager
    // through it.
    singleton = this;
    history.clear();
    // The starting scene is the first entry, so after one load there are two and Back has
    // somewhere to return to.
    if (engine::Scene* active = engine::World::Current().GetActiveScene())
        history.push_back(active->name());
    ShowBackButton(false);
    ShowLoadingImage(false);
    if (!object()->parent())
        engine::World::Current().DontDestroyOnLoad(object());
    audioSource = GetComponent<engine::AudioSource>();
    SetCount(Count() + 1);
}

void GameManager::OnFirstFrame() { iEPalette = Core::Entities::IEPalette::Instance(); }

void GameManager::OnFrame()
{
    // The press is passed to the singleton, so it is the first manager's history that gets popped.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape))
        if (GameManager* g = Instance())
            g->OnBackPressed_();
}

void GameManager::OnDisabled()
{
    Log::Info("GameManager '" + object()->name() + "' disabled");
    isRateUsDialogPopped = false;
}

void GameManager::OnBackPressed_()
{
    Core::Entities::IEPalette* strip = Core::Entities::IEPalette::Instance();
    if (InteractiveSystem* host = strip ? strip->GetISystem() : nullptr) {
        // Characters that were taken into the strip's scene with their touch switched off.
        for (IObject* o : host->GetComponentsInChildren<IObject>(engine::Inactive::Include)) {
            // Only characters outside the strip count; those still in its row are left as they
            // are.
            if (o->id != ID::CHARACTER || o->transform().IsChildOf(&strip->transform()))
                continue;
            engine::Collider2D* touch = o->TouchCollider();
            // A character whose touch works is skipped. One with no touch collider at all still
            // goes on, to have its main box switched on.
            if (touch && touch->isActiveAndEnabled())
                continue;
            if (touch) {
                touch->object()->SetActive(true);
                touch->SetEnabled(true);
            }
            if (engine::BoxCollider2D* box = o->MainCollider())
                box->SetEnabled(true);
            Stub::Log("Character Moved:- " + o->object()->name());
        }
        // SwitchISystem hung the strip under the host's camera, and it would be unloaded along
        // with that scene. It moves under the manager first, because TogglePalette(false) then
        // writes a position local to the new parent.
        strip->transform().SetParent(&transform(), true);
        if (strip->IsShowing())
            strip->TogglePalette(false);
    }
    // With Home, A in the history, A is dropped and Home loaded. A single entry is kept, so going
    // back from the first scene loads nothing.
    if (history.size() > 1) {
        history.pop_back();
        LoadScene_(history.back());
    }
}

void GameManager::LoadScene_(const std::string& name)
{
    engine::World& world = engine::World::Current();
    // Asking for the scene that is already active neither reloads it nor adds to the history.
    if (engine::Scene* active = world.GetActiveScene(); active && active->name() == name)
        return;
    // On the way back `name` refers to the last history entry itself. AddHistory finds it equal
    // and pushes nothing, so the reference stays valid for the load below.
    AddHistory(name);
    world.LoadScene(name);
}

void GameManager::OnBackPressed()
{
    if (GameManager* g = Instance())
        g->OnBackPressed_();
}

void GameManager::LoadScene(const std::string& name)
{
    // Without a manager the request is dropped; OlderLevelsLink::Enter loads directly in that
    // case.
    if (GameManager* g = Instance())
        g->LoadScene_(name);
}

void GameManager::StartHomeScene() { LoadScene(HOME_SCENE); }

void GameManager::StartGameScene(const std::string& name)
{
    GameManager* g = Instance();
    if (!g)
        return;
    if (g->loadingText)
        g->loadingText->SetActive(true);
    g->LoadScene_(name);
}

void GameManager::AddHistory(const std::string& name)
{
    // Only a repeat in a row is dropped: Home, A, Home stays three entries, so Back retraces each
    // step.
    if (history.empty() || history.back() != name)
        history.push_back(name);
}

void GameManager::ShowBackButton(bool show)
{
    GameManager* g = Instance();
    // Does nothing when there is no manager or when its button is unset or gone, so callers need
    // not check; ShowLoadingImage works the same way.
    if (engine::Button* b = g ? g->backButton.Get() : nullptr)
        b->object()->SetActive(show);
}

void GameManager::ShowLoadingImage(bool show)
{
    GameManager* g = Instance();
    if (engine::Image* i = g ? g->LoadingImage.Get() : nullptr)
        i->object()->SetActive(show);
}

int GameManager::Count() { return engine::Preferences::GetInt(COUNT, COUNT_DEFAULT); }

void GameManager::SetCount(int value)
{
    // Saved at once, unlike the rating count in ShowRateUsDialog. Before the first write Count
    // gives COUNT_DEFAULT, so the first rise stores COUNT_DEFAULT + 1.
    engine::Preferences::SetInt(COUNT, value);
    engine::Preferences::Save();
}

void GameManager::GameRunCounter() { SetCount(Count() + 1); }

// Whatever reachability is not NotReachable counts as on; no request is made to find out.
bool GameManager::IsInternetOn() { return engine::WebClient::InternetReachability() != engine::NetworkReachability::NotReachable; }

void GameManager::ShowRateUsDialog()
{
    ZorvikPlugin::PluginManager* root = ZorvikPlugin::PluginManager::Instance();
    if (!root || !root->ui) {
        Log::Warning("GameManager: no plug-in root; no rate dialog");
        return;
    }
    // Two dialogs in a row: the answer to the first runs the outer callback, and only a yes opens
    // the parental one. The rating count goes up on that yes, even if the gate is then failed or
    // there is no page to open.
    root->ui->ShowRateUsDialog(
        [](bool rateNow) {
            if (!rateNow)
                return;
            // NOTE: written, not saved: the count is only as durable as the next save of the store.
            const float c = engine::Preferences::GetFloat(RATEUS_COUNT, 0) + 1;
            engine::Preferences::SetFloat(RATEUS_COUNT, c);
            Stub::Log("c: " + std::to_string(c));
            // The store page leaves the game: a child must pass the gate first.
            const std::string page = ZorvikPlugin::ZorvikPluginConfig::Get().APP_STORE_URL;
            // Looked up again and not captured, since the plug-in root may have gone by the time
            // the player answers.
            ZorvikPlugin::PluginManager* r = ZorvikPlugin::PluginManager::Instance();
            if (!r || !r->ui || page.empty())
                return;
            // `page` is captured by copy, because the inner callback may run after the outer one,
            // and its local string, have ended.
            r->ui->showParentalDialog(engine::Random::Range(1, 5), engine::Random::Range(1, 9), [page](bool passed) {
                if (passed)
                    engine::UrlOpener::Open(page);
            });
        },
        true);
}

// ---------------------------------------------------------------- hosts in one scene

engine::Ref<SceneManager_OLD> SceneManager_OLD::instance;

SceneManager_OLD::SceneManager_OLD()
{
    RegisterMethod("SetScene", [this](const engine::MessageArg& a) {
        // A message without an int leaves `i` null; it is tested before the range, and both cases
        // end in the warning.
        const int* i = std::get_if<int>(&a);
        if (i && *i >= 0 && *i < static_cast<int>(iSystems.size()))
            SetScene(iSystems[static_cast<std::size_t>(*i)].Get());
        else
            Log::Warning("SceneManager_OLD: SetScene needs the number of one of its hosts");
    });
}

void SceneManager_OLD::OnCreated()
{
    // Unlike GameManager, the newest one takes over. It must be set before the SetScene call
    // below, which works on `instance`.
    instance = this;
    engine::Time::SetTargetFrameRate(60);
    guiStyle.fontSize = 35;
    palette = GetComponentInChildren<Core::Entities::IEPalette>(engine::Inactive::Include);
    // Every host goes off first, so that SetScene leaves just the first one active.
    for (const auto& host : iSystems)
        if (host)
            host->object()->SetActive(false);
    if (!iSystems.empty())
        SetScene(iSystems.front().Get());
    // Silences the manager's own music while this scene runs; LevelSelect::Init turns it up again.
    if (GameManager* g = GameManager::Instance())
        if (engine::AudioSource* music = g->audioSource.Get())
            music->SetVolume(0);
}

void SceneManager_OLD::OnFirstFrame()
{
    // Returns at once when OnCreated has already made the first host current.
    if (!iSystems.empty())
        SetScene(iSystems.front().Get());
    if (GameManager::Instance()) {
        GameManager::ShowBackButton(true);
        GameManager::ShowLoadingImage(false);
    }
    if (backgroundMusic) {
        // The scene's music gets a source of its own, as the manager's is at volume 0.
        auto* source = object()->AddComponent<engine::AudioSource>();
        source->SetClip(backgroundMusic);
        source->SetLoop(true);
        source->Play();
    }
}

void SceneManager_OLD::OnFrame()
{
    // For a screen 800 by 1000 the label starts at x 40 and y 1000 - 50 - 20 = 930; it is 20 high,
    // so its upper edge is 50 pixels below the top.
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    // From the top left, as the label's screen rectangle is given in the engine's bottom-left pixels.
    engine::DebugGui::Label(engine::Rect(w * 0.05f, h - h * 0.05f - 20, 150, 20), fps, guiStyle.fontSize, engine::Color(1, 1, 1));
}

void SceneManager_OLD::SetScene(InteractiveSystem* host)
{
    SceneManager_OLD* self = instance.Get();
    if (!self || !host)
        return;
    // Choosing the current host again must not switch it off or start the mute.
    if (self->currentISystem.Get() == host)
        return;
    Core::Entities::IEPalette* strip = Core::Entities::IEPalette::Instance();
    // The first host of a scene is only shown: there is nothing to hide or quiet yet.
    if (InteractiveSystem* current = self->currentISystem.Get()) {
        // The strip is hidden without a slide because SwitchISystem below puts it at its hidden
        // place; this keeps `isShowing` in step with that.
        if (strip && strip->GetISystem() && strip->IsShowing())
            strip->TogglePalette(false);
        current->object()->SetActive(false);
        // The coroutine runs on this manager, not on the host just switched off, and is started
        // only while the manager's own object is active.
        if (self->object()->activeInHierarchy())
            self->StartCoroutine(self->QuietForAMoment());
    }
    self->currentISystem = host;
    // The new host is active before the strip is hung under its camera.
    host->object()->SetActive(true);
    if (strip)
        strip->SwitchISystem(host);
}

engine::Routine SceneManager_OLD::QuietForAMoment()
{
    soundEnabled = false;
    float left = MUTE_SECONDS;
    // The time is counted down frame by frame and ends on the first frame that brings it to zero
    // or below, so the mute can last up to a frame longer than MUTE_SECONDS.
    while (left > 0) {
        co_await engine::NextFrame{};
        left -= engine::Time::deltaTime();
    }
    soundEnabled = true;
}

engine::Routine SceneManager_OLD::FPS()
{
    for (;;) {
        // Frames and time are noted before the wait and compared after it, so the result is an
        // average over the time that really passed, not over `frequency`: 31 frames in 0.5 s give
        // 62.
        const int frames = engine::Time::frameCount();
        const float since = engine::Time::realtimeSinceStartup();
        co_await engine::Seconds(frequency);
        const float elapsed = engine::Time::realtimeSinceStartup() - since;
        // No elapsed time gives 0 instead of a division by zero.
        FramesPerSec = elapsed > 0 ? static_cast<int>(std::lround(static_cast<float>(engine::Time::frameCount() - frames) / elapsed)) : 0;
        fps = "FPS: " + std::to_string(FramesPerSec);
    }
}

OlderLevelsLink::OlderLevelsLink() { RegisterMethod("Enter", [this] { Enter(); }); }

void OlderLevelsLink::Enter()
{
    if (GameManager* g = GameManager::Instance()) {
        // Through the manager the scene enters the history and Back can leave it again; the direct
        // load below records nothing.
        g->LoadScene_(sceneName);
        return;
    }
    engine::World::Current().LoadScene(sceneName);
}

} // namespace Core

namespace Morvane::Gorvash {

void LevelSelect::OnCreated()
{
    IOSimple::OnCreated();
    if (loadingText)
        loadingText->SetActive(false);
}

void LevelSelect::Init()
{
    IOSimple::Init();
    // Restores what SceneManager_OLD::OnCreated turned down. Without a manager there is no button,
    // image or music to set.
    if (Core::GameManager* g = Core::GameManager::Instance()) {
        Core::GameManager::ShowBackButton(true);
        Core::GameManager::ShowLoadingImage(false);
        if (engine::AudioSource* music = g->audioSource.Get())
            music->SetVolume(1);
    }
}

bool LevelSelect::OnTap(engine::Vector2, int)
{
    Stub::Log("levelSelect Ontap");
    // `sceneIndex` holds a scene's name, not a number: LoadingScene__1 passes it on as the string
    // `name`.
    Core::GameManager_2::LoadScene(sceneIndex, {});
    return true;
}

// `name` is taken by value because the coroutine uses it again after its first wait, when a
// caller's string might be gone.
engine::Routine LevelSelect::GoToSpecifiedScene(std::string name)
{
    Core::GameManager* g = Core::GameManager::Instance();
    if (g) {
        Core::GameManager::ShowLoadingImage(true);
        Core::GameManager::ShowBackButton(false);
    }
    // Lets a moment pass with the loading image up before the load begins.
    co_await engine::Seconds(0.03f);
    std::shared_ptr<engine::SceneOperation> op = engine::World::Current().LoadSceneAsync(name);
    // The manager is looked up again after each wait, since `g` may no longer exist by then.
    // AddHistory is called directly because this load does not go through LoadScene_.
    if (Core::GameManager* after = Core::GameManager::Instance())
        after->AddHistory(name);
    // A null operation counts as finished, so the loading image does not stay up for a load that
    // never started.
    while (op && !op->isDone())
        co_await engine::NextFrame{};
    if (Core::GameManager::Instance()) {
        Core::GameManager::ShowLoadingImage(false);
        Core::GameManager::ShowBackButton(true);
    }
}

engine::Routine LevelSelect::LoadingScene__1()
{
    // Adds to the wait in GoToSpecifiedScene, so the load begins about 0.23 s after the start;
    // awaiting that routine means this one ends only when the load is done.
    co_await engine::Seconds(0.2f);
    co_await GoToSpecifiedScene(sceneIndex);
}

} // namespace Morvane::Gorvash
