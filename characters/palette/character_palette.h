#pragma once

#include <memory>
#include <string>
#include <vector>

#include "characters/character/palette_links.h"
#include "characters/palette/character_database.h"
#include "core/framework/scene_links.h"
#include "core/scene/character_links.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/iobject.h"
#include "core/scene/mode_handler_links.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Button;
class Canvas;
class Image;
} // namespace engine
class BatchPaletteContent;
class CharacterBehaviour;
class GameSystemHandler;
class ICharacterCreatorHost;
class AnimationSelector;

// The slide-in strip of characters that carries them from scene to scene (kind CHARACTER_PALETTE 3).
// Made once per run by the scene loader from its template and kept under the loader's object; in a
// play scene it hangs under the camera, places the characters the scene's tab records, and shows the
// current world's characters of one type (or, in the creator's scene, the custom characters). When
// the scene unloads it writes its files and takes every palette character out of the scene.
//
// NOTE: the palette outlives every scene, so nothing of a scene may be held by plain pointer past
// its unload: the handler is reached through the host's Ref, which reads null once the host is gone.
class CharacterPalette : public IObject,
                         public IScenePalette,
                         public ICharacterPaletteLink,
                         public ICharacterPaletteToggle,
                         public IPaletteStoreLink,
                         public IPoofEffectSource {
public:
    // The built-in sound played as the palette opens or closes.
    static constexpr const char* PALETTE_SOUND = "palette";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("paletteHidePosition", &CharacterPalette::paletteHidePosition);
        f.Field("paletteShowPosition", &CharacterPalette::paletteShowPosition);
        f.Field("cameraHidePosition", &CharacterPalette::cameraHidePosition);
        f.Field("cameraShowPosition", &CharacterPalette::cameraShowPosition);
        f.Field("data", &CharacterPalette::data);
        f.Field("content", &CharacterPalette::content);
        f.Field("canvas", &CharacterPalette::canvas);
        f.Field("worldTypeImage", &CharacterPalette::worldTypeImage);
        f.Field("animationSelector", &CharacterPalette::animationSelector);
        f.Field("toggleButton", &CharacterPalette::toggleButton);
        f.Field("favouritesEnabled", &CharacterPalette::favouritesEnabled);
    }

    CharacterPalette();

    // ---- IScenePalette
    void InitFromSceneBuilder() override;
    engine::Routine OnSceneLoaded(Core::SceneDelegate* sceneDelegate, engine::JsonNode config) override;
    void OnSceneUnload() override;
    void ResetToDefaults() override;

    // ---- ICharacterPaletteToggle
    bool IsShowing() const override { return isShowing; }
    void TogglePalette() override;

    // ---- ICharacterPaletteLink
    void UpdatePositions() override;
    float CamOffsetY() const override { return camOffsetY; }

    // ---- IPaletteStoreLink
    void SaveCharacterState(IObject* paletteObject) override;

    // ---- IPoofEffectSource
    // The selector's puff; none without a selector.
    const engine::SceneObject* PoofEffect() const override;

    void SaveState();
    void SetCurrentTab(std::shared_ptr<PaletteTab> tab);
    void ToggleWorld();
    void ToggleCharacters();
    void ToggleFavourites();
    bool IsObjectInCurrentScene(const PaletteObject* paletteObject) const;
    bool IsObjectInCurrentScene(const std::string& guid) const;
    bool IsCharacterCreatorMode() const;
    void TransferObjectToCurrentScene(PaletteObject* paletteObject);
    void TransferObjectFromCurrentScene(PaletteObject* paletteObject);
    void SetButtonPositions();

    // The handler of the current play scene; none outside play scenes or once its host is gone.
    GameSystemHandler* CurrentGameSystem() const;
    // The creator's host while the creator's scene is bound; none otherwise.
    ICharacterCreatorHost* CharacterCreator() const;
    CharacterDatabase* Database() const { return database.get(); }
    BatchPaletteContent* Content() const { return content.Get(); }
    const std::shared_ptr<PaletteTab>& CurrentTab() const { return currentTab; }
    bool IsInitialized() const { return isInitialized; }
    float PaletteVisibility() const { return paletteVisiblity; }

    // ---- IEntity and IObject, in slot order
    void OnCreated() override;
    void OnDestroyed() override;
    void Init() override {}
    // Closed: refused. Open: a character (never a pet or four-legged animal) goes back into the strip.
    bool OnHandleInteractee(IObject* interactee) override;
    // While open, the strip eases.
    void IUpdate() override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    void OnSelected() override {}
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;
    void OnReleased() override {}
    // True when a palette character was under the tap.
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    float paletteHidePosition = -12;
    float paletteShowPosition = -8;
    float cameraHidePosition = 0;
    float cameraShowPosition = -3;
    float camOffsetY = 0;
    std::vector<CharacterPaletteData> data;
    std::shared_ptr<PaletteTab> currentTab;
    std::unique_ptr<CharacterDatabase> database;
    engine::Ref<BatchPaletteContent> content;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Image> worldTypeImage;
    // Optional: the animation selector, set up again at every scene load.
    engine::Ref<AnimationSelector> animationSelector;
    engine::Ref<engine::Button> toggleButton;
    engine::Ref<engine::SceneObject> favouritesEnabled;
    engine::Ref<engine::SceneObject> customCharacterCache;
    bool IsLoading = false;
    bool isInitialized = false;
    float paletteVisiblity = 0;
    bool isShowing = false;

private:
    engine::Routine LoadStore();
    engine::Routine SceneLoaded(engine::Ref<InteractiveSystem> sceneHost, engine::JsonNode config);
    void BindPlayScene(InteractiveSystem& host, const engine::JsonNode& config);
    // Shows the open/closed state on the toggle button's children "on" and "off".
    void ShowToggleState();
    // The world icon from the store (when both exist).
    void ShowWorldIcon();

    // The host of the bound play scene; its play-mode handler is CurrentGameSystem.
    engine::Ref<InteractiveSystem> currentHost;
    // The creator's host (an ICharacterCreatorHost) while bound to the creator's scene.
    engine::Ref<engine::Component> characterCreator;
};
