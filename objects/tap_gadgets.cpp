/*
 * Turns taps into state steps, sounds and timed actions, and adds a clock label and some animator
 * hooks. Where a tap changes state, the number goes through Next and UpdateState then shows it; a
 * door also fits its touch box to the result, and a remote passes the step on to its TV. Whatever
 * takes time, such as revealing a gift, floating a bubble or blowing new ones, runs as a coroutine
 * started on the object concerned. The animator hooks act on entering and leaving a state, so
 * their effect lasts as long as that state.
 */
#include "objects/tap_gadgets.h"

#include <limits>

#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "objects/gadget_links.h"

using engine::Animator;
using engine::BoxCollider2D;
using engine::EndOfFrame;
using engine::JsonNode;
using engine::Log;
using engine::Quaternion;
using engine::Random;
using engine::Routine;
using engine::SceneObject;
using engine::Seconds;
using engine::Template;
using engine::Time;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine::World;

namespace {
// The next state number; a state from a damaged file may sit at the top of the int range.
int Next(int state) { return state == std::numeric_limits<int>::max() ? 0 : state + 1; }

// The first entity on each child object of `o`, inactive children included.
template <class F>
void ForEachEntityBelow(SceneObject& o, F&& fn)
{
    // Visits direct children only and walks the live list, so `fn` must not add or remove
    // children.
    for (const auto& child : o.children())
        if (!child->isDestroyed())
            if (IEntity* e = child->GetComponent<IEntity>())
                fn(*child, *e);
}
} // namespace

// ---------------------------------------------------------------- door

namespace Core {

void IODoor::Init()
{
    if (isStatic)
        onReleaseFilter.AddInteractors({ID::SIMPLE});
    else
        onReleaseFilter.AddInteractors({ID::GROUND, ID::BOUNDARIES, ID::WALL, ID::GROUNDSURFACE, ID::CHARACTER_HAND, ID::BASKET});
    animator = GetComponent<Animator>();
    if (!States.empty())
        totalStates = static_cast<int>(States.size());
    // The order in the template counts: the first name is the closed state, the second the open
    // one. Any other number of states is logged, `Close` and `Open` keep their values, and setup
    // continues.
    if (States.size() == 2) {
        Close = States[0];
        Open = States[1];
    } else {
        Log::Error("Incorrect States");
    }
    // NOTE: taken before any state is shown: a door opened at start, or restored open, must not
    // record its open leaf as the closed box.
    if (auto* box = dynamic_cast<BoxCollider2D*>(TouchCollider())) {
        CloseColliderOffset = box->offset();
        closeSize = box->size();
        closedBoxKnown = true;
    }
    // The shelves a door closes over come with its template and would otherwise wait for a host
    // that only the scene's own entities are given.
    if (InteractiveSystem* host = iSystem.Get())
        ForEachEntityBelow(*object(), [host](SceneObject& child, IEntity& e) {
            // A child that already has a host keeps it, and a hidden child is passed over.
            if (child.activeInHierarchy() && !e.GetISystem())
                e.SetISystem(host);
        });
    if (simulateTapOnStart)
        UpdateState();
}

void IODoor::UpdateState()
{
    // The base goes first, so the box is fitted to the state it settles on.
    IOSimpleTap::UpdateState();
    ApplyTouchBox();
}

void IODoor::ApplyTouchBox()
{
    // Without the closed measurements an opened box could not be put back, so it is left alone.
    if (!closedBoxKnown)
        return;
    auto* box = dynamic_cast<BoxCollider2D*>(TouchCollider());
    if (!box)
        return;
    // A state that is neither open nor closed keeps the box of the state before it.
    if (currentState == OPEN) {
        box->SetOffset(OpenColliderOffset);
        box->SetSize(openSize);
    } else if (currentState == CLOSED) {
        box->SetOffset(CloseColliderOffset);
        box->SetSize(closeSize);
    }
}

bool IODoor::OnTap(Vector2 worldPoint, int)
{
    // A tap on one of these objects is refused before the state moves, so the door does not swing
    // when something in front of it is touched.
    for (auto& child : children)
        if (IObject* c = child.Get(); c && c->IsOverlapPoint(worldPoint))
            return false;
    currentState = Next(currentState);
    UpdateState();
    return true;
}

JsonNode IODoor::ToJSON(JsonNode)
{
    JsonNode node = IOSimpleTap::ToJSON({});
    JsonNode below = JsonNode::Array();
    ForEachEntityBelow(*object(), [&below](SceneObject&, IEntity& e) {
        if (JsonNode n = e.ToJSON({}))
            below.Add(n);
    });
    // Written even when empty; entities whose own item is empty are left out.
    node.Set("children", below);
    return node;
}

void IODoor::FromJSON(JsonNode node)
{
    IOSimpleTap::FromJSON(node);
    // Without the key, the children stay as the template made them.
    if (!node.HasKey("children"))
        return;
    for (const JsonNode& saved : node["children"].Children()) {
        std::string name = saved["name"].AsString();
        IEntity* target = nullptr;
        ForEachEntityBelow(*object(), [&](SceneObject& child, IEntity& e) {
            // Matched by name, first one found, so names below a door have to be unique for each
            // child to get its own data back.
            if (!target && child.name() == name)
                target = &e;
        });
        // Called once the walk is over, because loading may change the list of children.
        if (target)
            target->FromJSON(saved);
    }
}

} // namespace Core

// ---------------------------------------------------------------- gift box

void GiftBox::Init()
{
    IOSimpleTap::Init();
    id = ID::FOOD;
    onReleaseFilter.AddInteractors({ID::GROUNDSURFACE, ID::CONVEYOR_BELT, ID::DUSTBIN});
}

JsonNode GiftBox::ToJSON(JsonNode node)
{
    JsonNode out = IOSimpleTap::ToJSON(node);
    if (IObject* gift = giftObj ? giftObj->GetComponent<IObject>() : nullptr)
        if (JsonNode n = gift->ToJSON({}))
            out.Set("giftObj", n);
    return out;
}

void GiftBox::FromJSON(JsonNode node)
{
    JsonNode saved = node["giftObj"];
    if (!saved)
        return;
    InteractiveSystem* host = iSystem.Get();
    IObject* made = host ? host->GenerateIObject(saved) : nullptr;
    // Nothing has been replaced so far, so the box keeps the gift it already had.
    if (!made)
        return;
    // The creation has released it onto whatever lay below; its place is the saved one, inside.
    made->transform().SetPosition(saved["pos"].AsVector3(made->transform().position()));
    made->SetParent(this);
    SceneObject* old = giftObj.Get();
    giftObj = made->object();
    made->object()->SetActive(false);
    // The former gift goes last, when `giftObj` already points to the new one, and only if the two
    // differ.
    if (old && old != made->object())
        World::Current().Destroy(old);
}

bool GiftBox::OnTap(Vector2, int)
{
    if (SceneObject* gift = giftObj.Get()) {
        Transform& t = gift->transform();
        // The box is destroyed at the end of ShowObject and would take a gift still below it
        // along. The world position is kept; just the depth changes afterwards.
        t.SetParent(iSystem ? &iSystem->transform() : nullptr, true);
        Vector3 p = t.position();
        t.SetPosition({p.x, p.y, GIFT_Z});
    }
    StartCoroutine(DelayAnim());
    return true;
}

Routine GiftBox::DelayAnim()
{
    // Counted from the tap, the puff plays after PUFF_DELAY, the gift appears one SHOW_DELAY
    // later, and the box goes after a second SHOW_DELAY.
    co_await Seconds{PUFF_DELAY};
    if (Animator* a = PoofAnim ? PoofAnim->GetComponent<Animator>() : nullptr)
        a->Play("anim0");
    StartCoroutine(ShowObject());
}

Routine GiftBox::ShowObject()
{
    co_await Seconds{SHOW_DELAY};
    if (SceneObject* gift = giftObj.Get()) {
        gift->SetActive(true);
        // NOTE: a gift that was hidden when the host handed itself over has no host: it would be
        // shown and never picked up.
        if (IObject* o = gift->GetComponent<IObject>())
            o->SetISystem();
    }
    co_await Seconds{SHOW_DELAY};
    World::Current().Destroy(object());
}

// ---------------------------------------------------------------- bubbles

void IOBubble::Init()
{
    IOSimpleTap::Init();
    StartCoroutine(FloatBubbleX());
    // Gives a bubble that nobody taps an end as well.
    StartCoroutine(AutoDestroyBubble(Random::Range(MIN_LIFETIME, MAX_LIFETIME)));
}

// Adds nothing to the node, so a bubble puts no data of its own into a save.
JsonNode IOBubble::ToJSON(JsonNode node) { return node; }

bool IOBubble::OnTap(Vector2, int)
{
    currentState = Next(currentState);
    UpdateState();
    TapTapSound();
    StartCoroutine(Pop());
    return true;
}

Routine IOBubble::FloatBubbleX()
{
    constexpr float DRIFT = 0.08f;
    constexpr float GROWTH = 0.001f;
    constexpr float FADE_RATE = 0.02f;
    Vector2 drift{Random::Range(-0.3f, 0.3f), Random::Range(0.2f, 0.3f)};
    SetLocalScale({0.3f, 0.3f, 0.3f});
    float alpha = 0;
    // `alpha` only measures time here: at 0.02 a second it passes 1 after about 50 seconds. Drift
    // and growth are per frame instead; a drift of 0.3 moves the bubble by 0.024 each frame.
    while (alpha <= 1) {
        co_await EndOfFrame{};
        Vector3 p = Position();
        SetPosition({p.x + DRIFT * drift.x, p.y + DRIFT * drift.y, p.z});
        alpha += FADE_RATE * Time::deltaTime();
        Vector3 s = LocalScale();
        SetLocalScale({s.x + GROWTH, s.y + GROWTH, s.z});
    }
}

Routine IOBubble::AutoDestroyBubble(float lifetime)
{
    co_await Seconds{lifetime};
    currentState = Next(currentState);
    UpdateState();
    // Leaves the new state visible for a moment before the object disappears.
    co_await Seconds{POP_SECONDS};
    World::Current().Destroy(object());
}

Routine IOBubble::Pop()
{
    co_await Seconds{POP_SECONDS};
    World::Current().Destroy(object());
}

bool IOBubbleMachine::OnTap(Vector2, int)
{
    int before = currentState;
    currentState = Next(currentState);
    UpdateState();
    // The state before the step decides: 0 starts the blowing, anything else stops it. SpawnBubble
    // loops without end, so stopping the coroutines is what ends it.
    if (before == 0)
        StartCoroutine(SpawnBubble());
    else
        StopAllCoroutines();
    return true;
}

Routine IOBubbleMachine::SpawnBubble()
{
    for (;;) {
        // Empty slots are not counted, so each usable template has the same chance. Counted anew
        // every round, the list may change while the machine runs.
        int usable = 0;
        for (const auto& t : Items)
            usable += t != nullptr;
        if (usable == 0) {
            Log::Warning("'" + object()->name() + "': no bubble templates (Items); it blows nothing");
            co_return;
        }
        // With Items holding A, an empty slot and B, `usable` is 2. A pick of 1 drops to 0 at A,
        // passes the empty slot unchanged and chooses B.
        int pick = Random::Range(0, usable);
        const Template* chosen = nullptr;
        for (const auto& t : Items)
            if (t && pick-- == 0)
                chosen = t.get();
        Vector3 p = transform().position();
        SceneObject* host = iSystem ? iSystem->object() : nullptr;
        SceneObject* bubble =
            World::Current().Instantiate(*chosen, {p.x, p.y + SPAWN_HEIGHT, SPAWN_Z}, Quaternion::Identity(), host);
        // The bubble was created below the host, so it can find that host among its parents.
        if (IObject* o = bubble->GetComponent<IObject>())
            o->SetISystem();
        co_await Seconds{SPAWN_SECONDS};
    }
}

// ---------------------------------------------------------------- TV and remote, butterfly

namespace Core::Entities {

void IOTV::Init() { id = ID::TV; }

bool IOTV::OnObstructInteractee(IObject* interactee)
{
    if (!handleObstruct || !interactee || interactee->Bottom() < Bottom())
        return false;
    // Lands level with the bottom of the TV and one unit in front: a TV at z 4 gives z 3.
    interactee->DropTo(Bottom(), transform().position().z - 1);
    return true;
}

void IOTV::StepState()
{
    currentState = Next(currentState);
    UpdateState();
}

void IOTVRemote::Init()
{
    IOSimple::Init();
    id = ID::TV_REMOTE;
    onReleaseFilter.AddInteractors({ID::CHARACTER_HAND});
}

bool IOTVRemote::OnTap(Vector2, int)
{
    if (!pickSound.empty() && iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot(pickSound, 1);
    // The tap counts as handled even when there is no TV to step.
    if (IOTV* set = tv.Get())
        set->StepState();
    return true;
}

void IOButterfly::Init()
{
    IOSimple::Init();
    origZ = transform().position().z;
    id = ID::BUTTERFLY;
    // Cleared after the base Init, so nothing that call put into the filter remains.
    onReleaseFilter.Reset();
}

void IOButterfly::OnReleased()
{
    Vector3 p = Position();
    // Restores the depth noted in Init and keeps x and y, so the butterfly stays where it was let
    // go.
    SetPosition({p.x, p.y, origZ});
    hoverInteractor = nullptr;
}

} // namespace Core::Entities

// ---------------------------------------------------------------- clock

void BedTimeClock::OnCreated()
{
    // InvokeRepeating finds the method by this name, so the two strings must stay the same.
    RegisterMethod("getTime", [this] { getTime(); });
}

void BedTimeClock::OnFirstFrame() { InvokeRepeating("getTime", FIRST_SECONDS, REPEAT_SECONDS); }

void BedTimeClock::getTime()
{
    if (engine::Text* t = label.Get())
        t->text = ClockText(engine::LocalClock::Now());
}

std::string BedTimeClock::ClockText(const engine::LocalDateTime& now)
{
    // Midnight and noon both give 0 here and are shown as 12: 0:05 becomes "12 05 am", 12:30 "12
    // 30 pm" and 13:07 "01 07 pm".
    int hour = now.hour % 12;
    if (hour == 0)
        hour = 12;
    return dualNumber(hour) + " " + dualNumber(now.minute) + " " + (now.hour < 12 ? "am" : "pm");
}

std::string BedTimeClock::dualNumber(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// ---------------------------------------------------------------- state behaviours

namespace {
IDayNightSwitchLink* DayNightSwitchOf(const Animator& animator)
{
    // Null when the animator has no object or that object carries no switch; the hooks then do
    // nothing.
    return animator.object() ? animator.object()->GetComponent<IDayNightSwitchLink>() : nullptr;
}

void ShowChildren(const Animator& animator, bool show)
{
    SceneObject* o = animator.object();
    if (!o)
        return;
    // Refs: a child's hooks, run as it shows, may change the children.
    std::vector<engine::Ref<SceneObject>> children;
    for (const auto& child : o->children())
        children.emplace_back(child.get());
    // A child destroyed by an earlier child's hook is skipped, and one added meanwhile is not
    // touched.
    for (auto& child : children)
        if (SceneObject* c = child.Get(); c && !c->isDestroyed())
            c->SetActive(show);
}
} // namespace

void DayNightSwitchBehaviour::OnStateEnter(Animator& animator, const std::string&, int)
{
    // Taps stay off until OnStateExit, so the switch cannot be tapped again in the middle of this
    // state.
    if (IDayNightSwitchLink* s = DayNightSwitchOf(animator))
        s->SetCanTap(false);
}

void DayNightSwitchBehaviour::OnStateExit(Animator& animator, const std::string&, int)
{
    if (IDayNightSwitchLink* s = DayNightSwitchOf(animator))
        s->SetCanTap(true);
}

void ShowWhilePlayingBehaviour::OnStateEnter(Animator& animator, const std::string&, int) { ShowChildren(animator, true); }

void ShowWhilePlayingBehaviour::OnStateExit(Animator& animator, const std::string&, int) { ShowChildren(animator, false); }
