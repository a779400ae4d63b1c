#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/scene/io_simple.h"
#include "engine/audio/audio.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class InteractiveSystem;
namespace Core::Entities {
class IEPalette;
}

namespace Core {

// The older persistent manager: a history of scene names only, loading scenes straight through the
// engine. One per run; a second one hands over its loading label and switches itself off.
//
// Trap: where a scene also holds the navigator, both take the back key.
class GameManager : public engine::Component {
public:
    static constexpr const char* KEY_RATEUS_COUNT = "RATE_US_COUNT";
    static constexpr const char* RATEUS_COUNT = "RATEUS_COUNT";
    static constexpr const char* COUNT = "COUNT";
    static constexpr const char* DIALOG_POP = "DIALOG_POP";
    static constexpr const char* HOME_SCENE = "HomeScene";
    // "COUNT" when the preference is not there (the navigator reads it with the same default).
    static constexpr int COUNT_DEFAULT = 5;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("loadingText", &GameManager::loadingText);
        f.Field("moreAppsCanvas", &GameManager::moreAppsCanvas);
        f.Field("backButton", &GameManager::backButton);
        f.Field("LoadingImage", &GameManager::LoadingImage);
    }

    GameManager();
    // The registered manager; null when there is none.
    static GameManager* Instance();

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;

    // The strip and its host's characters set back, then one step back in the history.
    virtual void OnBackPressed_();
    // Nothing when that scene is the active one; otherwise onto the history and loaded.
    virtual void LoadScene_(const std::string& name);

    // On the registered manager (each does nothing without one).
    static void OnBackPressed();
    static void LoadScene(const std::string& name);
    static void StartHomeScene();
    static void StartGameScene(const std::string& name);
    static void ShowBackButton(bool show);
    static void ShowLoadingImage(bool show);

    // Onto the history unless it is on top already.
    void AddHistory(const std::string& name);

    static int Count();
    static void SetCount(int value); // saved
    static void GameRunCounter();
    static bool IsInternetOn();
    static void CheckRateUsCount() {}
    // The rate dialog; rating now passes the parental gate before the store page opens.
    void ShowRateUsDialog();

    engine::Ref<engine::SceneObject> loadingText;
    engine::Ref<engine::SceneObject> moreAppsCanvas;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Image> LoadingImage;
    engine::Ref<Core::Entities::IEPalette> iEPalette;
    std::vector<std::string> history; // the top is the back
    engine::Ref<engine::AudioSource> audioSource;
    bool isRateUsDialogPopped = false;

private:
    static engine::Ref<GameManager> singleton;
};

// Shows one of several hosts placed in one scene at a time and moves the object strip with it.
class SceneManager_OLD : public engine::Component {
public:
    // Seconds the scene's sounds stay quiet after a switch.
    static constexpr float MUTE_SECONDS = 0.5f;

    struct GuiStyle {
        int fontSize = 0;
    };

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("backgroundMusic", &SceneManager_OLD::backgroundMusic);
        f.Field("iSystems", &SceneManager_OLD::iSystems);
        f.Field("frequency", &SceneManager_OLD::frequency);
    }

    SceneManager_OLD();
    static SceneManager_OLD* Instance() { return instance.Get(); }

    void OnCreated() override;
    void OnFirstFrame() override;
    // The frame-rate label.
    void OnFrame() override;

    // Shows that host in place of the current one; nothing when it is shown already.
    static void SetScene(InteractiveSystem* host);
    // The frame-rate reading; nothing starts it.
    engine::Routine FPS();

    static inline bool soundEnabled = true;
    std::shared_ptr<engine::AudioClip> backgroundMusic;
    std::vector<engine::Ref<InteractiveSystem>> iSystems;
    engine::Ref<InteractiveSystem> currentISystem;
    int FramesPerSec = 0;
    float frequency = 1;
    std::string fps;
    GuiStyle guiStyle;
    engine::Ref<Core::Entities::IEPalette> palette;

private:
    engine::Routine QuietForAMoment();
    static engine::Ref<SceneManager_OLD> instance;
};

// The home screen's way into the older levels: their scene straight through the engine, as the
// older manager loads its scenes. Its hosts then set themselves up without the loader: no hand-over,
// no release of what the strip holds.
class OlderLevelsLink : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("sceneName", &OlderLevelsLink::sceneName);
    }

    OlderLevelsLink();
    void Enter();

    std::string sceneName = GameManager::HOME_SCENE;
};

} // namespace Core

namespace Morvane::Gorvash {

// A level on the older home scene: a tap opens its scene through the navigator; never dragged.
class LevelSelect : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("sceneIndex", &LevelSelect::sceneIndex);
        f.Field("loadingText", &LevelSelect::loadingText);
    }

    void OnCreated() override;
    void Init() override;
    IObject* OnPointerDown(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerDrag(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerUp(engine::Vector2, int) override { return nullptr; }
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    // The older manager's way in: straight through the engine, its loading image meanwhile.
    engine::Routine GoToSpecifiedScene(std::string name);
    engine::Routine LoadingScene__1();

    std::string sceneIndex;
    engine::Ref<engine::SceneObject> loadingText;
};

} // namespace Morvane::Gorvash
