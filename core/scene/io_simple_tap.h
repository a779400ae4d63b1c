#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/audio_object.h"
#include "core/scene/io_simple.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"

// An object that steps through numbered states, one per tap: it shows the state through one child
// object per state or through its animator, plays the state's sound and saves the state. It makes
// no pick-up or landing sound of its own. A static tap object passes pointers on, so the finger can
// still scroll the scene over it.
class IOSimpleTap : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("States", &IOSimpleTap::States);
        f.Field("tapSounds", &IOSimpleTap::tapSounds);
        f.Field("taptapSounds", &IOSimpleTap::taptapSounds);
        f.Field("totalStates", &IOSimpleTap::totalStates);
        f.Field("currentState", &IOSimpleTap::currentState);
        f.Field("audioS", &IOSimpleTap::audioS);
        f.Field("audio3D", &IOSimpleTap::audio3D);
        f.Field("simulateTapOnStart", &IOSimpleTap::simulateTapOnStart);
        f.Field("animator", &IOSimpleTap::animator);
        f.Field("tapTriggers", &IOSimpleTap::tapTriggers);
    }

    int CurrentState() const { return currentState; }
    void SetCurrentState(int state) { currentState = state; }

    // Registers PlayAnimationSound for animation events.
    void OnCreated() override;
    void Init() override;
    // Always a new node: the base keys (when the base saves the object at all), "name", and "state"
    // as a decimal string.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // "state" (a number or a numeric string) becomes the current state, shown at once.
    void FromJSON(engine::JsonNode node) override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;
    // The next state, its sound and the 3D source switched; false over one of `children`, so the tap
    // reaches the next object under the finger.
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    // ---- virtual operations added here
    // Wraps the state into 0 .. totalStates - 1 and shows it. Derived classes extend it.
    virtual void UpdateState();
    // Animation events may name it; it does nothing.
    virtual void PlayAnimationSound(const std::string& soundName);

    // Objects over which a tap is not taken; filled by derived classes.
    std::vector<engine::Ref<IObject>> children;
    std::vector<engine::Ref<engine::SceneObject>> States;
    std::vector<std::string> tapSounds; // kept with the templates; not played by this class
    std::vector<AudioObject> taptapSounds;
    int totalStates = 0;
    int currentState = 0;
    engine::Ref<engine::AudioSource> audioS;
    engine::Ref<engine::AudioSource> audio3D;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> tapClips;
    bool simulateTapOnStart = true;
    engine::Ref<engine::Animator> animator;
    std::vector<std::string> tapTriggers;

protected:
    // The sound of the current state: a clip on the own source, else a one-shot through the host.
    void TapTapSound();
};
