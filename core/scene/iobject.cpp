/*
 * Carries a scene object through being touched, dragged, released and moved. OnPointerDown records
 * the grab offset and selects the object, IUpdate and AutoScrolled pull it toward finger plus
 * offset, and OnPointerUp hands over to OnReleased, which looks for a taker among the overlapping
 * entities and falls back to the main ground. SetPosition reports through OnPositionUpdate to
 * OnMoved, which keeps hoverInteractor current for the release. MoveTo and DropTo share the single
 * moveCoroutine handle, so a new move or a pick-up stops the one before. The host must be set
 * before OnRegistered runs.
 */
#include "core/scene/iobject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/framework/extensions.h"
#include "core/framework/sound_manager.h"
#include "core/framework/stub.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/iinput_system.h"
#include "core/scene/interactive_system.h"
#include "core/scene/layer.h"
#include "engine/animation/animator.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

using engine::Animator;
using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::Inactive;
using engine::JsonNode;
using engine::LayerMask;
using engine::Log;
using engine::NextFrame;
using engine::ParticleSystem;
using engine::Physics2D;
using engine::PolygonCollider2D;
using engine::Quaternion;
using engine::Ref;
using engine::Routine;
using engine::SceneObject;
using engine::Seconds;
using engine::SpriteRenderer;
using engine::Time;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine::World;

using Library::Extensions::Collider2DExtension;
using Library::Extensions::ComponentExtension;
using Library::Extensions::TransformExtension;

namespace {
// Neighbours in the overlap order closer than this in depth count as level; they are asked nearest
// first instead.
constexpr float DEPTH_RUN = 0.07f;
constexpr float LIFT_DELAY = 0.2f;   // seconds before a picked-up object rises above the finger
constexpr float LIFT_HEIGHT = 1.5f;  // world units
// Added to the progress once per frame, so the lift takes about ten frames.
constexpr float LIFT_STEP = 0.1f;
// Share of the remaining distance covered by one AutoScrolled call: a gap of 10 shrinks to 7.
constexpr float AUTO_SCROLL_FOLLOW = 0.3f;
constexpr float GROUND_HIT_PROGRESS = 0.36363637f; // 4/11 of the way: where a bounce-out first lands
constexpr float FALL_THRESHOLD = 2;  // world units: farther than this a drop falls, nearer it glides
constexpr float FALL_STEP = 0.04f;
} // namespace

// ---------------------------------------------------------------- transform

Vector3 IObject::Position() const { return transform().position(); }

// OnPositionUpdate runs before the transform changes, so the hover query it triggers still sees
// the old place. SetLocalPosition bypasses this and updates no hover.
void IObject::SetPosition(Vector3 p) { transform().SetPosition(OnPositionUpdate(p)); }

Vector3 IObject::LocalPosition() const { return transform().localPosition(); }
void IObject::SetLocalPosition(Vector3 p) { transform().SetLocalPosition(p); }
Quaternion IObject::LocalRotation() const { return transform().localRotation(); }
void IObject::SetLocalRotation(Quaternion q) { transform().SetLocalRotation(q); }
Vector3 IObject::LocalScale() const { return transform().localScale(); }
void IObject::SetLocalScale(Vector3 s) { transform().SetLocalScale(s); }

// ---------------------------------------------------------------- colliders

namespace {
// A null source, or a shape that is neither polygon nor circle, gets a box.
Collider2D* AddColliderLike(SceneObject& o, const Collider2D* like)
{
    if (dynamic_cast<const PolygonCollider2D*>(like))
        return o.AddComponent<PolygonCollider2D>();
    if (dynamic_cast<const CircleCollider2D*>(like))
        return o.AddComponent<CircleCollider2D>();
    return o.AddComponent<BoxCollider2D>();
}
} // namespace

// Finds a sensing collider in three steps: the cached one, then one on the named child, active or
// not, and last a new one shaped like shapeSource. Returns null only when nothing is cached and
// the object is being destroyed.
Collider2D* IObject::SensingCollider(Ref<Collider2D>& cache, const char* childName, std::string_view layer,
                                     Collider2D* shapeSource)
{
    if (cache)
        return cache.Get();
    // NOTE: while the object is being destroyed its children (these colliders among them) go first;
    // making new ones on the dying object would leave them outside every teardown.
    if (object()->isDestroyed() || object()->isDestroyQueued())
        return nullptr;
    Transform* child = TransformExtension::FindChildIncludingInactive(transform(), childName);
    Collider2D* c = child ? child->object()->GetComponent<Collider2D>() : nullptr;
    // Reached only when the child has no collider, so one supplied by the template keeps its own
    // layer and shape. An existing child without a collider is reused instead of being doubled.
    if (!c) {
        if (!child) {
            SceneObject* made = World::Current().CreateObject(childName, object());
            made->transform().SetLocalPosition(Vector3::Zero());
            child = &made->transform();
        }
        child->object()->SetLayer(LayerMask::NameToLayer(layer));
        c = AddColliderLike(*child->object(), shapeSource);
        if (shapeSource)
            Collider2DExtension::CopyFrom(*c, *shapeSource);
    }
    cache = c;
    return c;
}

Collider2D* IObject::TouchCollider()
{
    Collider2D* c = SensingCollider(touchCollider, "TouchCollider", Layer::TOUCHABLE_9, MainCollider());
    // The id is remembered here because unregistration needs it after the collider itself is gone.
    if (c)
        touchableId = c->GetInstanceID();
    return c;
}

Collider2D* IObject::InteracteeCollider()
{
    // The argument is evaluated first, so asking for this collider also creates the touch collider
    // whose shape it copies.
    return SensingCollider(interacteeCollider, "InteracteeCollider", Layer::INTERACTABLE_8, TouchCollider());
}

// ---------------------------------------------------------------- overlap query

IObject::CastedInteractors IObject::GetCastedInteractors()
{
    CastedInteractors result;
    result.owner = this;
    result.host = iSystem.Get();
    Collider2D* sensor = InteracteeCollider();
    if (!sensor || !result.host)
        return result;
    // The colliders and the two overlap arrays are reused by every query; the caller gets instance
    // ids in the result, not these buffers.
    int n = Physics2D::OverlapCollider(*sensor, contactFilter, std::span<Collider2D*>(colliders));
    Vector3 self = transform().position();
    for (int i = 0; i < n; ++i) {
        Vector3 p = colliders[static_cast<size_t>(i)]->transform().position();
        overlapDepth[static_cast<size_t>(i)] = p.z;
        overlapDistance[static_cast<size_t>(i)] = (p - self).SqrMagnitude();
    }
    // Runs of nearly equal depth, nearest first. Insertion sort: stable, and runs are short.
    int runStart = 0;
    // Runs one past the end so that the last run is closed too. Each depth is compared with its
    // neighbour, not with the start of the run: 1.00, 1.05, 1.10, 1.30 gives a run of the first
    // three, although they span 0.10.
    for (int i = 1; i <= n; ++i) {
        bool inRun = i < n && overlapDepth[static_cast<size_t>(i)] - overlapDepth[static_cast<size_t>(i - 1)] < DEPTH_RUN;
        if (inRun)
            continue;
        // Squared distances 9, 4, 1 within a run end up as 1, 4, 9. The strict comparison below
        // leaves equal distances in their order, and the three arrays shift together so that an
        // index keeps describing one collider.
        for (int a = runStart + 1; a < i; ++a) {
            Collider2D* c = colliders[static_cast<size_t>(a)];
            float d = overlapDistance[static_cast<size_t>(a)];
            float z = overlapDepth[static_cast<size_t>(a)];
            int b = a - 1;
            for (; b >= runStart && overlapDistance[static_cast<size_t>(b)] > d; --b) {
                colliders[static_cast<size_t>(b + 1)] = colliders[static_cast<size_t>(b)];
                overlapDistance[static_cast<size_t>(b + 1)] = overlapDistance[static_cast<size_t>(b)];
                overlapDepth[static_cast<size_t>(b + 1)] = overlapDepth[static_cast<size_t>(b)];
            }
            colliders[static_cast<size_t>(b + 1)] = c;
            overlapDistance[static_cast<size_t>(b + 1)] = d;
            overlapDepth[static_cast<size_t>(b + 1)] = z;
        }
        runStart = i;
    }
    for (int i = 0; i < n; ++i)
        result.ids[static_cast<size_t>(i)] = colliders[static_cast<size_t>(i)]->GetInstanceID();
    result.count = n;
    return result;
}

// Stops at the first usable id from index onward, index included. Ids are looked up only when
// reached, so an entity the host does not know at that moment is skipped, as is the owner itself.
// At the end current is null.
void IObject::CastedInteractors::iterator::Settle()
{
    current = nullptr;
    for (; index < range->count; ++index) {
        IEntity* e = range->host ? range->host->GetIEntityByInstanceId(range->ids[static_cast<size_t>(index)]) : nullptr;
        if (e && e != range->owner) {
            current = e;
            return;
        }
    }
}

IObject::CastedInteractors::iterator& IObject::CastedInteractors::iterator::operator++()
{
    // Has to step first, since Settle would otherwise find the same entity again.
    ++index;
    Settle();
    return *this;
}

// ---------------------------------------------------------------- IEntity overrides

void IObject::OnCreated()
{
    IEntity::OnCreated();
    // Created up front so that registration and the overlap query find both colliders ready.
    TouchCollider();
    InteracteeCollider();
    // The place ResetPosition and a respawn return to.
    StartPosition = transform().position();
}

void IObject::InitInCreateMode()
{
    // Each animator is disabled only after its current state's length has passed, see
    // DisableAnimator.
    for (Animator* a : GetComponentsInChildren<Animator>(Inactive::Include))
        StartCoroutine(DisableAnimator(a));
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(Inactive::Include))
        p->object()->SetActive(false);
    for (IEntity* e : GetComponentsInChildren<IEntity>(Inactive::Include))
        if (e->object() != object())
            e->SetEnabled(false);
}

void IObject::OnRegistered()
{
    iSystem->RegisterIObject(this);
    iSystem->RegisterTouchCollider(TouchCollider(), this);
    // Lets the overlap query report trigger colliders as well as solid ones.
    contactFilter.useTriggers = true;
}

void IObject::OnUnRegistered()
{
    // By the id it was registered under: when the object is destroyed its touch collider is gone first.
    iSystem->UnRegisterIObject(this);
    iSystem->UnRegisterTouchCollider(GetTouchableInstanceID());
}

JsonNode IObject::ToJSON(JsonNode node)
{
    // The host lookup is a walk of casts over the parent's components: only a guid-less object
    // needs it.
    if (prefabGuid.empty()) {
        SceneObject* up = object()->parent();
        // A guid-less object directly under the host returns the caller's node as it came; with a
        // null node that means it is not saved. A guid-less part below another parent is still
        // written.
        if (up && up->GetComponent<InteractiveSystem>())
            return node;
    }
    if (!node)
        node = JsonNode::Object();
    node.Set("name", object()->name());
    node.Set("guid", prefabGuid);
    node.Set("path", path);
    // World position and rotation, so the values do not depend on the current parent.
    node.Set("pos", JsonNode::FromVector(transform().position()));
    node.Set("rot", JsonNode::FromQuaternion(transform().rotation()));
    return node;
}

void IObject::FromJSON(JsonNode) {}

// ---------------------------------------------------------------- virtual operations

int IObject::CompareTo(const IObject& other) const
{
    // Orders by descending z: with mine 1 and theirs 3 the result is 1, so an ascending sort puts
    // the object at z 3 first.
    float mine = transform().position().z, theirs = other.transform().position().z;
    if (theirs > mine)
        return 1;
    if (theirs < mine)
        return -1;
    return 0;
}

// Pulls a held object toward the finger at a speed proportional to the gap. With a gap of 4, a
// multiplier of 10 and a frame of 0.02 s it moves 0.8 units. Depth is left alone.
void IObject::IUpdate()
{
    if (isStatic || !IsSelected() || !iSystem || !iSystem->InputSystem())
        return;
    touchPoint = iSystem->InputSystem()->GetCurrentWorldPosition(draggingPointerId);
    Vector2 target = touchPoint + offset;
    currPos = target;
    speed = target - prevPos;
    Vector3 p = Position();
    // Set after speed was computed, so the next gap is measured from where the object stood before
    // this update's move.
    prevPos = {p.x, p.y};
    float dt = Time::deltaTime();
    SetPosition({p.x + speed.x * speedMultiplier.x * dt, p.y + speed.y * speedMultiplier.y * dt, p.z});
}

Vector3 IObject::OnPositionUpdate(Vector3 newPosition)
{
    Vector3 p = Position();
    // OnMoved receives the step still to be made, not one already made.
    OnMoved({newPosition.x - p.x, newPosition.y - p.y});
    return newPosition;
}

// Assigning a real pointer tells the host that the owner is now held; assigning EMPTY tells it
// nothing.
IObject::HoldingPointer& IObject::HoldingPointer::operator=(int pointerId)
{
    id = pointerId;
    if (id != EMPTY)
        if (InteractiveSystem* host = owner.GetISystem())
            host->OnObjectHeld(owner);
    return *this;
}

int IObject::GetTouchableInstanceID()
{
    // Called for its side effect of refreshing touchableId; if no collider can be had, the last
    // known id is returned.
    TouchCollider();
    return touchableId;
}

IObject* IObject::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    // An object already held refuses a second finger.
    if (IsSelected())
        return nullptr;
    touchPoint = worldPoint;
    Vector3 p = Position();
    // Keeps the grabbed spot under the finger: an object at x = 5 touched at x = 4 gets offset 1,
    // so it does not jump to the finger.
    offset = Vector2{p.x, p.y} - worldPoint;
    prevPos = currPos = {p.x, p.y};
    draggingPointerId = pointerId;
    // A static object still claims the pointer but is neither lifted nor detached.
    if (!isStatic)
        OnSelected();
    return this;
}

void IObject::OnSelected()
{
    Stub::LogEvent("Object_Selected", {"Name", object()->name(), "Hierarchy", ComponentExtension::GetAnalyticsName(*this)});
    // Detached first, so the object no longer moves with its former holder, and the drag depth is
    // then set in world space.
    SetParent(nullptr);
    Vector3 p = Position();
    SetPosition({p.x, p.y, InteractiveSystem::DRAG_Z_ORDER});
    // A glide or fall still running would fight the finger for the position.
    StopCoroutine(moveCoroutine);
    moveCoroutine = {};
    StartCoroutine(Elevate());
    PlayPickSound();
}

IObject* IObject::OnPointerDrag(Vector2 worldPoint, int pointerId)
{
    if (pointerId != draggingPointerId)
        return nullptr;
    // Kept for AutoScrolled, which uses it to follow the finger when the scene moves beneath it.
    touchPoint = worldPoint;
    if (!isStatic && iSystem && iSystem->InputSystem())
        iSystem->InputSystem()->AutoScroll();
    return this;
}

void IObject::AutoScrolled()
{
    Vector3 p = Position();
    Vector2 target = touchPoint + offset;
    Vector2 now{p.x, p.y};
    // From x = 0 with the target at 10, successive calls reach 3, then 5.1, closing in without a
    // jump.
    Vector2 next = now + (target - now) * AUTO_SCROLL_FOLLOW;
    SetPosition({next.x, next.y, p.z});
}

IObject* IObject::OnPointerUp(Vector2, int pointerId)
{
    if (pointerId != draggingPointerId)
        return nullptr;
    // Given up before OnReleased, so code called from there finds the pointer already EMPTY.
    draggingPointerId = EMPTY;
    if (!isStatic)
        OnReleased();
    return this;
}

// Hides the object, puts it at StartPosition, waits, then shows it and releases it there. The
// touch and main colliders are off meanwhile, so the hidden object cannot be touched.
Routine IObject::ResetPosition(float seconds)
{
    if (isStatic) {
        co_await NextFrame{};
        co_return;
    }
    // Only the renderers hidden here are shown again: one the object keeps hidden stays so.
    std::vector<Ref<SpriteRenderer>> hidden;
    for (SpriteRenderer* r : GetComponentsInChildren<SpriteRenderer>(Inactive::Include))
        if (r->enabled()) {
            r->SetEnabled(false);
            hidden.emplace_back(r);
        }
    // Held as Refs because either collider may be destroyed during the wait.
    Ref<Collider2D> touch = TouchCollider();
    Ref<BoxCollider2D> main = MainCollider();
    if (touch)
        touch->SetEnabled(false);
    if (main)
        main->SetEnabled(false);
    SetPosition(StartPosition);
    co_await Seconds{seconds};
    for (auto& r : hidden)
        if (r)
            r->SetEnabled(true);
    if (touch)
        touch->SetEnabled(true);
    if (main)
        main->SetEnabled(true);
    SetParent(nullptr);
    OnReleased();
}

void IObject::OnMoved(Vector2)
{
    if (isStatic || !IsSelected())
        return;
    // Cleared before the search, so leaving an interactor's area forgets it. The first candidate
    // that passes the filter and accepts the hover wins.
    hoverInteractor = nullptr;
    for (IEntity* candidate : GetCastedInteractors())
        if (onReleaseFilter.IsMatch(candidate->id) && OnHover(candidate)) {
            hoverInteractor = candidate;
            return;
        }
}

// Settles where a dropped object goes. The hovered interactor is asked first, then each
// overlapping entity in query order, and the main ground gets the object only if nobody took or
// obstructed it.
void IObject::OnReleased()
{
    if (isStatic)
        return;
    Ref<IEntity> taker;
    Ref<IEntity> obstructor;
    if (Ref<IEntity> hover = hoverInteractor; hover && OnHandleInteractor(hover.Get())) {
        taker = hover;
    } else {
        IComboSystem* combos = iSystem ? iSystem->ComboSystem() : nullptr;
        for (IEntity* candidate : GetCastedInteractors()) {
            Log::Info("Trying with " + candidate->object()->name());
            bool inFilter = onReleaseFilter.IsMatch(candidate->id);
            // Skips entities that are direct children of this object, so it is not placed on
            // something it carries itself.
            if (inFilter && candidate->transform().parent() == &transform()) {
                Log::Info("Dont Interact with parent");
                continue;
            }
            // A refusal does not end the turn: the same candidate is still tried for a combination
            // and as an obstructor. Those two are open to entities outside the filter as well.
            if (inFilter && OnHandleInteractor(candidate)) {
                taker = candidate;
                break;
            }
            // A combination ends the release at once, with no release sound, log event or ground
            // fallback.
            if (combos && combos->HandleCombination(this, candidate)) {
                hoverInteractor = nullptr;
                return;
            }
            if (candidate->OnObstructInteractee(this)) {
                obstructor = candidate;
                break;
            }
        }
    }
    if (!taker && !obstructor) {
        // A scene without a main ground has logged it at set-up; the object stays where it is.
        if (IEMainGround* ground = iSystem ? iSystem->mainGround.Get() : nullptr)
            ground->OnHandleInteractee(this);
    }
    if (taker) {
        std::string receiver = taker->object()->name();
        Stub::LogEvent("Interaction", {"Interactee", object()->name(), "Interactor", receiver});
        Log::Info(object()->name() + " handled By " + receiver);
        // Only a taker earns the release sound; an obstructed object stays silent here.
        if (iSystem && iSystem->Audio())
            iSystem->Audio()->PlayOneShot("release", 1);
    } else if (obstructor) {
        std::string by = obstructor->object()->name();
        Stub::LogEvent("Obstruction", {"Interactee", object()->name(), "Obstructor", by});
        Log::Info(object()->name() + " obstructed By " + by);
    }
    hoverInteractor = nullptr;
}

bool IObject::OnHover(IEntity*) { return false; }

bool IObject::OnTap(Vector2, int) { return false; }

bool IObject::OnHandleInteractor(IEntity* entity) { return entity && entity->OnHandleInteractee(this); }

void IObject::PlayGroundHitSound()
{
    if (iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot("groundHit", 1);
}

void IObject::PlayPickSound()
{
    if (iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot("pick up", 1);
}

bool IObject::OnDump() { return false; }

bool IObject::OnBackButton() { return false; }

// ---------------------------------------------------------------- motion

void IObject::MoveTo(Vector3 target, std::optional<Library::LerpFunction> profile, bool local)
{
    // An inactive object cannot run the routine, so it jumps straight to the target, without a hit
    // sound or OnFinish.
    if (!isActiveAndEnabled()) {
        if (local)
            SetLocalPosition(target);
        else
            SetPosition(target);
        return;
    }
    // Depth changes at once and only x and y are animated, so the object is drawn at its final
    // depth for the whole move.
    if (local) {
        Vector3 p = LocalPosition();
        SetLocalPosition({p.x, p.y, target.z});
    } else {
        Vector3 p = Position();
        SetPosition({p.x, p.y, target.z});
    }
    StopCoroutine(moveCoroutine);
    moveCoroutine = StartCoroutine(MoveRoutine(target, std::move(profile), local));
}

Routine IObject::MoveRoutine(Vector3 target, std::optional<Library::LerpFunction> profile, bool local)
{
    Vector3 at = local ? LocalPosition() : Position();
    Vector3 start{at.x, at.y, target.z};
    // Without a profile the step is fixed from the frame time at the start: 0.02 s gives 0.1,
    // about ten frames. Later frame times do not change it.
    float step = profile ? profile->step : 5 * Time::deltaTime();
    engine::Easing::Function curve = profile ? profile->function : engine::Easing::Linear;
    std::optional<float> wait = profile ? profile->wait : std::nullopt;
    bool groundHit = profile && profile->playGroundHitSound;
    float alpha = 0;
    for (;;) {
        Vector3 p = Library::Extensions::Vector3Extension::Lerp(start, target, alpha, curve);
        if (local)
            SetLocalPosition(p);
        else
            SetPosition(p);
        // NOTE: a step that plays the sound never ends the move, so one that would do both ends a
        // step later.
        if (alpha > GROUND_HIT_PROGRESS && groundHit) {
            PlayGroundHitSound();
            groundHit = false;
        } else if (alpha >= 1) {
            // NOTE: cleared before the callback, which may start the next move: its handle must
            // survive so that a pick-up can still stop it.
            moveCoroutine = {};
            if (profile && profile->OnFinish)
                profile->OnFinish(this);
            co_return;
        }
        // A profile's wait is the pause between steps, not a delay before the move.
        if (wait)
            co_await Seconds{*wait};
        else
            co_await NextFrame{};
        alpha += step;
    }
}

void IObject::DropTo(float bottom, float z)
{
    Vector3 target = PositionAfterSettingBottom(bottom);
    Vector3 p = Position();
    // The distance counts in both directions: from y = 5 to 3.5 the object glides, from 5 to 1 it
    // falls.
    if (std::abs(p.y - target.y) <= FALL_THRESHOLD) {
        MoveTo({target.x, target.y, z});
        return;
    }
    // The running move goes first: a fall started beside it would fight it for the position, and
    // its handle would be lost, so a later pick-up could not stop the fall.
    StopCoroutine(moveCoroutine);
    moveCoroutine = {};
    if (!isActiveAndEnabled()) {
        SetPosition({target.x, target.y, z});
        return;
    }
    moveCoroutine = StartCoroutine(FallFromAbove({target.x, target.y, z}));
}

Routine IObject::FallFromAbove(Vector3 target)
{
    Vector3 start = Position();
    bool groundHit = true;
    bool first = true;
    // Float steps on purpose: 25 additions of 0.04 reach 1 exactly (after the clamp), 26 frames.
    float value = 0;
    for (;;) {
        // The landing is at 0.5, so with steps of 0.04 the sound plays at about 0.52, on the first
        // frame after it.
        if (!first && groundHit && value > 0.5f) {
            PlayGroundHitSound();
            groundHit = false;
        }
        first = false;
        // Sideways movement is finished at the landing: passing 1 from then on yields the exact
        // end, so x does not take part in the hop.
        float x = EaseOutSingleBounce(start.x, target.x, value < 0.5f ? value : 1.f);
        float y = EaseOutSingleBounce(start.y, target.y, value);
        SetPosition({x, y, target.z});
        // The exact comparison works because the step below is clamped to 1.
        if (value == 1.f)
            co_return;
        value = std::min(1.f, value + FALL_STEP);
        co_await NextFrame{};
    }
}

// Accelerates to the end in the first half, then makes one hop of one world unit, whatever the
// distance. From 10 to 0: 7.5 at 0.25, 0 at 0.5, 1 at 0.75 and 0 again at 1.
float IObject::EaseOutSingleBounce(float start, float end, float value)
{
    float d = end - start;
    // Falling (d below 0) hops back up; rising hops back down.
    float sign = -d >= 0 ? 1.f : -1.f;
    if (value < 0.5f) {
        float t = 2 * value;
        return start + d * t * t;
    }
    if (value < 0.75f)
        return end + sign * engine::Easing::EaseOutQuad(0, 1, (value - 0.5f) * 4);
    return end + sign * engine::Easing::EaseInQuad(1, 0, (value - 0.75f) * 4);
}

Routine IObject::Elevate()
{
    co_await Seconds{LIFT_DELAY};
    // Released during the delay, so a short press does not raise the object.
    if (!IsSelected())
        co_return;
    float initial = offset.y;
    float final = initial + LIFT_HEIGHT;
    float progress = 0;
    for (;;) {
        // Only the offset rises, for example from -0.5 to 1; the object follows because IUpdate
        // steers toward finger plus offset.
        offset.y = engine::Easing::EaseOutCirc(initial, final, progress);
        if (progress >= 1)
            co_return;
        progress = std::min(1.f, progress + LIFT_STEP);
        co_await NextFrame{};
    }
}

Routine IObject::DisableAnimator(Animator* animator)
{
    // Held as a Ref because the animator may be destroyed while the routine waits.
    Ref<Animator> a = animator;
    if (!a)
        co_return;
    // Waiting for the length of layer 0's current state lets that animation run before the
    // animator stops.
    float length = a->GetCurrentStateLength(0);
    co_await Seconds{length};
    if (a)
        a->SetEnabled(false);
}
