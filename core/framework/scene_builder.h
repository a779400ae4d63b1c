#pragma once

#include <string>

#include "core/framework/scene_delegate.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/json.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class IScenePalette;
class ISceneAudio;
namespace engine {
class Slider;
}

namespace Core::Systems {

// The one persistent scene loader. Every scene change of the game's own flow ends here: the panel
// goes up, the old scene's host, the palette and the scene audio let go, the new scene is loaded
// beside the old one, the old one goes, and the new host's and the palette's scene-loaded routines
// are awaited in that order. Busy from LoadScene until both have ended; a load asked for while busy
// is dropped.
class SceneBuilder : public engine::Component {
public:
    static constexpr const char* PALETTE_TEMPLATE_PATH = "Assets/Common/Other/CharacterPalette/CharacterPalette.prefab";
    // The loader's object as the first scene carries it (asset loader and bundle names included), for
    // a run that enters a scene without passing through that one. A built-in resource.
    static constexpr const char* TEMPLATE_PATH = "Prefabs/SceneBuilder";
    // The panel stays up at least this long (strictly longer), even for an instant load.
    static constexpr float MIN_PANEL_SECONDS = 0.5f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("loadingPanel", &SceneBuilder::loadingPanel);
        f.Field("progressSlider", &SceneBuilder::progressSlider);
    }
    // The registered loader; null before one is created. Never made on demand: it must be placed.
    static SceneBuilder* Instance() { return instance.Get(); }

    // The current host and the scene audio are taken; a second loader hands its scene id to the
    // first and destroys its object; the first registers, runs Init, hides its panel and persists.
    void OnCreated() override;
    void OnDestroyed() override;
    // The asset loader on this object, then the character palette from its template.
    void Init();
    bool IsSceneLoading() const;
    // Starts the switch when idle; dropped without a message while busy. A scene that does not
    // exist is refused (Accepts) before anything is let go.
    void LoadScene(const std::string& sceneName, engine::JsonNode config);
    // Whether a switch to that scene could be made: false, with one line naming it, when the world
    // has no such scene. The player then stays where they are.
    static bool Accepts(const std::string& sceneName);
    ISceneHost* GetInteractiveSystem() const { return sceneDelegate.GetInteractiveSystem(); }
    void setID(const std::string& id) { sceneDelegate.sceneId = id; }
    engine::Routine ShowLoadingPanelFor(float seconds);
    // Sound effects are silent behind the panel.
    void OnFrame() override;

    // The palette and the scene audio as their interfaces; null when absent or destroyed.
    IScenePalette* Palette() const;
    ISceneAudio* SoundSystem() const;
    bool LoadingPanelShown() const { return panelShown; }

    SceneDelegate sceneDelegate;
    // The palette's component (an IScenePalette) below this object; other parts reach it here.
    engine::Ref<engine::Component> characterPalette;
    engine::RoutineHandle loadingCoroutine;
    engine::Ref<engine::SceneObject> loadingPanel;
    // The loading panel's bar: the load's progress, 0 to 1.
    engine::Ref<engine::Slider> progressSlider;
    // The scene audio found when this loader was created (an ISceneAudio).
    engine::Ref<engine::Component> soundSystem;
    engine::Ref<engine::SceneObject> go;
    engine::Ref<engine::AudioSource> audioSystem;

private:
    static engine::Ref<SceneBuilder> instance;

    engine::Routine Switch(std::string sceneName, engine::JsonNode config);
    void ShowPanel(bool show);
    void ShowProgress(float progress);

    bool busy = false;
    bool panelShown = false;
};

} // namespace Core::Systems
