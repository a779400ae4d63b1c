#pragma once

#include "core/scene/iobject.h"
#include "engine/animation/animator.h"
#include "engine/input/pointer.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"

// One arrow of the joystick panel: held while the finger that went down on it stays on it.
//
// NOTE: the engine delivers the release only to an element that is still active, so a panel hidden
// under a held finger would never hear it go up and would count the arrow held from then on; the
// press is forgotten whenever the element stops being enabled.
class JoystickButtonEvent : public engine::Component,
                            public engine::PointerDownHandler,
                            public engine::PointerUpHandler,
                            public engine::PointerExitHandler {
public:
    void OnPointerPressed(engine::PointerEventData& e) override;
    void OnPointerReleased(engine::PointerEventData& e) override;
    void OnPointerExited(engine::PointerEventData& e) override;
    void OnDisabled() override;

    bool Ispressed = false;
};

namespace Core {

class IOFly;

// A toy drone flown from the joystick panel of the scene's flight controller. Pressing it takes
// the controller, shows the panel and lifts it in front of the scene; the controller's stop lands
// it. It saves whether it has flown ("state" 1), and is restored playing that animation.
class IODrone : public IObject {
public:
    // Local depth of a drone under control: in front of everything but a held object.
    static constexpr float FLYING_Z = -40;
    // Seconds between the stop and the release.
    static constexpr float LANDING_DELAY = 0.2f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("fly", &IODrone::fly);
        f.Field("state", &IODrone::state);
        f.Field("canvas", &IODrone::canvas);
        f.Field("isPointing", &IODrone::isPointing);
        f.Field("isMoving", &IODrone::isMoving);
        f.Field("isRightPointing", &IODrone::isRightPointing);
        f.Field("flyingAnim", &IODrone::flyingAnim);
    }

    // Kind SIMPLE with the plain filter and GAP; the animator, the scene's controller and its panel,
    // which is hidden.
    void Init() override;
    // The base node (a new one when the base writes none) with "state" as a number.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // "state" plays its animation at once; Init runs again once the scene has finished loading.
    void FromJSON(engine::JsonNode node) override;
    // Takes the controller unless it flies this drone with its panel up; then the base handler (a
    // static drone keeps the pointer without being lifted).
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;

    // The landing: panel down, "anim0", upright, released 0.2 s later, static again a frame after.
    // It runs on the controller, which may outlive the drone: it checks the drone after each wait.
    engine::Routine OnStop();

    engine::Ref<IOFly> fly;
    int state = 0;
    engine::Ref<engine::Canvas> canvas;
    // The drone has a front: it is mirrored to face the way it flies.
    bool isPointing = false;
    // The drone tilts toward the way it flies.
    bool isMoving = false;
    bool isRightPointing = false;
    engine::Ref<engine::Animator> flyingAnim;

protected:
    engine::Routine Initializing();
    void ShowPanel(bool show);

private:
    bool reportedNoController = false;
};

// The scene's flight controller, one below the host: while an arrow of its panel is held it moves
// the drone under control at 7 units a second inside the host's area (5 units from its sides, 2
// from its top and bottom), and the camera follows sideways.
class IOFly : public IObject {
public:
    static constexpr float SPEED = 7;       // world units per second
    static constexpr float SIDE_MARGIN = 5; // world units inside the host's box
    static constexpr float TOP_MARGIN = 2;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("droneTransform", &IOFly::droneTransform);
        f.Field("canvas", &IOFly::canvas);
        f.Field("buttonUp", &IOFly::buttonUp);
        f.Field("buttonDown", &IOFly::buttonDown);
        f.Field("buttonLeft", &IOFly::buttonLeft);
        f.Field("buttonRight", &IOFly::buttonRight);
        f.Field("leftLimit", &IOFly::leftLimit);
        f.Field("rightLimit", &IOFly::rightLimit);
        f.Field("topLimit", &IOFly::topLimit);
        f.Field("bottomLimit", &IOFly::bottomLimit);
        f.Field("boxCollider", &IOFly::boxCollider);
        f.Field("droneFly", &IOFly::droneFly);
    }

    // Registers StopFlying for the panel's stop control.
    void OnCreated() override;
    // The limits from the host's box collider.
    void Init() override;
    // The base step, then the held arrows in the order right, left, up, down. Nothing moves while no
    // drone is under control or the panel is hidden.
    void IUpdate() override;
    // Lands the drone under control (its OnStop, run here).
    void StopFlying();
    bool IsPanelShown() const;

    engine::Ref<engine::Transform> droneTransform;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<JoystickButtonEvent> buttonUp;
    engine::Ref<JoystickButtonEvent> buttonDown;
    engine::Ref<JoystickButtonEvent> buttonLeft;
    engine::Ref<JoystickButtonEvent> buttonRight;
    float leftLimit = 0;
    float rightLimit = 0;
    float topLimit = 0;
    float bottomLimit = 0;
    engine::Ref<engine::BoxCollider2D> boxCollider;
    engine::Ref<IODrone> droneFly;

private:
    // Sideways by `step` (signed), turned and tilted that way, then the camera.
    void FlySideways(IODrone& drone, engine::Transform& t, float step);
    void FlyVertically(IODrone& drone, engine::Transform& t, float step);
};

} // namespace Core
