/*
 * Computes world placement from parent-relative values and maintains the tree of objects, their
 * active state and message delivery. World poses are not stored: getters climb the parent links,
 * while setters write local values and then stamp the subtree and notify its listeners. A parent
 * owns its children and a scene its roots, with plain pointers leading back up, so re-parenting
 * has to change the owning list and the back pointer together. Activation changes of live objects
 * go through the world, which refreshes the cached flags and runs hooks; detached trees only get
 * their flags recomputed.
 */
#include <algorithm>
#include <cassert>

#include "engine/core/access.h"
#include "engine/core/scene_object.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"

namespace engine {

// ---------------------------------------------------------------- Transform

namespace {
// Shared by all transforms. It starts equal to a fresh transform's stamp and is incremented before
// use, so the first change hands out 2 and no moved transform keeps the initial 1.
unsigned changeCounter = 1;

// Recursive on purpose: every move of a dragged object comes through here, so it must not allocate.
void MarkTreeChanged(SceneObject& o)
{
    o.transform().BumpStamp(++changeCounter);
    // World getters compute from local values, so a listener already reads the new pose here,
    // though objects further down are not stamped yet. The loop runs over the object's own list:
    // OnTransformChanged must not add or remove listeners on it.
    for (auto* l : o.transformListeners())
        l->OnTransformChanged();
    for (auto& c : o.children())
        MarkTreeChanged(*c);
}
} // namespace

void Transform::MarkChanged()
{
    // Every descendant's world transform changed too; listeners (colliders) hear it at once so that
    // the next query sees the move.
    MarkTreeChanged(*object());
}

void Transform::SetLocalPosition(Vector3 p)
{
    localPos = p;
    MarkChanged();
}

void Transform::SetLocalRotation(Quaternion q)
{
    localRot = q;
    MarkChanged();
}

void Transform::SetLocalScale(Vector3 s)
{
    localScl = s;
    MarkChanged();
}

Vector3 Transform::position() const
{
    Vector3 p = localPos;
    for (SceneObject* o = object()->parent(); o; o = o->parent()) {
        const Transform& t = o->transform();
        // Scale, then rotate, then translate, once per ancestor. With local x = 1 under an
        // unrotated parent at x = 10 with scale 2, this gives 2 * 1 + 10 = 12. The object's own
        // rotation and scale play no part.
        p = t.localRot * Vector3::Scale(t.localScl, p) + t.localPos;
    }
    return p;
}

Quaternion Transform::rotation() const
{
    Quaternion q = localRot;
    // Ancestors multiply from the left; quaternion products do not commute, so swapping the sides
    // would give another rotation.
    for (SceneObject* o = object()->parent(); o; o = o->parent())
        q = o->transform().localRot * q;
    return q;
}

Vector3 Transform::lossyScale() const
{
    Vector3 s = localScl;
    // A per-axis product that ignores rotation, so it is not exact when a rotated object sits
    // under an unevenly scaled one.
    for (SceneObject* o = object()->parent(); o; o = o->parent())
        s = Vector3::Scale(o->transform().localScl, s);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const
{
    Vector3 p = local;
    // Starts at this object, not at its parent as position() does, so its own scale and rotation
    // apply too and a zero point gives position().
    for (const SceneObject* o = object(); o; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localRot * Vector3::Scale(t.localScl, p) + t.localPos;
    }
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const
{
    // Undo the chain from the root down. Recursive rather than a list of the chain: every world move
    // of an object under a parent comes through here, so it must not allocate.
    const SceneObject* par = object()->parent();
    Vector3 p = par ? par->transform().InverseTransformPoint(world) : world;
    // The recursion has brought the point into the parent's space. The steps of TransformPoint are
    // now undone in reverse: with localPos.x = 10, scale 2 and no rotation, 12 becomes 2 and then
    // 1.
    p = Quaternion::Inverse(localRot) * (p - localPos);
    // A zero scale has flattened that axis and cannot be undone; answering 0 keeps infinities and
    // NaNs out of the result.
    auto inv = [](float v) { return v != 0.f ? 1.f / v : 0.f; };
    return Vector3::Scale({inv(localScl.x), inv(localScl.y), inv(localScl.z)}, p);
}

void Transform::SetPosition(Vector3 p)
{
    SceneObject* par = object()->parent();
    localPos = par ? par->transform().InverseTransformPoint(p) : p;
    MarkChanged();
}

void Transform::SetRotation(Quaternion q)
{
    SceneObject* par = object()->parent();
    // World rotation is parent * local, so the local one is the parent's inverse times the world
    // one, in that order.
    localRot = par ? Quaternion::Inverse(par->transform().rotation()) * q : q;
    MarkChanged();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q)
{
    SceneObject* par = object()->parent();
    localPos = par ? par->transform().InverseTransformPoint(p) : p;
    localRot = par ? Quaternion::Inverse(par->transform().rotation()) * q : q;
    // One notification for both values: listeners never see the new position with the old
    // rotation.
    MarkChanged();
}

void Transform::RotateZ(float degrees) { SetRotation(Quaternion::AngleAxis(degrees, Vector3::Forward()) * rotation()); }

Transform* Transform::parent() const
{
    SceneObject* p = object()->parent();
    return p ? &p->transform() : nullptr;
}

Transform* Transform::root() const
{
    const SceneObject* o = object();
    while (o->parent())
        o = o->parent();
    return const_cast<Transform*>(&o->transform());
}

int Transform::childCount() const { return static_cast<int>(object()->children().size()); }

Transform* Transform::GetChild(int index) const
{
    const auto& kids = object()->children();
    // The index counts the child list as it stands, inactive and destroyed entries included, in
    // step with childCount().
    if (index < 0 || index >= static_cast<int>(kids.size()))
        return nullptr;
    return &kids[static_cast<size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const
{
    const SceneObject* o = object();
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" and "/a/b/" work like "a/b", and an empty path
        // answers this transform itself.
        if (part.empty())
            continue;
        const SceneObject* next = nullptr;
        // The first match in child order is final. If two children are named "a" and only the
        // second holds "b", "a/b" finds nothing.
        for (const auto& c : o->children())
            if (!c->isDestroyed() && c->name() == part) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        o = next;
    }
    return const_cast<Transform*>(&o->transform());
}

bool Transform::IsChildOf(const Transform* other) const
{
    if (!other)
        return false;
    for (const SceneObject* o = object(); o; o = o->parent())
        if (&o->transform() == other)
            return true;
    return false;
}

int Transform::GetSiblingIndex() const
{
    const SceneObject* me = object();
    // Siblings of a root are its scene's roots. A detached root has neither list and counts as
    // index 0.
    const auto* list = me->parent() ? &me->parent()->childObjects : (me->scene() ? &me->scene()->roots : nullptr);
    if (!list)
        return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == me)
            return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index)
{
    SceneObject* me = object();
    auto* list = me->parent() ? &me->parent()->childObjects : (me->scene() ? &me->scene()->roots : nullptr);
    if (!list)
        return;
    auto it = std::find_if(list->begin(), list->end(), [me](const auto& p) { return p.get() == me; });
    if (it == list->end())
        return;
    // Ownership is moved out first; erasing the slot while it still held the object would destroy
    // it.
    auto owned = std::move(*it);
    list->erase(it);
    // Clamped after the erase, when the list is one shorter: in a list of 4, index 99 becomes 3,
    // which is the end.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(owned));
}

// Larger than any real list, so the clamp turns it into the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::SetParent(Transform* newParentT, bool worldPositionStays)
{
    SceneObject* me = object();
    SceneObject* newParent = newParentT ? newParentT->object() : nullptr;
    if (newParent == me->parent())
        return;
    for (SceneObject* o = newParent; o; o = o->parent())
        if (o == me)
            return; // would make a cycle

    // Read before the parent link changes, because these getters climb through it.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();

    // Take ownership out of the old place.
    std::unique_ptr<SceneObject> owned;
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [me](const auto& p) { return p.get() == me; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
    };
    if (me->parent())
        take(me->parent()->childObjects);
    else if (me->scene())
        take(me->scene()->roots);
    if (!owned)
        return; // a detached root is owned by its builder; it cannot be re-parented here
    bool wasActive = me->activeInHierarchy();

    // Without a new parent the object becomes the last root of the scene it is already in.
    Scene* targetScene = newParent ? newParent->scene() : me->scene();
    me->parentObject = newParent;
    if (newParent)
        newParent->childObjects.push_back(std::move(owned));
    else if (targetScene)
        targetScene->roots.push_back(std::move(owned));
    // A subtree moved between scenes (into the persistent one, say) follows its new root.
    if (targetScene != me->scene())
        WalkTree(*me, [targetScene](SceneObject& o) { o.owningScene = targetScene; });

    // Otherwise the local values are kept as they are, and the object's world pose follows the new
    // parent.
    if (worldPositionStays) {
        if (newParent) {
            const Transform& pt = newParent->transform();
            localPos = pt.InverseTransformPoint(wp);
            localRot = Quaternion::Inverse(pt.rotation()) * wr;
            Vector3 ps = pt.lossyScale();
            auto div = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
            // Inverse of the product in lossyScale(): world scale 6 under a parent of 2 gives
            // local 3. A zero parent scale gives 0 instead of a division by zero.
            localScl = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        } else {
            localPos = wp;
            localRot = wr;
            localScl = ws;
        }
    }
    // Only now are both the parent link and the local values final, so listeners compute the right
    // pose.
    MarkChanged();

    bool nowActive = me->activeFlag && (!newParent || newParent->activeInHierarchy());
    if (nowActive != wasActive) {
        // Hooks come last because they may inspect or change the hierarchy. The world's calls also
        // refresh activeInTree through the subtree.
        if (World* w = World::TryCurrent(); w && me->isLive()) {
            if (nowActive)
                WorldAccess::OnActivated(*w, *me);
            else
                WorldAccess::OnDeactivated(*w, *me);
        }
    }
}

// ---------------------------------------------------------------- SceneObject

SceneObject::SceneObject(std::string n)
{
    objectName = std::move(n);
    auto t = std::make_unique<Transform>();
    // Stays valid when componentList grows, since the vector moves the owning pointers and not the
    // component.
    transformComponent = t.get();
    ComponentAccess::AttachTo(*t, this);
    ComponentAccess::SetFrameHooks(*t, FrameHooksOf<Transform>());
    componentList.push_back(std::move(t));
}

SceneObject::~SceneObject()
{
    // Children first, so that nothing below points at a freed parent while it goes.
    childObjects.clear();
    // Cleared in the body, while listenerList still exists. Left to member destruction, the
    // components would go after that list, which is declared later.
    componentList.clear();
}

void SceneObject::SetActive(bool active)
{
    if (activeFlag == active)
        return;
    bool was = activeInTree;
    activeFlag = active;
    // The flag alone does not decide: under an inactive parent both was and now are false, so the
    // new flag is stored and no hook runs.
    bool now = active && (!parentObject || parentObject->activeInHierarchy());
    if (now == was)
        return;
    World* w = World::TryCurrent();
    if (w && isLive()) {
        if (now)
            WorldAccess::OnActivated(*w, *this);
        else
            WorldAccess::OnDeactivated(*w, *this);
    } else {
        // Not live: just keep the cached flags right.
        WalkTree(*this, [](SceneObject& o) {
            // Parents are visited before their children, so the parent's cached flag is already
            // the new one when a child reads it.
            o.activeInTree = o.activeFlag && (!o.parentObject || o.parentObject->activeInTree);
        });
    }
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component)
{
    Component* c = component.get();
    ComponentAccess::AttachTo(*c, this);
    componentList.push_back(std::move(component));
    // Attached and listed first, because OnCreated may run inside this call and use its object. On
    // a detached tree nothing runs now; World::RunCreation picks up components not yet created.
    if (World* w = World::TryCurrent(); w && isLive())
        WorldAccess::OnComponentAdded(*w, *c);
    return c;
}

Component* SceneObject::AddKnownComponent(std::unique_ptr<Component> component, std::uint8_t frameHooks)
{
    // Must precede AddComponent, which may enable the component at once: World::InsertUpdate reads
    // these hooks and leaves out a component that has none.
    ComponentAccess::SetFrameHooks(*component, frameHooks);
    return AddComponent(std::move(component));
}

SceneObject* SceneObject::AdoptChild(std::unique_ptr<SceneObject> child)
{
    assert(!isLive() && "AdoptChild builds detached trees only");
    SceneObject* c = child.get();
    c->parentObject = this;
    childObjects.push_back(std::move(child));
    c->activeInTree = c->activeFlag && activeInTree;
    return c;
}

void SceneObject::ForEachComponentInTree(bool includeInactive, const std::function<bool(Component&)>& fn) const
{
    WalkTree(*this, [&](const SceneObject& o) {
        // Over drops the whole subtree, so nothing below a destroyed or, unless asked for,
        // inactive object is reached. A false answer from fn ends the entire walk.
        if (o.destroyed || (!includeInactive && !o.activeInTree))
            return WalkStep::Over;
        for (const auto& c : o.componentList)
            if (!c->isDestroyed() && !fn(*c))
                return WalkStep::Stop;
        return WalkStep::Into;
    });
}

bool SceneObject::SendMessage(std::string_view method, const MessageArg& arg)
{
    bool any = false;
    // NOTE: a handler may add or remove components; walk a snapshot of refs.
    std::vector<Ref<Component>> snapshot;
    for (auto& c : componentList)
        snapshot.emplace_back(c.get());
    for (auto& r : snapshot)
        if (Component* c = r.Get(); c && !c->isDestroyed())
            any |= c->CallMethod(method, arg);
    return any;
}

bool SceneObject::SendMessageUpwards(std::string_view method, const MessageArg& arg)
{
    bool any = false;
    // Collected before any handler runs, so one that re-parents an object does not change who is
    // still to be called.
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = this; o; o = o->parentObject)
        chain.emplace_back(o);
    for (auto& r : chain)
        if (SceneObject* o = r.Get())
            any |= o->SendMessage(method, arg);
    return any;
}

bool SceneObject::BroadcastMessage(std::string_view method, const MessageArg& arg)
{
    // Refs first: a handler may destroy what is below it.
    std::vector<Ref<SceneObject>> all;
    // The visitor answers nothing, so inactive objects are included, each before its children.
    WalkTree(*this, [&](SceneObject& o) { all.emplace_back(&o); });
    bool any = false;
    for (auto& r : all)
        if (SceneObject* o = r.Get())
            any |= o->SendMessage(method, arg);
    return any;
}

// The list does not own its listeners and does not check for duplicates: one added twice is called
// twice, and a single removal takes out both entries.
void SceneObject::AddTransformListener(TransformListener* l) { listenerList.push_back(l); }

void SceneObject::RemoveTransformListener(TransformListener* l) { std::erase(listenerList, l); }

} // namespace engine
