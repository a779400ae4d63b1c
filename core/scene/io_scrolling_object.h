#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/scene/iobject.h"
#include "engine/core/routine.h"

// What the camera scroller asks of the character palette, which it reaches through the scene
// loader (`SceneBuilder::Instance()->characterPalette`): a tap on the background closes it. The
// palette's component implements it; until then the lookup finds nothing and the tap closes nothing.
class ICharacterPaletteToggle {
public:
    virtual ~ICharacterPaletteToggle() = default;
    virtual bool IsShowing() const = 0;
    virtual void TogglePalette() = 0;
};

// The camera scroller: takes every touch no scene object claims, and proposes the camera position.
// A drag on the background pans the camera between its limits (vertically between tracks past a
// threshold), a quick drag leaves it gliding, a held object at a screen edge scrolls it, objects
// tagged "Parallax" move in proportion to their depth, and the camera x is remembered per scene.
class IOScrollingObject : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("autoScrollThreshold", &IOScrollingObject::autoScrollThreshold);
        f.Field("lockX", &IOScrollingObject::lockX);
        f.Field("lockY", &IOScrollingObject::lockY);
        f.Field("multiLevelScrolThreshold", &IOScrollingObject::multiLevelScrolThreshold);
        f.Field("autoMultiLevelScrollingTime", &IOScrollingObject::autoMultiLevelScrollingTime);
        f.Field("D", &IOScrollingObject::D);
        f.Field("friction", &IOScrollingObject::friction);
    }

    // Camera x per scene key (scene name followed by the scene id) for the rest of the run; shared by
    // every scroller and never stored on disk.
    static std::map<std::string, float> _camPositions;

    void Init() override;
    // Never in the host's object or touch registries: the dispatcher adds it to every touch itself.
    void OnRegistered() override {}
    void OnUnRegistered() override {}
    void IUpdate() override;
    // All three answer the scroller, whatever the pointer: a second finger is claimed and ignored.
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;
    // Closes an open character palette; always consumes the tap.
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
    bool OnObstructInteractee(IObject* interactee) override;

    // Edge scrolling for a held object: the viewport offset of its finger from the screen centre
    // (half-width 0.5). True while it scrolls (the finger is near an edge).
    virtual bool AutoScroll(engine::Vector2 viewportOffset, int pointerId);

    int MultiTrackIndex() const { return multiLevelIndex; }
    void SetMultiTrackIndex(int index) { SetMultilevelIndex(index, false); }
    // Clamped to the tracks; the target y goes to that track, and with snap the camera y too.
    void SetMultilevelIndex(int index, bool snap);
    // The track nearest the host's camera y (the first of equally near ones).
    int GetNearestLevelIndex() const;
    // The camera x for this scene and configuration: remembered from an earlier visit, else the
    // left limit.
    virtual void InitializeCameraPosition(engine::JsonNode config);
    void SaveCameraPosition(engine::JsonNode config);
    bool IsDragging() const { return pointerId != EMPTY; }
    float DragVelocity() const { return dragVelocity; }
    engine::Vector3 TargetPosition() const { return targetPosition; }
    // Where the camera heads next; the next frame clamps it to the soft limits as any target.
    void SetTargetPosition(engine::Vector3 p) { targetPosition = p; }

    float autoScrollThreshold = 0.4f;
    bool lockX = false;
    bool lockY = true;
    // The drag has gone vertical (track change allowed); reset at each pointer down.
    bool multiLevelScroll = false;
    float multiLevelScrolThreshold = 1; // world units of vertical finger travel
    // Seconds a held object stays at the top or bottom edge before the track changes.
    float autoMultiLevelScrollingTime = 1;
    float autoMultiLevelScrollingTimeCount = 0;
    float leftLimit = 0, rightLimit = 0, leftLimitSoft = 0, rightLimitSoft = 0;
    float topLimit = 0, bottomLimit = 0, topLimitSoft = 0, bottomLimitSoft = 0;
    // Parallax depth scale: an object this far behind the scene's plane moves with the camera.
    float D = 100;
    // Fraction of the glide speed lost per frame.
    float friction = 0.05f;
    // The camera position the scroller proposes; the host reads x and y.
    engine::Vector3 camPosition;

protected:
    // The track index one step up or down from the current one, clamped.
    int StepTrack(int direction) const;
    void EdgeScroll();
    void PlaceParallax();

    int pointerId = EMPTY;
    int autoScrollPointerId = EMPTY;
    int multiLevelIndex = 0;
    std::vector<float> multiLevels; // ascending
    engine::Vector3 dragStartTouch, lastTouch, currentTouch;
    engine::Vector3 draggedDistance;
    engine::Vector3 targetPosition;
    float lastTouchTime = 0; // seconds
    float dragVelocity = 0;  // world units per second
    int startFrameCount = 0;
    engine::Vector2 startViewport;
    std::vector<engine::Vector3> originalPositions;
    std::vector<engine::Ref<engine::Transform>> parallaxTransforms;
    // Nothing starts a pan routine; kept with the scroller's state.
    engine::RoutineHandle panCameraCoroutine;
    // The last few horizontal drag speeds, oldest first.
    std::deque<float> dragVelocities;
};

// A scroller that keeps the camera where the host put it and takes no touch.
class IONoScrollingObject : public IOScrollingObject {
public:
    void Init() override;
    // The camera stays where the scene put it: no remembered x, no limits (it has none).
    void InitializeCameraPosition(engine::JsonNode) override {}
    void IUpdate() override {}
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
};
