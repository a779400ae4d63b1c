#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/framework/lerp_function.h"
#include "core/scene/io_simple.h"
#include "core/scene/iobject.h"
#include "core/scene/mode_handler_links.h"
#include "core/scene/object_category.h"
#include "engine/core/asset.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"

namespace engine {
class BoxCollider2D;
class SceneObject;
class Transform;
} // namespace engine

namespace Core::Entities {

// The create-mode object strip: a row of templates that slides up from the bottom of the view,
// scrolls sideways under the finger, hands an item pulled upwards to that finger and takes objects
// dropped back over it. Lives under the host's camera; bound to each create-mode host in turn.
//
// Traps:
// - Items stay unregistered (SwitchISystem registers each once, for its Init, and drops it again),
//   so every touch on the strip reaches the strip, which hands the pointer on itself.
// - In create mode a pulled item is still in `list` (the strip keeps the player's place in the
//   row); everything that walks `list` to move or destroy items skips the ones no longer below
//   `contents` and forgets them, or the next layout would pull the player's object back in.
// - Positions of the content are local to `contents`' parent; the drag offset is in world units.
class IEPalette : public IObject, public IObjectPaletteLink {
public:
    // Rise of the finger, in world units, above where the strip drag began that hands the item
    // under it the pointer. Only upward movement counts.
    static constexpr float DRAG_THRESHOLD = 0.5f;
    // Units per second of the three slides (strip, camera lift, content height).
    static constexpr float SLIDE_SPEED = 15;
    // A release multiplies the last drag step by this much for the fling.
    static constexpr float FLING = 5;
    // Create-mode items are scaled into this band of heights.
    static constexpr float MAX_ITEM_HEIGHT = 5;
    static constexpr float MIN_ITEM_HEIGHT = 2;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("prefabs", &IEPalette::prefabs);
        f.Field("contents", &IEPalette::contents);
        f.Field("allObj", &IEPalette::allObj);
        f.Field("isShowing", &IEPalette::isShowing);
        f.Field("offsetBetweenObjects", &IEPalette::offsetBetweenObjects);
        f.Field("verticalAlignment", &IEPalette::verticalAlignment);
        f.Field("contentHideOffset", &IEPalette::contentHideOffset);
        f.Field("showPosition", &IEPalette::showPosition);
        f.Field("hidePosition", &IEPalette::hidePosition);
        f.Field("showCameraOffset", &IEPalette::showCameraOffset);
        f.Field("IsCreateMode", &IEPalette::IsCreateMode);
    }

    IEPalette();

    // The first strip made (a later one takes over once it has gone); null when there is none.
    static IEPalette* Instance();

    // ---- engine
    void OnCreated() override;

    // ---- IEntity / IObject, in slot order
    void Init() override;
    // The base quieting without the items: they must stay live to be pulled out.
    void InitInCreateMode() override;
    // Nothing: the strip and its row belong to no room, so no slot or arrangement keeps them.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override { return node; }
    bool OnHandleInteractee(IObject* interactee) override;
    void IUpdate() override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;

    // ---- IObjectPaletteLink
    void SwitchISystem(InteractiveSystem* host) override;
    engine::Vector3 CamOffset() const override { return camOffset; }

    // Slides (or jumps) to the other state; also the toggle button's click.
    void TogglePalette(bool slide);
    // Replaces the content with the templates of category `index`; the category buttons' click.
    void PalBtn(int index);
    // Under `contents`, scaled into the height band in create mode, at `index` of `list` (clamped;
    // -1 is the front).
    void AddIObject(IObject* item, int index);
    void RemoveIObject(IObject* item);
    // Lays the items out along the content; none means `direct`.
    void UpdatePositions(std::optional<Library::LerpFunction> profile = std::nullopt);
    // The first item of `list` whose touch collider holds the point, or null.
    IObject* GetDragObject(engine::Vector2 worldPoint);

    bool IsShowing() const { return isShowing; }
    bool IsInitialized() const { return isInitialized; }
    bool IsDragging() const { return dragPointerId != EMPTY; }
    engine::Transform* Contents() const;
    engine::SceneObject* ToggleButton() const { return toggleButton.Get(); }
    float LeftLimit() const { return leftLimit; }
    float RightLimit() const { return rightLimit; }
    float LeftLimitSoft() const { return leftLimitSoft; }
    float RightLimitSoft() const { return rightLimitSoft; }
    engine::Vector3 TargetPosition() const { return targetPosition; }

    // Items in layout order, left to right.
    std::vector<engine::Ref<IObject>> list;
    std::vector<std::shared_ptr<engine::Template>> prefabs;
    engine::Ref<engine::SceneObject> contents;
    std::vector<Object_Category> allObj;
    int dragPointerId = EMPTY;
    engine::Vector3 dragOffset; // kept for its place; the finger's offset is the inherited `offset`
    engine::Vector3 dragStart;
    engine::Ref<IObject> dragObject;
    bool isShowing = false;
    float offsetBetweenObjects = 3;
    // Play mode: the world height of the items' bottoms.
    float verticalAlignment = 0;
    float contentHideOffset = -7.5f;
    float contentShowOffset = 0;
    engine::Vector3 showPosition{0, 0, 0};
    engine::Vector3 hidePosition{0, -10, 0};
    // Play mode: the camera lift while shown.
    float showCameraOffset = 0;
    Library::LerpFunction direct;
    Library::LerpFunction bounceBack;
    bool isInitialized = false;
    engine::Ref<engine::SceneObject> toggleButton;
    engine::Vector3 targetPosition;
    engine::Vector3 newContentPosition;
    float leftLimit = 0;
    float rightLimit = 0;
    float leftLimitSoft = 0;
    float rightLimitSoft = 0;
    float lastTouchX = 0;
    float currentTouchX = 0;
    engine::Vector3 camOffset;
    bool IsCreateMode = false;
    engine::Ref<engine::BoxCollider2D> dragCollider;

private:
    // Items still below `contents`; the rest (destroyed, or pulled out into the scene) leave `list`.
    void ForgetItemsOutside();
    bool IsInContents(const IObject* item) const;
    // A copy of the template, named as it, under the strip at `local`, initialised for the mode.
    IObject* MakeItem(const engine::Template& t, engine::Vector3 local, bool createMode, bool initialise);
    // The item takes the pointer; in play mode it leaves the row first.
    IObject* Pull(IObject* item, engine::Vector2 worldPoint, int pointerId);
    float HalfCameraWidth() const;

    engine::Routine SlideStrip(engine::Vector3 target);
    engine::Routine SlideCameraLift(float target);
    engine::Routine SlideContentHeight(float target);
    engine::RoutineHandle stripSlide;
    engine::RoutineHandle liftSlide;
    engine::RoutineHandle heightSlide;

    static engine::Ref<IEPalette> instance;
};

// A static picture inside the strip: taps are taken, nothing is dragged.
class IOPaletteIcon : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
    }

    void Init() override;
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
};

} // namespace Core::Entities
