#pragma once
// The character creator's scene: its host, which switches between the scene view and the creator
// view on one camera, the touch dispatcher that lets only the palette take touches in the creator
// view, the drop area that takes a character into the chamber, and the wardrobe switch that opens the
// creator view and answers the back key while it is open.

#include <functional>

#include "characters/palette/creator_host_link.h"
#include "core/scene/iinput_system.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class CharacterBehaviour;
class CharacterPalette;
class TransitionManager;
namespace Core::Entities {
class IECharacterSpawner;
}
namespace Character::Creator {
class CharacterCreator;
}

// The host of the creator's scene. Scene view: a play scene whose palette shows the custom tab and
// whose stand point holds the character dressed last. Creator view: the camera on its second track,
// the creator's chamber holds the character being dressed, and only the palette takes touches.
//
// NOTE: a change of view runs inside the fade for some 40 frames. The save button, the back key and
// the switch each start one; while one runs the others are ignored, or the second change to the
// scene view would find the chamber empty and send the stand's character away.
//
// NOTE: entered without the navigator (no scene-loaded routine) no palette is bound. Every operation
// that needs it then logs once and does nothing.
class CharacterCreatorInteractiveSystem : public InteractiveSystem, public ICharacterCreatorHost {
public:
    // NOTE: the unit that registers it includes the headers of the palette, the creator and the
    // stand point: reading a reference needs the whole type.
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        InteractiveSystem::Describe(f);
        f.Field("IsCreatorMode", &CharacterCreatorInteractiveSystem::isCreatorMode);
        f.Field("palette", &CharacterCreatorInteractiveSystem::palette);
        f.Field("characterCreator", &CharacterCreatorInteractiveSystem::characterCreator);
        f.Field("characterSpawner", &CharacterCreatorInteractiveSystem::characterSpawner);
    }

    // ---- host operations, in slot order
    // The host's set-up, then the creator's touch dispatcher.
    void OnCreated() override;
    // Always the play-mode handler, told first; the creator set up; then the hand-over, release and
    // arrangement. "createMode", "playMode" and "export" are not read, the camera is not placed.
    engine::Routine OnSceneLoaded(engine::JsonNode config) override;
    // Only the handler's palette objects are forgotten: no arrangement file, no scene tab. The
    // characters left in the scene go with it.
    void OnSceneUnload() override;
    // Scale 1, then as the host registers it.
    void RegisterTouchCollider(engine::Collider2D* collider, IObject* object) override;

    // ---- ICharacterCreatorHost
    bool IsCreatorMode() const override { return isCreatorMode; }
    void SetCharacterPalette(CharacterPalette* value) override;
    // The creator's SetCharacter, eased.
    bool SetCharacter(CharacterBehaviour* character, bool saveFirst) override;

    void SetCreatorMode(bool value) { isCreatorMode = value; }
    // Camera to the second track with x locked at 0; the scene's palette characters but the stand's
    // go back into the strip.
    void SwitchToCreator();
    // Camera to the first track; the chamber's character onto the stand.
    void SwitchToScene();

    // The bound palette; none (and one log line for the whole scene, naming `operation`) without.
    CharacterPalette* BoundPalette(const char* operation) const;
    // A change of view: false (nothing to do) when one runs already.
    bool BeginViewChange();
    void EndViewChange() { changingView = false; }
    bool IsChangingView() const { return changingView; }

    bool isCreatorMode = false;
    engine::Ref<CharacterPalette> palette;
    engine::Ref<Character::Creator::CharacterCreator> characterCreator;
    engine::Ref<Core::Entities::IECharacterSpawner> characterSpawner;

private:
    bool changingView = false;
    mutable bool warnedNoPalette = false;
};

namespace Character::Creator {

// The creator's touch dispatcher: unchanged in the scene view; in the creator view only the
// character palette is a candidate, not even the camera scroller.
class CharacterCreatorInputSystem : public IInputSystem {
public:
    explicit CharacterCreatorInputSystem(InteractiveSystem& host);
    void OverlappingListeners(engine::Vector2 worldPoint, const std::function<bool(IObject*)>& visit) override;

    // The host as a creator host; none when it is of another kind.
    engine::Ref<CharacterCreatorInteractiveSystem> creatorInteractiveSystem;
};

} // namespace Character::Creator

namespace Common::Scripts::CharacterCreator {

// Where a character released in the creator view goes into the chamber (kind CHARACTER_SPAWNER:
// characters carry it in their release filter). Refuses everything in the scene view.
class CharacterDropArea : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
    }

    void Init() override;
    // A character in the creator view: the chamber (saving the one before), else the palette's answer.
    bool OnHandleInteractee(IObject* interactee) override;

    engine::Ref<CharacterCreatorInteractiveSystem> creatorInteractiveSystem;
};

} // namespace Common::Scripts::CharacterCreator

// The wardrobe in the scene view: a tap opens the creator view with the stand's character in the
// chamber (or a random custom character from the strip); the back key in the creator view saves and
// returns. Never dragged.
class CreatorSwitch : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("transitionManager", &CreatorSwitch::transitionManager);
        f.Field("characterCreator", &CreatorSwitch::characterCreator);
        f.Field("characterSpawner", &CreatorSwitch::characterSpawner);
    }

    void Init() override;
    void IUpdate() override {}
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    // Opens the creator view; consumed even when ignored (a change of view runs, the view is open).
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
    // In the creator view: save and close, consumed. In the scene view the navigator has it.
    bool OnBackButton() override;

    engine::Ref<CharacterCreatorInteractiveSystem> creatorIsystem;
    engine::Ref<TransitionManager> transitionManager;
    engine::Ref<Character::Creator::CharacterCreator> characterCreator;
    engine::Ref<Core::Entities::IECharacterSpawner> characterSpawner;

private:
    engine::Routine Open();
    engine::Routine Close();
};
