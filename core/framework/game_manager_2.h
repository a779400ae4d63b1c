#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/framework/game_scene_data.h"
#include "core/framework/scene_stack.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/json.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {
class Button;
class RectTransform;
} // namespace engine

namespace Core {

// The persistent scene navigator: the one door through which the game's screens change scene, the
// history of (scene name, configuration) pairs, back and the exit dialog, the global volume, the
// launch counter and the rate-us flag. The loading itself is the scene loader's.
class GameManager_2 : public engine::Component {
public:
    static constexpr const char* GLOBAL_VOLUME_KEY = "Global_volume";
    static constexpr const char* COUNT = "COUNT";
    static constexpr const char* HOME_SCREEN = "HomeScreen";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("backButton", &GameManager_2::backButton);
        f.Field("gameSceneData", &GameManager_2::gameSceneData);
        f.Field("GlobalVolumeButtonON", &GameManager_2::GlobalVolumeButtonON);
        f.Field("GlobalVolumeButtonOFF", &GameManager_2::GlobalVolumeButtonOFF);
        f.Field("SoundPack", &GameManager_2::SoundPack);
        f.Field("updatedRecttransform", &GameManager_2::updatedRecttransform);
        f.Field("initialRectTransform", &GameManager_2::initialRectTransform);
    }

    // The navigator; made on demand as an object named "GameManager" (with none of the scene-set
    // references, so every step that needs one is skipped).
    static GameManager_2* Instance();
    // The registered navigator, never made on demand; null when there is none.
    static GameManager_2* Registered() { return instance.Get(); }

    // Ignored while the loader is busy (or when there is none). Records the scene id, pushes the
    // pair unless the top already has the name, and hands it to the loader. None counts as {}.
    static void LoadScene(const std::string& sceneName, engine::JsonNode config = {});
    // The next (previous) playable scene of the list, straight to the loader: the history stays.
    static void LoadNextGameScene();
    static void LoadPreviousGameScene();
    // The first scene of a run entered as the navigator would (the runner's --config). A run that
    // has no scene yet starts with an empty history; a loader is made when no scene carried one.
    static void EnterFirstScene(const std::string& sceneName, const std::string& configJson);

    static void ShowBackButton(bool show);
    static void ShowGlobalVolumeButton(bool show);

    // "COUNT" + 1 (saved), the consent dialog, then Init: the first one persists and keeps the
    // history; a later one destroys its own object.
    void OnCreated() override;
    void OnDestroyed() override;
    // The back key; the sound pack is hidden on the intro and home screens.
    void OnFrame() override;

    void OnBack();
    void ShowExitDialog();
    int HistoryCount() const { return historyS.Count(); }

    static int GlobalVolume();
    static void SetGlobalVolume(int volume); // not saved
    static int Count();
    static void SetCount(int count); // saved

    void ToggleGlobalVolume();
    void ToggleSoundButton();
    // Anchors `rectTransform` to the top right corner, at `initialRectTransfor2` while the history
    // holds fewer than two entries and deeper in otherwise.
    void UpdateSoundPackPosition();

    // The on-screen back button's object; its Button's click is OnBack.
    engine::Ref<engine::SceneObject> backButton;
    SceneStack historyS;
    bool isRateUsDialogPopped = false;
    GameSceneDataScriptable gameSceneData;
    // The sound pair's objects; a click on either Button is ToggleGlobalVolume.
    engine::Ref<engine::SceneObject> GlobalVolumeButtonON;
    engine::Ref<engine::SceneObject> GlobalVolumeButtonOFF;
    engine::Ref<engine::SceneObject> SoundPack;
    // Which element the end of each load places: the sound pack's own at first, then one of the two
    // below as back leaves the history short or long.
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::RectTransform> updatedRecttransform;
    engine::Ref<engine::RectTransform> initialRectTransform;
    engine::Vector2 initialRectTransfor2;
    GameSceneData currentSceneData;

private:
    static engine::Ref<GameManager_2> instance;

    void Init();
    // The listeners this navigator put on its buttons' clicks, taken off when it goes.
    std::vector<std::pair<engine::Ref<engine::Button>, int>> buttonListeners;
    static void LoadGameScene(bool next);
};

// The UI hook of the play button on the screens that lead to the save slots.
class GM_Delegate : public engine::Component {
public:
    void Play();
};

} // namespace Core
