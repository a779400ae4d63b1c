#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/scene/io_simple.h"
#include "core/scene/io_simple_tap.h"
#include "engine/animation/animator.h"
#include "engine/core/asset.h"
#include "engine/services/device.h"
#include "engine/ui/text.h"

namespace Core {

// A door of a cupboard or a room: two state objects (closed, open) and a touch area for each, so
// that an open door takes taps only on its open leaf. The entities directly below it (the shelves
// it closes over) are saved inside its node. Its Init replaces the tap object's: its kind is its
// template's.
class IODoor : public IOSimpleTap {
public:
    static constexpr int CLOSED = 0;
    static constexpr int OPEN = 1;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimpleTap::Describe(f);
        f.Field("Open", &IODoor::Open);
        f.Field("Close", &IODoor::Close);
        f.Field("OpenColliderOffset", &IODoor::OpenColliderOffset);
        f.Field("openSize", &IODoor::openSize);
        f.Field("CloseColliderOffset", &IODoor::CloseColliderOffset);
        f.Field("closeSize", &IODoor::closeSize);
    }

    // The filter ({SIMPLE} when static), its own animator, the state objects ("Incorrect States"
    // unless there are two), the closed box as the touch collider has it, the entities directly
    // below given the door's host, then the starting state when simulateTapOnStart.
    void Init() override;
    // The tap object's node made from nothing, plus "children": the node of every entity directly
    // below (inactive ones too), empty ones left out.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // The state, then each node of "children" to the entity directly below of the node's "name".
    void FromJSON(engine::JsonNode node) override;
    // False over one of `children`; otherwise the next state, silently. True.
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
    // The state shown, and the touch box of a closed or open door with it, however the state came.
    void UpdateState() override;

    engine::Ref<engine::SceneObject> Open;
    engine::Ref<engine::SceneObject> Close;
    engine::Vector2 OpenColliderOffset;
    engine::Vector2 openSize;
    engine::Vector2 CloseColliderOffset;
    engine::Vector2 closeSize;

private:
    void ApplyTouchBox();
    bool closedBoxKnown = false;
};

} // namespace Core

// A wrapped present: a tap opens it. The gift inside is hidden until then; it comes out at the
// front of the scene, a puff plays, and the box is gone.
class GiftBox : public IOSimpleTap {
public:
    static constexpr float GIFT_Z = -0.2f;
    static constexpr float PUFF_DELAY = 0.5f; // seconds from the tap to the puff
    static constexpr float SHOW_DELAY = 0.1f; // from the puff to the gift, and from there to the box's end

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimpleTap::Describe(f);
        f.Field("PoofAnim", &GiftBox::PoofAnim);
        f.Field("giftObj", &GiftBox::giftObj);
    }

    // The tap object's, then kind FOOD and the surfaces, belt and dustbin in the filter.
    void Init() override;
    // The tap object's node plus "giftObj", the gift's own node.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Only "giftObj": the gift made again from it, inside the box and hidden, in place of the
    // template's; when it cannot be made the template's stays.
    void FromJSON(engine::JsonNode node) override;
    // Opens the box; the state does not change.
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    engine::Ref<engine::SceneObject> PoofAnim;
    engine::Ref<engine::SceneObject> giftObj;

protected:
    engine::Routine DelayAnim();
    engine::Routine ShowObject();
};

// A soap bubble: it drifts up and sideways and grows, and pops (its next state, the popped look)
// by itself after 1 to 15 s or when tapped, going 0.2 s after.
class IOBubble : public IOSimpleTap {
public:
    static constexpr float POP_SECONDS = 0.2f;
    static constexpr float MIN_LIFETIME = 1;
    static constexpr float MAX_LIFETIME = 15;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimpleTap::Describe(f);
    }

    // The tap object's, then the drift and the pop with a random lifetime.
    void Init() override;
    // Never saved: a bubble comes from its machine and has no template of its own to be made from.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

protected:
    // Per frame, not per second: 0.08 of a step of (rx, ry) and 0.001 of scale each frame, for as
    // long as its counter (0.02 a second) stays at 1 or below, which outlasts any bubble.
    engine::Routine FloatBubbleX();
    engine::Routine AutoDestroyBubble(float lifetime);
    engine::Routine Pop();
};

// Blows a bubble every 0.5 s while it is on (a tap from state 0 starts it, the next tap stops it).
class IOBubbleMachine : public IOSimpleTap {
public:
    static constexpr float SPAWN_SECONDS = 0.5f;
    static constexpr float SPAWN_HEIGHT = 0.4f;
    // In front of everything, a held object included.
    static constexpr float SPAWN_Z = -46;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimpleTap::Describe(f);
        f.Field("Items", &IOBubbleMachine::Items);
    }

    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    // The bubbles it blows, one picked at random each time.
    std::vector<std::shared_ptr<engine::Template>> Items;

protected:
    engine::Routine SpawnBubble();
};

namespace Core::Entities {

// A television: a tap object that steps on its own taps and its remote's. Its Init sets only its
// kind: its states and animator are its template's as they stand. It stops objects dropped over it
// at its foot, in front of it.
class IOTV : public IOSimpleTap {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimpleTap::Describe(f);
        f.Field("handleObstruct", &IOTV::handleObstruct);
    }

    void Init() override;
    // An object whose bottom is not below the TV's lands with its bottom on the TV's, one unit in
    // front of it (true); otherwise false.
    bool OnObstructInteractee(IObject* interactee) override;
    // One state on: what its remote does.
    void StepState();

    bool handleObstruct = true;
};

// The TV's remote: a plain object that clicks and steps its TV when tapped, and makes no sound when
// picked up.
class IOTVRemote : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("tv", &IOTVRemote::tv);
    }

    // The plain object's, kind TV_REMOTE, and a hand may take it.
    void Init() override;
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
    void PlayPickSound() override {}

    engine::Ref<IOTV> tv;
};

// A butterfly: let go, it stays where it is at the depth it had when it was set up; nothing takes it.
class IOButterfly : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("origZ", &IOButterfly::origZ);
    }

    void Init() override;
    void OnReleased() override;

    float origZ = 0;
};

} // namespace Core::Entities

// A bedside clock: its label shows the device's local time as "hh mm am", every 0.7 s from 1 s after
// it starts.
class BedTimeClock : public engine::Component {
public:
    static constexpr float FIRST_SECONDS = 1;
    static constexpr float REPEAT_SECONDS = 0.7f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("label", &BedTimeClock::label);
    }

    // Registers getTime for the timed invoke.
    void OnCreated() override;
    void OnFirstFrame() override;
    // The label takes ClockText of now.
    void getTime();
    // Twelve-hour time: "12 05 am" at 00:05, "01 07 pm" at 13:07.
    static std::string ClockText(const engine::LocalDateTime& now);
    // Two digits, with a leading "0" below 10.
    static std::string dualNumber(int n);

    engine::Ref<engine::Text> label;
};

// Put on an animator state: the travel module's day-night switch on the animator's object takes no
// tap while the state plays. An animator without that switch is left alone.
class DayNightSwitchBehaviour : public engine::StateBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const std::string& stateName, int layer) override;
    void OnStateExit(engine::Animator& animator, const std::string& stateName, int layer) override;
};

// Put on an animator state: the children of the animator's object show while the state plays and
// hide when it ends. The gadgets' looks that are not state objects (the puff of a gift box, the
// spinning rotors of a drone) come from it.
class ShowWhilePlayingBehaviour : public engine::StateBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const std::string& stateName, int layer) override;
    void OnStateExit(engine::Animator& animator, const std::string& stateName, int layer) override;
};
