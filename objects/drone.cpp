/*
 * Lets the player fly a drone with four held arrows and land it again. Pressing an IODrone writes
 * it and its transform into the scene's IOFly and shows the panel; from then on IOFly::IUpdate
 * reads the arrows and moves that transform inside limits taken from the host's box. StopFlying
 * runs the drone's OnStop, which hides the panel and releases the drone. Both sides share the
 * panel canvas, and its visibility is the switch: while it is down no arrow moves anything.
 */
#include "objects/drone.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/framework/scene_builder.h"
#include "core/framework/stub.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_scrolling_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

using engine::Animator;
using engine::BoxCollider2D;
using engine::Canvas;
using engine::JsonNode;
using engine::Log;
using engine::NextFrame;
using engine::PointerEventData;
using engine::Quaternion;
using engine::Ref;
using engine::Routine;
using engine::Seconds;
using engine::Time;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// ---------------------------------------------------------------- joystick button

void JoystickButtonEvent::OnPointerPressed(PointerEventData&) { Ispressed = true; }
void JoystickButtonEvent::OnPointerReleased(PointerEventData&) { Ispressed = false; }
// There is no enter handler, so a finger that slides off and back on does not count as held until
// it presses again.
void JoystickButtonEvent::OnPointerExited(PointerEventData&) { Ispressed = false; }
void JoystickButtonEvent::OnDisabled() { Ispressed = false; }

namespace Core {

namespace {
// The loader reports a load in progress; a scene opened straight through the engine has none.
bool SceneIsLoading()
{
    Systems::SceneBuilder* loader = Systems::SceneBuilder::Instance();
    return loader && loader->IsSceneLoading();
}

// A step is an interpolation toward one unit away with the step as its factor, so a frame longer
// than 1/7 s moves one unit, not more.
float Reach(float step) { return std::clamp(step, -1.f, 1.f); }

bool Held(const Ref<JoystickButtonEvent>& button)
{
    JoystickButtonEvent* b = button.Get();
    return b && b->Ispressed;
}
} // namespace

// ---------------------------------------------------------------- drone

void IODrone::Init()
{
    id = ID::SIMPLE;
    onReleaseFilter.AddInteractors({ID::DELETE, ID::GROUND, ID::WALL, ID::GROUNDSURFACE, ID::CHARACTER_HAND, ID::BOUNDARIES,
                                    ID::BASKET, ID::CHAIR, ID::DUSTBIN, ID::CONVEYOR_BELT, ID::GIFTPAPER, ID::GAP});
    flyingAnim = GetComponentInChildren<Animator>();
    fly = iSystem ? iSystem->GetComponentInChildren<IOFly>() : nullptr;
    // Without a controller `canvas` keeps the value it had, and ShowPanel works on that one.
    if (IOFly* controller = fly.Get())
        canvas = controller->canvas;
    ShowPanel(false);
}

void IODrone::ShowPanel(bool show)
{
    if (Canvas* c = canvas.Get())
        c->object()->SetActive(show);
}

JsonNode IODrone::ToJSON(JsonNode node)
{
    JsonNode out = IObject::ToJSON(node);
    if (!out)
        out = JsonNode::Object();
    out.Set("state", state);
    return out;
}

void IODrone::FromJSON(JsonNode node)
{
    if (!node)
        return;
    state = node["state"].AsInt();
    // Init has not run again yet at this point, so the animator is looked up here; otherwise the
    // restored animation could have nothing to play on.
    if (!flyingAnim)
        flyingAnim = GetComponentInChildren<Animator>();
    if (Animator* a = flyingAnim.Get())
        a->Play("anim" + std::to_string(state));
    StartCoroutine(Initializing());
}

Routine IODrone::Initializing()
{
    while (SceneIsLoading())
        co_await NextFrame{};
    Init();
}

IObject* IODrone::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    IOFly* controller = fly.Get();
    if (!controller) {
        if (!reportedNoController) {
            Log::Warning("'" + object()->name() + "': no flight controller (IOFly) below the host; the drone cannot fly");
            reportedNoController = true;
        }
    } else if (controller->droneFly.Get() != this || !controller->IsPanelShown()) {
        // Both refs are set together because IUpdate flies nothing when either is missing. The
        // same drone comes through here again after a landing, since droneFly still names it but
        // the panel is down.
        controller->droneFly = this;
        controller->droneTransform = &transform();
        ShowPanel(true);
        Vector3 p = LocalPosition();
        SetLocalPosition({p.x, p.y, FLYING_Z});
        if (Animator* a = flyingAnim.Get())
            a->Play("anim1");
        state = 1;
    }
    return IObject::OnPointerDown(worldPoint, pointerId);
}

Routine IODrone::OnStop()
{
    // NOTE: runs on the controller; the drone may be destroyed during either wait.
    Ref<IODrone> self = this;
    ShowPanel(false);
    if (Animator* a = flyingAnim.Get())
        a->Play("anim0");
    // Only a drone with isMoving is tilted by the fly methods, so any other keeps its rotation.
    if (isMoving)
        transform().SetRotation(Quaternion::Identity());
    // OnReleased runs with the drone not static; the flag comes back a frame later, if the drone
    // still exists. `state` stays 1, so a landed drone is still saved as flown.
    isStatic = false;
    co_await Seconds{LANDING_DELAY};
    if (!self)
        co_return;
    Stub::Log("Insidedededdddddd onstoippp");
    OnReleased();
    co_await NextFrame{};
    if (self)
        isStatic = true;
}

// ---------------------------------------------------------------- flight controller

void IOFly::OnCreated()
{
    IObject::OnCreated();
    RegisterMethod("StopFlying", [this] { StopFlying(); });
}

void IOFly::Init()
{
    constexpr float OPEN = std::numeric_limits<float>::infinity();
    boxCollider = iSystem ? iSystem->GetComponent<BoxCollider2D>() : nullptr;
    BoxCollider2D* area = boxCollider.Get();
    if (!area) {
        Log::Warning("'" + object()->name() + "': the host has no box collider; the drone flies without limits");
        leftLimit = bottomLimit = -OPEN;
        rightLimit = topLimit = OPEN;
        return;
    }
    engine::Bounds b = area->bounds();
    // A box from x -20 to 20 and y -6 to 6 gives limits of -15 to 15 and -4 to 4. The box must be
    // wider than 10 and higher than 4 for each low limit to stay below its high one.
    leftLimit = b.min().x + SIDE_MARGIN;
    rightLimit = b.max().x - SIDE_MARGIN;
    bottomLimit = b.min().y + TOP_MARGIN;
    topLimit = b.max().y - TOP_MARGIN;
}

bool IOFly::IsPanelShown() const
{
    Canvas* c = canvas.Get();
    return c && c->isActiveAndEnabled();
}

void IOFly::IUpdate()
{
    IObject::IUpdate();
    IODrone* drone = droneFly.Get();
    Transform* t = droneTransform.Get();
    // Before any drone was pressed there is nothing to fly; with the panel down the arrows are
    // gone from under the finger.
    if (!drone || !t || !IsPanelShown())
        return;
    // Opposite arrows are both applied: away from the limits their moves cancel out, and the one
    // handled last sets the way the drone faces.
    float s = SPEED * Time::deltaTime();
    if (Held(buttonRight))
        FlySideways(*drone, *t, s);
    if (Held(buttonLeft))
        FlySideways(*drone, *t, -s);
    if (Held(buttonUp))
        FlyVertically(*drone, *t, s);
    if (Held(buttonDown))
        FlyVertically(*drone, *t, -s);
}

void IOFly::FlySideways(IODrone& drone, Transform& t, float step)
{
    bool right = step > 0;
    // The flag records the side faced now, so the scale flips only on a change of direction: with
    // the flag false, x scale 1 becomes -1 on the first right step and stays there while right is
    // held.
    if (drone.isPointing && drone.isRightPointing != right) {
        drone.isRightPointing = right;
        t.SetLocalScale({-t.localScale().x, 1, 1});
    }
    if (drone.isMoving)
        t.SetRotation(Quaternion::Euler(0, 0, right ? -90.f : 90.f));
    Vector3 p = t.position();
    float move = Reach(step);
    // Each direction checks only the limit ahead of it. At x 14.9 with the limit at 15, a move of
    // 0.2 ends at 15.
    p.x = right ? std::min(p.x + move, rightLimit) : std::max(p.x + move, leftLimit);
    t.SetPosition(p);

    // The camera follows toward the side the drone is on, by the same step.
    engine::Camera* camera = iSystem ? iSystem->Camera() : nullptr;
    IOScrollingObject* scroller = iSystem ? iSystem->ScrollingListner() : nullptr;
    if (!camera || !scroller)
        return;
    // The drone's offset from the screen centre, in screen widths: a viewport x of 0.8 gives 0.3,
    // so the target moves right, even while the left arrow brings the drone back.
    float d = camera->WorldToViewportPoint(p).x - 0.5f;
    // NOTE: only the left arrow stops following once the drone is more than a screen off centre.
    if (!right && std::abs(d) > 1)
        return;
    float sign = d >= 0 ? 1.f : -1.f;
    Vector3 target = scroller->TargetPosition();
    // Uses the step itself, not Reach: for a step of 1.4 the drone moves 1 and the scroll target
    // 1.4.
    scroller->SetTargetPosition({target.x + sign * std::abs(step), target.y, target.z});
}

void IOFly::FlyVertically(IODrone& drone, Transform& t, float step)
{
    bool up = step > 0;
    Vector3 p = t.position();
    float move = Reach(step);
    p.y = up ? std::min(p.y + move, topLimit) : std::max(p.y + move, bottomLimit);
    t.SetPosition(p);
    if (drone.isMoving)
        t.SetRotation(Quaternion::Euler(0, 0, up ? 0.f : 180.f));
}

void IOFly::StopFlying()
{
    if (IODrone* drone = droneFly.Get())
        StartCoroutine(drone->OnStop());
}

} // namespace Core
