#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/framework/lerp_function.h"
#include "core/scene/ientity.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"

namespace engine {
class Animator;
}

// An entity the player can pick up, drag and drop. It claims a pointer, lifts itself to the drag
// depth, follows the finger each frame, tracks the receiver it hovers and, on release, resolves
// the drop over the entities it overlaps, with the scene's main ground as the last resort.
class IObject : public IEntity {
public:
    // At most this many overlaps are seen by one query.
    static constexpr int MAX_OVERLAPS = 50;

    // The drop candidates of one overlap query, in order, mapped to registered entities as they are
    // asked for. Holds its own copy of the collider ids, so a query made while it is walked (the
    // object moved by a receiver) does not disturb it, and a collider destroyed meanwhile is never
    // touched. Allocates nothing.
    class CastedInteractors {
    public:
        class iterator {
        public:
            IEntity* operator*() const { return current; }
            iterator& operator++();
            bool operator==(const iterator& o) const { return index == o.index; }

        private:
            friend class CastedInteractors;
            iterator(const CastedInteractors* r, int i) : range(r), index(i) { Settle(); }
            void Settle();
            const CastedInteractors* range;
            int index;
            IEntity* current = nullptr;
        };
        iterator begin() const { return iterator(this, 0); }
        iterator end() const { return iterator(this, count); }

    private:
        friend class IObject;
        const IObject* owner = nullptr;
        const InteractiveSystem* host = nullptr;
        int count = 0;
        std::array<int, MAX_OVERLAPS> ids{};
    };

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("Category", &IObject::Category);
        f.Field("isWallMount", &IObject::isWallMount);
        f.Field("isStatic", &IObject::isStatic);
    }

    // World position. Writing passes the new position through OnPositionUpdate (the hover search)
    // first; every world move of an object goes through here.
    engine::Vector3 Position() const;
    void SetPosition(engine::Vector3 p);
    // Plain local values: writing them runs no hover search.
    engine::Vector3 LocalPosition() const;
    void SetLocalPosition(engine::Vector3 p);
    engine::Quaternion LocalRotation() const;
    void SetLocalRotation(engine::Quaternion q);
    engine::Vector3 LocalScale() const;
    void SetLocalScale(engine::Vector3 s);
    bool IsStatic() const { return isStatic; }
    void SetIsStatic(bool value) { isStatic = value; }
    bool IsSelected() const { return draggingPointerId != EMPTY; }
    int DraggingPointerId() const { return draggingPointerId; }
    IEntity* HoverInteractor() const { return hoverInteractor.Get(); }
    engine::Vector2 Offset() const { return offset; }

    // Made on first use from the main collider (children "TouchCollider" on "Layer_9" and
    // "InteracteeCollider" on "Layer_8"); a child that already has its collider is used unchanged.
    engine::Collider2D* TouchCollider();
    engine::Collider2D* InteracteeCollider();
    // The overlap query: increasing depth, runs closer than 0.07 in depth re-sorted nearest first.
    CastedInteractors GetCastedInteractors();

    // ---- motion
    // An animated move to the target, world or local; a new move stops the running one. An object
    // that cannot run routines (inactive or disabled) is put there at once and no callback runs.
    void MoveTo(engine::Vector3 target, std::optional<Library::LerpFunction> profile = std::nullopt, bool local = false);
    // Puts the bottom at `bottom` (world) at depth z: a fall with a bounce when the object is more
    // than 2 units above or below, else a linear glide.
    void DropTo(float bottom, float z);
    // The fall with one bounce of 1 unit: 26 frames at 0.04 progress each.
    engine::Routine FallFromAbove(engine::Vector3 target);
    // The fall's curve: a quadratic ease-in over the first half, then a hop of 1 world unit back
    // towards the start and down again onto the end.
    static float EaseOutSingleBounce(float start, float end, float value);
    // The lift of a picked-up object: 0.2 s after the pick-up the finger offset rises 1.5 units over
    // 11 frames.
    engine::Routine Elevate();
    engine::Routine DisableAnimator(engine::Animator* animator);

    // ---- IEntity
    void OnCreated() override;
    void InitInCreateMode() override;
    void OnRegistered() override;
    void OnUnRegistered() override;
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    void FromJSON(engine::JsonNode node) override;

    // ---- virtual operations added here, in slot order
    // Depth order, farthest first: 1 when the other's z is larger, -1 when smaller.
    virtual int CompareTo(const IObject& other) const;
    // Per-frame work, called by the host; the default follows the finger while held.
    virtual void IUpdate();
    virtual engine::Vector3 OnPositionUpdate(engine::Vector3 newPosition);
    virtual int GetTouchableInstanceID();
    // The object that keeps the pointer, or null to let the next candidate try.
    virtual IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId);
    virtual void OnSelected();
    virtual IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId);
    virtual void AutoScrolled();
    virtual IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId);
    virtual engine::Routine ResetPosition(float seconds);
    virtual void OnMoved(engine::Vector2 move);
    virtual void OnReleased();
    virtual bool OnHover(IEntity* entity);
    virtual bool OnTap(engine::Vector2 worldPoint, int pointerId);
    virtual bool OnHandleInteractor(IEntity* entity);
    virtual void PlayGroundHitSound();
    virtual void PlayPickSound();
    virtual bool OnDump();
    virtual bool OnBackButton();

    std::string Category;
    bool isWallMount = false;
    // Claims pointers but is never lifted, dragged or released.
    bool isStatic = false;
    // World position when the object was created.
    engine::Vector3 StartPosition;

protected:
    // The pointer holding the object, EMPTY when none; reads as an int. Setting a pointer tells the
    // host, whose frame walk visits an object of IObject's own per-frame operation only while held.
    class HoldingPointer {
    public:
        explicit HoldingPointer(IObject& owner) : owner(owner) {}
        HoldingPointer(const HoldingPointer&) = delete;
        HoldingPointer& operator=(const HoldingPointer&) = delete;
        operator int() const { return id; } // NOLINT: compared and passed as the pointer id it is
        HoldingPointer& operator=(int pointerId);

    private:
        IObject& owner;
        int id = EMPTY;
    };

    engine::Routine MoveRoutine(engine::Vector3 target, std::optional<Library::LerpFunction> profile, bool local);

    engine::Vector2 offset;
    engine::Vector2 speed;
    engine::Vector2 prevPos;
    engine::Vector2 currPos;
    engine::Vector2 touchPoint;
    engine::Vector2 speedMultiplier{10, 10};
    HoldingPointer draggingPointerId{*this};
    std::array<engine::Collider2D*, MAX_OVERLAPS> colliders{};
    engine::ContactFilter2D contactFilter = NoTriggers();
    engine::RoutineHandle moveCoroutine;
    engine::Ref<engine::Collider2D> touchCollider;
    engine::Ref<engine::Collider2D> interacteeCollider;
    engine::Ref<IEntity> hoverInteractor;

private:
    static engine::ContactFilter2D NoTriggers()
    {
        engine::ContactFilter2D f;
        f.useTriggers = false;
        return f;
    }
    engine::Collider2D* SensingCollider(engine::Ref<engine::Collider2D>& cache, const char* childName, std::string_view layer,
                                        engine::Collider2D* shapeSource);
    // The touch collider's instance id, kept for unregistering once the collider itself is gone.
    int touchableId = 0;
    // Scratch of the run sort: depth and squared distance of each overlap.
    std::array<float, MAX_OVERLAPS> overlapDepth{};
    std::array<float, MAX_OVERLAPS> overlapDistance{};
};
