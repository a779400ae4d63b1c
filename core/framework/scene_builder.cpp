#include "core/framework/scene_builder.h"

#include <string_view>

#include "core/framework/asset_loader.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/mv_json_helper.h"
#include "core/framework/scene_links.h"
#include "core/framework/single_instance.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/slider.h"

namespace Core::Systems {

engine::Ref<SceneBuilder> SceneBuilder::instance;

namespace {

constexpr const char* GAME_PLAY = "game_play";
// The scene camera's sound-effect object, muted behind the panel.
constexpr std::string_view AUDIO_SYSTEM = "AudioSystem";

// The first component in the object's tree that implements the interface.
template <class I>
engine::Component* FindImplementer(engine::SceneObject& root)
{
    if (!root.activeInHierarchy())
        return nullptr;
    for (const auto& c : root.components())
        if (dynamic_cast<I*>(c.get()) && c->enabled())
            return c.get();
    for (const auto& child : root.children())
        if (auto* found = FindImplementer<I>(*child))
            return found;
    return nullptr;
}

template <class I>
engine::Component* FindActiveImplementer(engine::World& world)
{
    for (engine::Scene* scene : world.loadedScenes())
        for (engine::SceneObject* root : scene->GetRootGameObjects())
            if (auto* found = FindImplementer<I>(*root))
                return found;
    return nullptr;
}

// Found in any state: the palette is kept inactive between scenes.
template <class I>
engine::Component* FindAnyImplementer(engine::SceneObject& root)
{
    for (const auto& c : root.components())
        if (dynamic_cast<I*>(c.get()))
            return c.get();
    for (const auto& child : root.children())
        if (auto* found = FindAnyImplementer<I>(*child))
            return found;
    return nullptr;
}

} // namespace

void SceneBuilder::OnCreated()
{
    engine::World& world = engine::World::Current();
    sceneDelegate.SetInteractiveSystem(world.FindObjectOfType<ISceneHost>());
    soundSystem = FindActiveImplementer<ISceneAudio>(world);
    if (!ClaimSingleInstance(instance, *this)) {
        instance->sceneDelegate.sceneId = sceneDelegate.sceneId;
        return;
    }
    Init();
    ShowPanel(false);
    world.DontDestroyOnLoad(object());
}

void SceneBuilder::OnDestroyed() { ReleaseSingleInstance(instance, *this); }

void SceneBuilder::Init()
{
    auto* assets = GetComponent<AssetLoader>();
    if (!assets) {
        LogMissingOnce("SceneBuilder.AssetLoader", "SceneBuilder: no AssetLoader on its object; no character palette");
        return;
    }
    assets->Init();
    engine::Ref<engine::SceneObject> palette = assets->LoadAssetByPath<engine::SceneObject>(PALETTE_TEMPLATE_PATH);
    // The palette's template is optional until its issue supplies one.
    if (!palette)
        return;
    engine::SceneObject* copy = engine::World::Current().Instantiate(*palette, object());
    characterPalette = copy ? FindAnyImplementer<IScenePalette>(*copy) : nullptr;
    if (IScenePalette* p = Palette())
        p->InitFromSceneBuilder();
}

bool SceneBuilder::IsSceneLoading() const
{
    // A switch that ended by an exception must not leave the loader busy for the rest of the run.
    return busy && engine::World::Current().IsRoutineRunning(loadingCoroutine);
}

bool SceneBuilder::Accepts(const std::string& sceneName)
{
    engine::World& world = engine::World::Current();
    if (world.CanLoadScene(sceneName))
        return true;
    engine::Scene* current = world.GetActiveScene();
    engine::Log::Error("SceneBuilder: there is no scene '" + sceneName + "'; staying in '" +
                       (current ? current->name() : std::string()) + "'");
    return false;
}

void SceneBuilder::LoadScene(const std::string& sceneName, engine::JsonNode config)
{
    // NOTE: refused here, not when the load fails: by then the old host has saved and let go, and
    // the player would land in an empty scene with no camera.
    if (IsSceneLoading() || !Accepts(sceneName))
        return;
    if (!config.IsObject())
        config = engine::JsonNode::Object();
    busy = true;
    loadingCoroutine = StartCoroutine(Switch(sceneName, config));
    if (!loadingCoroutine)
        busy = false;
}

engine::Routine SceneBuilder::ShowLoadingPanelFor(float seconds)
{
    ShowPanel(true);
    co_await engine::Seconds(seconds);
    ShowPanel(false);
}

void SceneBuilder::OnFrame()
{
    // NOTE: the lookup by name walks every object of every loaded scene; done each frame it made the
    // frame grow with the room. What it found is kept while it is alive, active and still so named
    // (a scene change destroys it, and the next frame finds the new scene's).
    if (!go || !go->activeInHierarchy() || go->name() != AUDIO_SYSTEM) {
        go = engine::World::Current().Find(AUDIO_SYSTEM);
        audioSystem = nullptr;
    }
    if (go && !audioSystem)
        audioSystem = go->GetComponent<engine::AudioSource>();
    if (!audioSystem)
        return;
    audioSystem->SetVolume(panelShown ? 0.f : 1.f);
    audioSystem->SetPlayOnAwake(!panelShown);
}

IScenePalette* SceneBuilder::Palette() const { return dynamic_cast<IScenePalette*>(characterPalette.Get()); }
ISceneAudio* SceneBuilder::SoundSystem() const { return dynamic_cast<ISceneAudio*>(soundSystem.Get()); }

void SceneBuilder::ShowPanel(bool show)
{
    panelShown = show;
    if (loadingPanel)
        loadingPanel->SetActive(show);
}

void SceneBuilder::ShowProgress(float progress)
{
    if (engine::Slider* bar = progressSlider.Get())
        bar->SetValue(progress);
}

engine::Routine SceneBuilder::Switch(std::string sceneName, engine::JsonNode config)
{
    engine::World& world = engine::World::Current();
    const bool playable = MV_JSONHelper::GetNextSceneType(config).value_or("") == GAME_PLAY;

    if (RateUsTimerLink* timer = RateUsTimerLink::Current(); timer && !playable)
        timer->StopTimer();

    ShowPanel(true);
    engine::Scene* oldScene = world.GetActiveScene();

    // The palette and the scene audio are looked up afresh at every use: either may have gone with
    // a scene since the loader took it.
    sceneDelegate.OnSceneUnload();
    if (IScenePalette* palette = Palette())
        palette->OnSceneUnload();
    if (ISceneAudio* audio = SoundSystem())
        audio->OnSceneUnload();

    GameManager_2::ShowBackButton(false);

    std::shared_ptr<engine::SceneOperation> load = world.LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
    float elapsed = 0;
    while (!load->isDone() || elapsed <= MIN_PANEL_SECONDS) {
        elapsed += engine::Time::deltaTime();
        ShowProgress(load->progress());
        co_await engine::NextFrame{};
    }
    ShowProgress(load->progress());

    if (oldScene && oldScene != load->scene && !oldScene->isPersistent()) {
        std::shared_ptr<engine::SceneOperation> unload = world.UnloadSceneAsync(oldScene);
        while (unload && !unload->isDone())
            co_await engine::NextFrame{};
    }

    if (ISceneAudio* audio = SoundSystem()) {
        if (playable)
            audio->MuteSound();
        else
            audio->PlaySound();
    }

    engine::Scene* newScene = world.GetSceneByName(sceneName);
    if (newScene)
        world.SetActiveScene(newScene);

    if (!playable) {
        engine::Log::Info(std::string(59, '-'));
        if (GameManager_2* nav = GameManager_2::Registered(); nav && nav->HistoryCount() > 1)
            GameManager_2::ShowBackButton(true);
    }

    ISceneHost* host = nullptr;
    if (newScene)
        for (engine::SceneObject* root : newScene->GetRootGameObjects())
            if ((host = root->GetComponent<ISceneHost>()))
                break;
    sceneDelegate.SetInteractiveSystem(host);

    engine::Routine hostLoaded = sceneDelegate.OnSceneLoaded(config);
    co_await hostLoaded;
    if (IScenePalette* palette = Palette()) {
        engine::Routine paletteLoaded = palette->OnSceneLoaded(&sceneDelegate, config);
        co_await paletteLoaded;
    }

    if (ISceneAudio* audio = SoundSystem())
        audio->OnSceneLoaded(sceneDelegate.GetInteractiveSystem(), config);

    busy = false;
    loadingCoroutine = {};

    if (GameManager_2* nav = GameManager_2::Registered())
        nav->UpdateSoundPackPosition();
    ShowPanel(false);

    config.Remove("showInterstitial");

    std::shared_ptr<engine::AsyncOperation> release = world.UnloadUnusedAssets();
    if (release)
        co_await release;

    if (GameManager_2* nav = GameManager_2::Registered()) {
        GameManager_2::ShowGlobalVolumeButton(true);
        nav->ToggleSoundButton();
    }

    if (RateUsTimerLink* timer = RateUsTimerLink::Current(); timer && playable)
        timer->tryShowDialog();
}

} // namespace Core::Systems
