#pragma once

#include <string>
#include <vector>

#include "core/scene/iobject.h"

namespace Core::Entities {

// A carried container: objects released inside it (no larger than it, within its left and right
// edges) are parented under `slot`, settle with their bottom on the slot at the slot's depth and
// travel with the container. It saves what it keeps inside its own item and re-creates it on load.
// Pressing on a kept object lets that object take the pointer; pressing elsewhere lifts the
// container with its pick-up sound.
//
// Abstract: it sets no kind and no release filter; a subclass sets both in its Init.
//
// NOTE: `Child` holds references only; the hierarchy owns the kept objects. An entry whose object
// was destroyed is forgotten by the destroy notice (OnChildRemoved), and every walk skips a dead
// one besides, since a notice never reaches a container that is itself going.
// NOTE: each accepted drop pushes every earlier object under the slot 0.0001 farther back per place
// it lies from the end, also while an earlier object's move is still running; that move sets its
// depth each step, so it ends at the slot's depth and keeps none of the push.
class IOContainer : public IObject {
public:
    static inline const std::string DefaultPickSound = "book impact";
    static inline const std::string DefaultDropSound = "light object drop impact";
    // World depth added per place an older kept object lies behind the newest one.
    static constexpr float DEPTH_SPREAD = 0.0001f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("MatchWidth", &IOContainer::MatchWidth);
        f.Field("MatchHeight", &IOContainer::MatchHeight);
        f.Field("MatchArea", &IOContainer::MatchArea);
        f.Field("pickSound", &IOContainer::pickSound);
        f.Field("dropSound", &IOContainer::dropSound);
        f.Field("slot", &IOContainer::slot);
        f.Field("Child", &IOContainer::Child);
    }

    // A static container does nothing; otherwise both sound ids are resolved against their defaults
    // (which loads the clips for the scene).
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    void OnChildRemoved(IEntity* child) override;
    // The base item (or a new node when the base saves nothing), "name", and "children": the items
    // of the kept objects that still lie directly under the slot. "children" is always written.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Each saved child is re-created through the host and kept under the slot at once.
    void FromJSON(engine::JsonNode node) override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    void PlayGroundHitSound() override;

    bool MatchWidth = true;
    bool MatchHeight = true;
    bool MatchArea = true;
    std::string pickSound;
    std::string dropSound;
    // World y of the slot: the floor of the container; its world z: the depth of what it keeps.
    engine::Ref<engine::Transform> slot;
    // The kept objects, in the order they came in.
    std::vector<engine::Ref<IObject>> Child;

protected:
    IOContainer() = default;
};

// A basket: kind BASKET; released onto grounds, walls, surfaces, hands, boundaries and plain objects.
class IOBasket : public IOContainer {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOContainer::Describe(f);
    }

    void Init() override;
};

// An open crate or tray: a basket that is not released onto walls or surfaces.
class IOShelf : public IOBasket {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOBasket::Describe(f);
    }

    void Init() override;
};

} // namespace Core::Entities
