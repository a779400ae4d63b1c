#include "core/framework/game_manager_2.h"

#include <limits>

#include "core/framework/asset_loader.h"
#include "core/framework/mv_json_helper.h"
#include "core/framework/scene_builder.h"
#include "core/framework/scene_links.h"
#include "core/framework/single_instance.h"
#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"
#include "engine/services/device.h"
#include "engine/services/main_thread.h"
#include "engine/ui/rect_transform.h"

namespace Core {

engine::Ref<GameManager_2> GameManager_2::instance;

namespace {

// The sound pack's place while the history is long, in UI units from the top right corner.
constexpr engine::Vector2 DEEP_SOUND_PACK_POSITION{-102, -92};

Systems::SceneBuilder* IdleLoader()
{
    Systems::SceneBuilder* loader = Systems::SceneBuilder::Instance();
    if (!loader) {
        LogMissingOnce("GameManager_2.SceneBuilder", "GameManager_2: no SceneBuilder in the scene; no scene is loaded");
        return nullptr;
    }
    return loader->IsSceneLoading() ? nullptr : loader;
}

void SetShown(const engine::Ref<engine::SceneObject>& o, bool show)
{
    if (o)
        o->SetActive(show);
}

std::string ActiveSceneName()
{
    engine::Scene* s = engine::World::Current().GetActiveScene();
    return s ? s->name() : std::string();
}

} // namespace

GameManager_2* GameManager_2::Instance()
{
    if (!instance) {
        engine::SceneObject* o = engine::World::Current().CreateObject("GameManager");
        o->AddComponent<GameManager_2>();
    }
    return instance.Get();
}

void GameManager_2::OnCreated()
{
    // Stays at the top of the range: wrapping would make a long-played game count as new.
    int count = Count();
    SetCount(count < std::numeric_limits<int>::max() ? count + 1 : count);
    if (ConsentProvider* consent = ConsentProvider::Current()) {
        if (!consent->IsConsentAgreed())
            consent->showConsentDialog();
    } else {
        LogMissingOnce("GameManager_2.consent", "GameManager_2: no plug-in root to ask for consent");
    }
    Init();
}

void GameManager_2::Init()
{
    if (!ClaimSingleInstance(instance, *this))
        return;
    // NOTE: its own scene, not the active one: a navigator placed in the first scene is created
    // before the engine makes that scene active, and back to "" would strand the player.
    std::string firstScene = object()->scene() ? object()->scene()->name() : ActiveSceneName();
    engine::World::Current().DontDestroyOnLoad(object());
    historyS.Clear();
    historyS.Push(firstScene, {});

    engine::Log::Info("instance.historyS.Count: " + std::to_string(historyS.Count()));
    ShowBackButton(historyS.Count() > 1);

    currentSceneData = {};
    rectTransform = SoundPack ? SoundPack->GetComponent<engine::RectTransform>() : nullptr;
    initialRectTransfor2 = rectTransform ? rectTransform->anchoredPosition() : engine::Vector2{};

    engine::AudioListener::SetVolume(static_cast<float>(GlobalVolume()));
    ToggleSoundButton();
}

void GameManager_2::OnDestroyed() { ReleaseSingleInstance(instance, *this); }

void GameManager_2::OnFrame()
{
    if (instance.Get() != this)
        return;
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape))
        OnBack();
    std::string scene = ActiveSceneName();
    if (scene == "IntroVideo" || scene == "SplashScreenWithVideo" || scene == HOME_SCREEN)
        SetShown(SoundPack, false);
}

void GameManager_2::LoadScene(const std::string& sceneName, engine::JsonNode config)
{
    Systems::SceneBuilder* loader = IdleLoader();
    // A scene that is not there must not reach the history: back would lead to it.
    if (!loader || !Systems::SceneBuilder::Accepts(sceneName))
        return;
    GameManager_2* nav = Instance();
    if (!config.IsObject())
        config = engine::JsonNode::Object();
    if (auto id = MV_JSONHelper::GetSceneIDName(config)) {
        nav->currentSceneData.sceneID = *id;
        nav->currentSceneData.sceneName = sceneName;
    }
    if (nav->historyS.Count() == 0 || nav->historyS.Peek().first != sceneName)
        nav->historyS.Push(sceneName, config);
    engine::Log::Info("configData.GetNextSceneType() :: " + MV_JSONHelper::GetNextSceneType(config).value_or(""));
    loader->LoadScene(sceneName, config);
}

void GameManager_2::LoadNextGameScene() { LoadGameScene(true); }
void GameManager_2::LoadPreviousGameScene() { LoadGameScene(false); }

void GameManager_2::LoadGameScene(bool next)
{
    GameManager_2* nav = Instance();
    const auto& list = nav->gameSceneData;
    if (list.gameScenesData.empty()) {
        LogMissingOnce("GameManager_2.gameSceneData", "GameManager_2: no game scenes listed for next and previous");
        return;
    }
    // The record follows only a load the loader takes: a dropped one must not skip a scene.
    Systems::SceneBuilder* loader = IdleLoader();
    if (!loader)
        return;
    const GameSceneData& cur = nav->currentSceneData;
    GameSceneData target = next ? list.GetNextGameSceneData(cur.sceneID, cur.sceneName)
                                : list.GetPreviousGameSceneData(cur.sceneID, cur.sceneName);
    if (!Systems::SceneBuilder::Accepts(target.sceneName))
        return;
    nav->currentSceneData = target;
    // Deliberately no "playMode": the host keeps the handler it has.
    engine::JsonNode config = engine::JsonNode::Object();
    config.Set("createMode", engine::JsonNode(false));
    config.Set("sceneId", engine::JsonNode(target.sceneID));
    loader->LoadScene(target.sceneName, config);
}

void GameManager_2::EnterFirstScene(const std::string& sceneName, const std::string& configJson)
{
    engine::JsonNode config = engine::JsonNode::Object();
    engine::JsonParseResult parsed = engine::JsonNode::Parse(configJson);
    if (parsed.ok && parsed.node.IsObject()) {
        config = parsed.node;
    } else if (!configJson.empty()) {
        engine::Log::Warning("GameManager_2: the first scene's configuration is not a JSON object; {} is used");
    }
    engine::World& world = engine::World::Current();
    const bool noScene = world.GetActiveScene() == nullptr;
    if (!Systems::SceneBuilder::Instance()) {
        // NOTE: from the loader's template, not bare: this loader is the one that lives, and one
        // that opens no bundles would find none of the saved objects (the next save then writes
        // them away).
        using Systems::SceneBuilder;
        if (auto t = engine::Resources::Load<engine::Template>(SceneBuilder::TEMPLATE_PATH))
            if (engine::SceneObject* o = world.Instantiate(*t))
                o->SetName(t->root().name());
        if (!SceneBuilder::Instance()) {
            engine::Log::Error(std::string(SceneBuilder::TEMPLATE_PATH) +
                               " gave no scene loader; one that opens no asset bundles is made");
            engine::SceneObject* o = world.CreateObject("SceneBuilder");
            o->AddComponent<AssetLoader>();
            o->AddComponent<SceneBuilder>();
        }
    }
    GameManager_2* nav = Instance();
    // Whatever scene the two objects above had to be made in is no place to go back to.
    if (noScene)
        nav->historyS.Clear();
    LoadScene(sceneName, config);
}

void GameManager_2::OnBack()
{
    engine::World& world = engine::World::Current();
    if (ISceneHost* host = world.FindObjectOfType<ISceneHost>(); host && host->OnBackButton())
        return;
    if (historyS.Count() > 1) {
        if (IdleLoader()) {
            auto top = historyS.Pop();
            auto [name, config] = historyS.Peek();
            // A scene gone from the content since it was entered: the player stays, the history too.
            if (!Systems::SceneBuilder::Accepts(name)) {
                historyS.Push(top.first, top.second);
            } else {
                if (!config.IsObject())
                    config = engine::JsonNode::Object();
                config.Set("showInterstitial", engine::JsonNode(true));
                LoadScene(name, config);
            }
        }
    } else if (ActiveSceneName() == HOME_SCREEN) {
        ShowExitDialog();
    }
    rectTransform = historyS.Count() < 2 ? initialRectTransform : updatedRecttransform;
}

void GameManager_2::ShowExitDialog()
{
    ExitDialogProvider* dialog = ExitDialogProvider::Current();
    if (!dialog) {
        LogMissingOnce("GameManager_2.exitDialog", "GameManager_2: no plug-in root for the exit dialog");
        return;
    }
    std::string message = dialog->GetText("exit_message", "Do you want to exit?");
    std::string yes = dialog->GetText("yes", "Yes");
    std::string no = dialog->GetText("no", "No");
    // The answer comes on the native part's thread; quitting is the frame loop's to do.
    dialog->showDialog("Plimbo", message, {yes, no}, [yes](std::string answer) {
        if (answer == yes)
            engine::MainThreadQueue::Enqueue([] { engine::Application::Quit(); });
    });
}

void GameManager_2::ShowBackButton(bool show)
{
    if (GameManager_2* nav = Registered())
        SetShown(nav->backButton, show);
}

void GameManager_2::ShowGlobalVolumeButton(bool show)
{
    if (GameManager_2* nav = Registered())
        SetShown(nav->SoundPack, show);
}

int GameManager_2::GlobalVolume() { return engine::Preferences::GetInt(GLOBAL_VOLUME_KEY, 1); }
void GameManager_2::SetGlobalVolume(int volume) { engine::Preferences::SetInt(GLOBAL_VOLUME_KEY, volume); }
int GameManager_2::Count() { return engine::Preferences::GetInt(COUNT, 5); }

void GameManager_2::SetCount(int count)
{
    engine::Preferences::SetInt(COUNT, count);
    engine::Preferences::Save();
}

void GameManager_2::ToggleGlobalVolume()
{
    SetGlobalVolume(1 - GlobalVolume());
    engine::AudioListener::SetVolume(static_cast<float>(GlobalVolume()));
    engine::Preferences::Save();
}

void GameManager_2::ToggleSoundButton()
{
    bool on = GlobalVolume() != 0;
    SetShown(GlobalVolumeButtonON, on);
    SetShown(GlobalVolumeButtonOFF, !on);
}

void GameManager_2::UpdateSoundPackPosition()
{
    if (!rectTransform)
        return;
    rectTransform->SetAnchorMin({1, 1});
    rectTransform->SetAnchorMax({1, 1});
    rectTransform->SetAnchoredPosition(historyS.Count() < 2 ? initialRectTransfor2 : DEEP_SOUND_PACK_POSITION);
}

void GM_Delegate::Play() { GameManager_2::LoadScene("SelectionScreen", {}); }

} // namespace Core
