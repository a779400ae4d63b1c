#pragma once

#include <vector>

#include "core/scene/iobject.h"

// A piece of furniture whose template holds several entities (a table top, shelf boards, seats) and
// saves their state by position in its own item: "children" is an array by index, the i-th wrapped
// entity's node or null, read back into the i-th entity. In play mode the wrapper itself is inert
// (static, untouchable) and only its entities react; in create mode it is dragged as a whole.
//
// NOTE: the wrapped entities are fixed parts of the template, not loose objects: nothing but the
// wrapper gives them a host. It does so whenever it gets one itself, so a wrapper made from its
// template without a saved node (the shipped arrangement, the create-mode strip) still has working
// parts.
// NOTE: the index is the only link between a saved node and its entity: a template whose parts are
// reordered reads old files into the wrong parts.
class IOWrapper : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("entities", &IOWrapper::entities);
        f.Field("isPlayMode", &IOWrapper::isPlayMode);
    }

    using IEntity::SetISystem;
    // The base hand-over, then every wrapped entity gets the same host.
    void SetISystem(InteractiveSystem* iSys) override;
    // Sets no kind and no release filter (the template gives its kind): fills `entities` with the
    // entities of the active direct children that are enabled, in child order.
    void Init() override;
    void InitInCreateMode() override;
    // Static, and its touch collider out of the host's touch registry.
    void InitInPlayMode() override;
    // In play mode the touch collider stays out of the registry that registration puts it in.
    void OnRegistered() override;
    // The base item (none: not saved) with "children", one entry per wrapped entity; an entity with
    // nothing to save is a null entry.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Entry i goes to entity i, which first gets the wrapper's host; a null entry gives the host
    // only. Entries past the last entity are ignored; entities past the last entry stay as they are.
    void FromJSON(engine::JsonNode node) override;
    // In play mode all three pass the pointer on.
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;

    std::vector<engine::Ref<IEntity>> entities;
    bool isPlayMode = false;
};
