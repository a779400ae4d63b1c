/*
 * Ties an entity to its host, its collider and its parent. The box collider is the common base:
 * its instance id is the entity's key and its bounds and offset feed the placement methods.
 * Registration follows both enabling and a change of host, so an entity enabled before it has a
 * host is registered once SetISystem supplies one. SetParent moves the transform first and then
 * tells the old and the new parent.
 */
#include "core/scene/ientity.h"

#include "core/scene/interactive_system.h"
#include "core/scene/io_wrapper.h"
#include "core/scene/layer.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

using engine::Bounds;
using engine::BoxCollider2D;
using engine::JsonNode;
using engine::LayerMask;
using engine::Log;
using engine::Ref;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

BoxCollider2D* IEntity::MainCollider() const
{
    // Looked up on first use and again whenever the reference is empty, so a collider added later
    // is still found.
    if (!mainCollider)
        mainCollider = GetComponent<BoxCollider2D>();
    return mainCollider.Get();
}

int IEntity::GetInstanceID() const
{
    BoxCollider2D* c = MainCollider();
    return c ? c->GetInstanceID() : 0;
}

void IEntity::OnCreated()
{
    object()->SetLayer(LayerMask::NameToLayer(Layer::INTERACTABLE_8));
    // Entities are known by their box collider; one made at run time gets it here.
    if (!GetComponent<BoxCollider2D>())
        object()->AddComponent<BoxCollider2D>();
}

void IEntity::OnEnabled()
{
    if (iSystem)
        iSystem->RegisterIEntity(this);
}

void IEntity::OnDisabled()
{
    if (iSystem)
        iSystem->UnRegisterIEntity(this);
}

void IEntity::SetISystem() { SetISystem(GetComponentInParent<InteractiveSystem>()); }

void IEntity::SetISystem(InteractiveSystem* iSys)
{
    // Setting the same host again must not unregister and re-register the entity. With a different
    // one the old host lets go first, and iSystem already names the new host while RegisterIEntity
    // runs. A null host just leaves the entity unregistered.
    if (iSystem.Get() == iSys)
        return;
    if (InteractiveSystem* old = iSystem.Get())
        old->UnRegisterIEntity(this);
    iSystem = iSys;
    if (iSys)
        iSys->RegisterIEntity(this);
}

// ---------------------------------------------------------------- placement

namespace {
Bounds BoundsOf(const IEntity& e)
{
    BoxCollider2D* c = e.MainCollider();
    // Without a collider the entity counts as a box of no size at its position, so all its edges
    // coincide there and its width and height are 0.
    return c ? c->bounds() : Bounds(e.transform().position(), Vector3::Zero());
}
Vector2 OffsetOf(const IEntity& e)
{
    BoxCollider2D* c = e.MainCollider();
    return c ? c->offset() : Vector2::Zero();
}
} // namespace

float IEntity::Left() const { return BoundsOf(*this).min().x; }
float IEntity::Right() const { return BoundsOf(*this).max().x; }
float IEntity::Bottom() const { return BoundsOf(*this).min().y; }
float IEntity::Top() const { return BoundsOf(*this).max().y; }
float IEntity::Width() const { return BoundsOf(*this).size().x; }
float IEntity::Height() const { return BoundsOf(*this).size().y; }

Vector3 IEntity::PositionAfterSettingLeft(float leftInWorld) const
{
    Vector3 p = transform().position();
    // The collider's centre lies at position plus offset, so the offset is taken off again. At
    // scale 1, a left edge wanted at 2 with width 4 and offset 0.5 gives x = 2 + 2 - 0.5 = 3.5;
    // the box then runs from 2 to 6.
    return {leftInWorld + Width() / 2 - OffsetOf(*this).x, p.y, p.z};
}

Vector3 IEntity::PositionAfterSettingRight(float rightInWorld) const
{
    Vector3 p = transform().position();
    return {rightInWorld - Width() / 2 - OffsetOf(*this).x, p.y, p.z};
}

Vector3 IEntity::PositionAfterSettingTop(float topInWorld) const
{
    Vector3 p = transform().position();
    return {p.x, topInWorld - Height() / 2 - OffsetOf(*this).y, p.z};
}

Vector3 IEntity::PositionAfterSettingBottom(float bottomInWorld)
{
    Vector3 p = transform().position();
    return {p.x, bottomInWorld + Height() / 2 - OffsetOf(*this).y, p.z};
}

bool IEntity::IsOverlapAABB(const IEntity& other) const
{
    Bounds a = BoundsOf(*this), b = BoundsOf(other);
    // An entity without a collider still overlaps when its position lies strictly inside the other
    // box.
    return b.min().x < a.max().x && b.max().x > a.min().x && b.max().y > a.min().y && b.min().y < a.max().y;
}

bool IEntity::IsOverlapPoint(Vector2 worldPoint) const
{
    BoxCollider2D* c = MainCollider();
    return c && c->OverlapPoint(worldPoint);
}

// ---------------------------------------------------------------- hooks

bool IEntity::OnHandleInteractee(IObject*) { return false; }

bool IEntity::OnObstructInteractee(IObject*) { return false; }

void IEntity::SetParent(IEntity* newParent, Transform* parentTransform)
{
    if (newParent) {
        transform().SetParent(parentTransform ? parentTransform : &newParent->transform(), true);
    } else {
        // The host is searched for among the ancestors, so this has to happen before the transform
        // leaves them.
        if (!iSystem)
            SetISystem();
        // Without any host above it the object goes to the scene root: it is in no receiver either way.
        transform().SetParent(iSystem ? &iSystem->transform() : nullptr, true);
    }
    // References rather than plain pointers: a hook may destroy the other parent, and each is
    // tested just before its call. During OnChildRemoved, Parent() still answers the old parent;
    // during OnChildAttached, the new one.
    Ref<IEntity> previous = parent;
    Ref<IEntity> next = newParent;
    if (previous)
        previous->OnChildRemoved(this);
    parent = next;
    if (next)
        next->OnChildAttached(this);
}

JsonNode IEntity::ToJSON(JsonNode node) { return node; }

std::string IEntity::GetPrefabGuidForStaticObject()
{
    // A wrapper's guid takes precedence over the entity's own.
    if (auto* wrapper = GetComponentInParent<IOWrapper>())
        return wrapper->PrefabGuid();
    return prefabGuid;
}

bool IEntity::IsReadyToUnload()
{
    Log::Info("Unloading IEntity " + prefabGuid + "\n" + prefabGuid);
    return true;
}
