#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/scene/iobject.h"
#include "core/scene/io_simple_tap.h"
#include "objects/shelves.h"
#include "engine/core/asset.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"

namespace engine {
class Animator;
class Mesh;
class MeshFilter;
class SceneObject;
class Text;
class Transform;
} // namespace engine

class IEMovingConveyorBelt;

// A shop till's belt: what is dropped on it rides under `contents`, which moves right every frame
// while the belt runs, and drops off whichever end it passes by more than END_MARGIN, bouncing down
// beside the belt and released there. Characters and seats are stood on its bottom line instead and
// do not ride. It never takes a pointer, and a riding object cannot be grabbed (its touch collider
// is off until it leaves).
//
// Traps:
// - The belt step walks a snapshot of `list` (a buffer kept between frames): a box that drops off
//   leaves `list` during the walk.
// - The belt is empty, and its animators go back to "anim0" and "off", only when nothing else still
//   rides: not when the object leaving happens to be the last one listed.
// - `contents` moves 0.05 world units a frame, whatever the frame time.
class IOConveyorBelt : public IObject {
public:
    // How far past an end a rider's edge must be before it drops off, world units.
    static constexpr float END_MARGIN = 0.2f;
    static constexpr float STEP_PER_FRAME = 0.05f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("level", &IOConveyorBelt::level);
        f.Field("contents", &IOConveyorBelt::contents);
        f.Field("iEScannerGO", &IOConveyorBelt::iEScannerGO);
        f.Field("anim", &IOConveyorBelt::anim);
        f.Field("beltAnim", &IOConveyorBelt::beltAnim);
        f.Field("lightAnim", &IOConveyorBelt::lightAnim);
        f.Field("list", &IOConveyorBelt::list);
        f.Field("minBottom", &IOConveyorBelt::minBottom);
        f.Field("isOn", &IOConveyorBelt::isOn);
        f.Field("movingBelt", &IOConveyorBelt::movingBelt);
    }

    // Kind CONVEYOR_BELT; `contents` at local (0, 0, -0.01) with what already lies below it taken on;
    // `level` made a world height by adding the belt's top.
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    // In place of the drag-follow: the belt runs.
    void IUpdate() override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;

    // Characters and seats: stood with their bottom on `minBottom` when above it (true), else false.
    bool HandleAsTable(IObject* interactee);
    void AddIObject(IObject* obj);
    void MoveBelt(float dx);
    // The belt step after each move: riders taken elsewhere leave `list`, riders past an end drop off.
    void BeltMoved();
    void RemoveIObject(IObject* obj);
    // The end of a rider's fall: it is released where it landed.
    void OnLanded(IObject* obj);

    float level = 0;
    engine::Ref<engine::Transform> contents;
    engine::Ref<engine::Transform> iEScannerGO;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Animator> beltAnim;
    engine::Ref<engine::Animator> lightAnim;
    std::vector<engine::Ref<IObject>> list;
    float minBottom = 0;
    bool isOn = true;
    engine::Ref<IEMovingConveyorBelt> movingBelt;

private:
    // Any rider listed besides `obj` still there.
    bool OthersRide(const IObject* obj) const;
    void PlayAll(const char* state);
    std::vector<engine::Ref<IObject>> walk; // BeltMoved's snapshot, kept so a frame allocates nothing
};

// The belt's moving surface: a quad between four corner objects whose texture coordinates scroll
// with the contents. The texture is meant to repeat (the front-end wraps it).
class IEMovingConveyorBelt : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("meshFilter", &IEMovingConveyorBelt::meshFilter);
        f.Field("topLeft", &IEMovingConveyorBelt::topLeft);
        f.Field("bottomLeft", &IEMovingConveyorBelt::bottomLeft);
        f.Field("bottomRight", &IEMovingConveyorBelt::bottomRight);
        f.Field("topRight", &IEMovingConveyorBelt::topRight);
    }

    // The quad over the corners' local positions, UVs (0, 1) (0, 0) (1, 0) (1, 1). Sets no kind.
    void Init() override;
    // Every u grows by x / (topLeft.x - topRight.x): the texture follows the contents. A surface of
    // no width does not move.
    void Move(float x);

    engine::Ref<engine::MeshFilter> meshFilter;
    std::shared_ptr<engine::Mesh> mesh;
    engine::Ref<engine::Transform> topLeft;
    engine::Ref<engine::Transform> bottomLeft;
    engine::Ref<engine::Transform> bottomRight;
    engine::Ref<engine::Transform> topRight;
    std::vector<engine::Vector2> origUVs;

private:
    std::vector<engine::Vector2> uvs; // Move's buffer
};

// A barcode scanner: a shelf that takes whatever is put on it, even below its bottom, and plays its
// scanning animation.
class IEScanner : public IEShelf {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEShelf::Describe(f);
        f.Field("scanningAnim", &IEScanner::scanningAnim);
    }

    bool OnHandleInteractee(IObject* interactee) override;

    engine::Ref<engine::SceneObject> scanningAnim;
};

// Scales: a shelf whose label shows the weight of what stands on it, 20 a unit of width.
//
// NOTE: each child's weight is recorded when it is weighed and that amount is taken off when it
// leaves: measured again on the way out, a box that changed size, or one the shelf's reader put on
// without weighing it, would leave the scales below their start.
class IEWeighMachine : public IEShelf {
public:
    static constexpr float WEIGHT_PER_UNIT = 20;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEShelf::Describe(f);
        f.Field("weighingText", &IEWeighMachine::weighingText);
        f.Field("w", &IEWeighMachine::w);
    }

    // The shelf's, then the label.
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    void OnChildRemoved(IEntity* child) override;
    // The shelf's reader, then the children it restored are weighed.
    void FromJSON(engine::JsonNode node) override;

    // The label shows the weight followed by ".00".
    void SetText(int weight);
    // What the scales add for an object: its main-collider width times 20, cut toward zero.
    static int WeightOf(const IEntity& e);

    engine::Ref<engine::Text> weighingText;
    int w = 0;

private:
    void Weigh(IEntity& child);
    // Children weighed and not yet gone, with what each added.
    std::vector<std::pair<engine::Ref<IEntity>, int>> weighed;
};

// A bottle dispenser: a tap makes the next of its bottle templates, above it, after `delay`; one
// bottle at a time (a new one only once the last has been taken away), and it cannot be tapped
// while one is on its way.
class BottleGenerator : public IOSimpleTap {
public:
    static inline const std::string BottleName = "bottle";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimpleTap::Describe(f);
        f.Field("delay", &BottleGenerator::delay);
        f.Field("bottles", &BottleGenerator::bottles);
        f.Field("index", &BottleGenerator::index);
    }

    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
    // The dispenser never follows a finger.
    void IUpdate() override {}
    void MoveBelt(float /*dx*/) {}
    // Whether a bottle it made is still waiting below it.
    bool HoldsBottle() const;

    float delay = 0;
    std::vector<std::shared_ptr<engine::Template>> bottles;
    int index = 0;

private:
    engine::Routine generate();
};

// A ticket machine: each tap makes one more ticket at (x, y, z) from it after `delay`.
class TicketMachine : public IOSimpleTap {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimpleTap::Describe(f);
        f.Field("ticket", &TicketMachine::ticket);
        f.Field("delay", &TicketMachine::delay);
        f.Field("name", &TicketMachine::name);
        f.Field("x", &TicketMachine::x);
        f.Field("y", &TicketMachine::y);
        f.Field("z", &TicketMachine::z);
    }

    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    std::shared_ptr<engine::Template> ticket;
    float delay = 0;
    // NOTE: hides Component::name() here; the machine's own name is object()->name().
    std::string name = "ticket";
    float x = -1.01f;
    float y = -1.88f;
    float z = -0.1f;

private:
    engine::Routine CreateTicket();
};
