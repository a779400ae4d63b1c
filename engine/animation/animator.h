#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine {

class Animator;

// A named call made while a state plays, at a time in seconds from the state's start.
struct AnimationEvent {
    float time = 0;
    std::string function;
    MessageArg argument; // string, int, float, or none
};

struct AnimatorState {
    std::string name;
    float length = 0; // seconds; 0 when the state has no clip
    bool loop = false;
    std::vector<AnimationEvent> events; // sorted by time, file order among equal times
    std::vector<std::string> behaviours;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = -1; // index into states, -1 only when the layer has none
    float defaultWeight = 0;
    std::vector<AnimatorState> states;

    int FindState(std::string_view stateName) const;
};

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultBool = false; // bools and triggers
    int defaultInt = 0;
    float defaultFloat = 0;
};

struct AnimatorTransition {
    static constexpr int ANY_STATE = -1;

    int layer = 0;
    int from = ANY_STATE;
    int to = 0;
    int trigger = -1; // parameter index, -1 when none
    int boolParameter = -1;
    bool boolValue = true;
    bool atEnd = false;
};

// States, parameters and transitions, shared by every animator that plays them.
class AnimatorController : public Asset {
public:
    // Never null. Text that does not parse gives an empty controller, and a reference to a state or
    // parameter that does not exist is dropped; each problem is one log line.
    static std::shared_ptr<AnimatorController> FromJson(std::string_view text, std::string name);

    const std::vector<AnimatorLayer>& layers() const { return layerList; }
    const std::vector<AnimatorParameter>& parameters() const { return parameterList; }
    const std::vector<AnimatorTransition>& transitions() const { return transitionList; }
    int FindParameter(std::string_view parameterName) const;

private:
    std::vector<AnimatorLayer> layerList;
    std::vector<AnimatorParameter> parameterList;
    std::vector<AnimatorTransition> transitionList; // "any" ones first, then file order
};

// Code attached to an animator state by name. Each animator makes its own instance per state.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const std::string& /*stateName*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const std::string& /*stateName*/, int /*layer*/) {}
};

// Plays a controller's states: one current state per layer, advanced by frame time.
class Animator : public Component {
public:
    using BehaviourFactory = std::function<std::unique_ptr<StateBehaviour>()>;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("controller", &Animator::controllerAsset);
    }
    static void RegisterBehaviour(std::string name, BehaviourFactory factory);

    const std::shared_ptr<AnimatorController>& controller() const { return controllerAsset; }
    // Restarts every layer at its default state and every parameter at its default.
    void SetController(std::shared_ptr<AnimatorController> c);

    // Switches at once (the current state, its length and time read the new state right after);
    // enter and exit callbacks run when the animator is next evaluated.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);

    // Unknown names, and names of another type, are ignored. A trigger stays set until a
    // transition uses it or ResetTrigger clears it, so one set in the wrong state fires later.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    int layerCount() const;
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // "" and 0 for a layer that does not exist or has no state.
    std::string GetCurrentStateName(int layer = 0) const;
    float GetCurrentStateLength(int layer = 0) const;
    // Passes through the state so far (1.5: half-way through the second loop). A non-looping state
    // stops at 1; a state without a clip is always at 1.
    float GetCurrentNormalizedTime(int layer = 0) const;
    bool IsInState(std::string_view stateName, int layer = 0) const;

    // The first behaviour of type T on any state, or null.
    template <class T> T* GetBehaviour() const;

    void OnEnabled() override;
    void OnFrame() override;

private:
    struct Walk;
    struct ParameterValue {
        bool b = false;
        int i = 0;
        float f = 0;
    };
    struct LayerPlayback {
        int state = -1;
        float time = 0;      // seconds into the current pass
        int passes = 0;      // completed loops of a looping state
        bool fresh = true;   // events at the current time have not fired yet
        bool wrapped = false; // a looping state passed its end in the last advance
        bool enterPending = false;
        int entered = -1;    // the state whose enter callback ran (and exit has not)
        float weight = 0;
        unsigned generation = 0; // bumped on every state change, so a walk can tell it was overtaken
        std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours; // per state
    };

    void Build();
    void EnsureBuilt() const;
    void Restart();
    void EnterState(int layer, int state, float seconds);
    bool RunEnterExit(Walk& walk);
    bool Advance(Walk& walk, const AnimatorState& state, float dt);
    bool FireEvents(Walk& walk, const AnimatorState& state, float from, float to, bool inclusive);
    bool TakeTransition(Walk& walk);
    int FindTransition(int layer, bool atEnd) const;
    bool AtEnd(int layer) const;
    const AnimatorState* CurrentState(int layer) const;
    ParameterValue* FindValue(std::string_view name, AnimatorParameterType type);
    const ParameterValue* FindValue(std::string_view name, AnimatorParameterType type) const;

    std::shared_ptr<AnimatorController> controllerAsset;
    // Playback state is derived from the controller; `builtFor` tells when it must be rebuilt (the
    // field was set by a loader or a copy behind SetController's back). Held, not compared by
    // address, so that a freed controller's address reused by a new one cannot look current.
    std::shared_ptr<AnimatorController> builtFor;
    unsigned buildCount = 0;
    std::vector<LayerPlayback> playback;
    std::vector<ParameterValue> values;
    std::vector<std::string> reportedEvents; // receivers already reported missing
};

template <class T>
T* Animator::GetBehaviour() const
{
    EnsureBuilt();
    for (const auto& layer : playback)
        for (const auto& perState : layer.behaviours)
            for (const auto& b : perState)
                if (auto* t = dynamic_cast<T*>(b.get()))
                    return t;
    return nullptr;
}

// Registers "Animator" and "PlayableDirector".
void RegisterAnimationComponents();

} // namespace engine
