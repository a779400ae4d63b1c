#pragma once

#include <memory>
#include <string>

#include "characters/character/look_data.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"

namespace engine {
class Canvas;
class Image;
class SceneObject;
class Template;
} // namespace engine
class CharacterAssetManager;
class CharacterBehaviour;
class CharacterCreatorInteractiveSystem;
class CharacterDatabase;
class TransitionManager;

namespace Character::Creator {

// The character creator: the chamber that holds the character being dressed, the category tabs and
// item buttons of the wearable catalogue, saving, and resetting a slot. Lives in the creator's scene
// beside its host (CharacterCreatorInteractiveSystem), which calls Init when the scene has loaded.
//
// NOTE: the chamber move is a routine that sets the character's local position every frame. It
// belongs to the chamber, not to the character: whatever takes the character out of the chamber
// (the save button, the back key, a reset) must end it, or it drags the character to the chamber
// pose wherever it stands now. The move also ends by itself once the chamber holds another character
// or none.
//
// NOTE: the statics are the character's own storage under the creator's names, so the outfits below
// the creator read the same picture. The first creator of the run sets the sprite; later ones keep it.
class CharacterCreator : public engine::Component {
public:
    static inline std::shared_ptr<engine::Sprite>& transparentSprite = TransparentParts::sprite;
    // Never supplied: a mesh set to "none" shows none.
    static inline std::shared_ptr<engine::Asset>& transparentSpriteMesh = TransparentParts::spriteMesh;

    // The category tabs: a tab's object name picks its button list and apply operation.
    static constexpr const char* CATEGORIES[] = {"Shirt",    "Pant", "Shoes", "Eyewear", "HeadWear", "Hair", "Beard",
                                                 "Mouth",    "Nose", "Eyes",  "Eyebrows", "Cape",    "Drape"};
    // Where the catalogue template lives when the scene names none of its own.
    static constexpr const char* CATALOGUE_GUID = "characters-catalogue";
    // The chamber move's step per frame, before and from this point of the way.
    static constexpr float FAST_STEP = 0.05f;
    static constexpr float SLOW_STEP = 0.01f;
    static constexpr float SLOW_FROM = 0.8f;
    // How high above the stand point the character rises on its way, in local units.
    static constexpr float RISE = 150;
    // The part of the way to the target scale the scale moves each frame.
    static constexpr float SCALE_EASE = 0.2f;
    // The world depth of the character the chamber gives back to the palette.
    static constexpr float RETURN_Z = -45;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("characterAssetManager", &CharacterCreator::characterAssetManager);
        f.Field("catalogueGuid", &CharacterCreator::catalogueGuid);
        f.Field("categoryContent", &CharacterCreator::categoryContent);
        f.Field("itemContent", &CharacterCreator::itemContent);
        f.Field("canvas", &CharacterCreator::canvas);
        f.Field("_transparentSprite", &CharacterCreator::_transparentSprite);
        f.Field("cache", &CharacterCreator::cache);
        f.Field("transitionManager", &CharacterCreator::transitionManager);
        f.Field("characterStandPoint", &CharacterCreator::characterStandPoint);
        f.Field("characterScale", &CharacterCreator::characterScale);
        f.Field("selectedCharacter", &CharacterCreator::selectedCharacter);
    }

    CharacterCreator();

    // The host's scene-loaded routine: keeps the host, sizes the canvas to the camera (x 100),
    // forgets any chamber move.
    void Init(CharacterCreatorInteractiveSystem* host);
    // A category tab was pressed: the previous tab fades, this one is chosen, and its buttons
    // replace those in the item panel. A name outside the table shows an empty panel.
    void OnCategorySelected(engine::SceneObject* category);
    // Puts a character into the chamber. False while a chamber move runs and for a character that
    // wears no outfit; with `saveFirst` the chamber's character is saved before either test.
    bool SetCharacter(CharacterBehaviour* newCharacter, bool eased, bool saveFirst);
    // The chamber's character's file and the three palette files, at once.
    void SaveData();
    // The save button: save, then back to the scene view inside the fade. Ignored outside the
    // creator view and while a change of view runs.
    void GreenButtonClicked();
    // The reset button: the slot's file goes, a fresh undressed character of the slot takes the
    // chamber (saved).
    void Exit();
    // Every child of `parent` goes under the cache object.
    void RemoveChildren(engine::SceneObject* parent);
    // Ends the chamber move, if one runs.
    void StopChamberMove();
    bool IsMoving() const { return static_cast<bool>(settingNewCharacter); }

    // ---- engine hooks
    void OnFirstFrame() override;
    void OnLateFrame() override;

    engine::Ref<CharacterAssetManager> characterAssetManager;
    // The catalogue's template guid, made under the creator at its first frame when the scene
    // gives no catalogue of its own: the catalogue and its button templates live in the asset
    // bundle, which a scene file cannot reference.
    std::string catalogueGuid = CATALOGUE_GUID;
    engine::Ref<engine::SceneObject> categoryContent;
    engine::Ref<engine::SceneObject> itemContent;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<CharacterBehaviour> character;
    std::shared_ptr<engine::Sprite> _transparentSprite;
    engine::Ref<engine::SceneObject> cache;
    engine::Ref<CharacterCreatorInteractiveSystem> iSystem;
    engine::Ref<TransitionManager> transitionManager;
    engine::Vector3 characterStandPoint;
    engine::Vector3 characterScale{1, 1, 1};
    engine::Ref<engine::SceneObject> selectedCharacter;
    engine::Ref<engine::Image> lastSelectedIcon;
    engine::Ref<engine::Image> lastSelectedCategory;
    engine::RoutineHandle settingNewCharacter;

private:
    engine::Routine ChamberMove(engine::Ref<CharacterBehaviour> moving, engine::Vector3 target, engine::Vector3 targetScale);
    engine::Routine Leave();
    // The palette's store; none (logged once by the host) while no palette is bound.
    CharacterDatabase* Store(const char* operation) const;
    void LoadCatalogue();
    engine::SceneObject* FindCategory(const std::string& name) const;

    // Holds the catalogue's template while its copy lives: the loader releases unreferenced assets.
    std::shared_ptr<engine::Template> catalogueTemplate;
};

} // namespace Character::Creator
