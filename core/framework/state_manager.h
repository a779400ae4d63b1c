#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/io/json.h"

class IObject;

namespace Core::StateManagement {

class IState;

// What the owner of a state machine tells it. Implemented by a component on the machine's object.
class StateManagerDelegate {
public:
    virtual ~StateManagerDelegate() = default;
    // The state names; a state's index is its position here.
    virtual std::vector<std::string> GetStates() = 0;
    // Adds the owner's state component to a state object while states are set up.
    virtual IState* AddStateComponent(engine::SceneObject& stateObject) = 0;
};

// One state: a component on a child of "States".
class IState : public engine::Component {
public:
    virtual void OnInit(IObject* /*owner*/, bool /*isPlaying*/) {}
    virtual void OnEnter(IState* /*previous*/, bool /*isPlaying*/) {}
    virtual void OnExit(IState* /*next*/, bool /*isPlaying*/) {}
    virtual void OnReset() {}
    // {"name": the state object's name}.
    virtual engine::JsonNode ToJSON();
    virtual void FromJSON(engine::JsonNode /*node*/) {}
    virtual void OnTap() {}
};

// A small state machine whose states are the IState components on the children of "States",
// named by the owner (the StateManagerDelegate on the same object).
class StateManager : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("uid", &StateManager::uid);
    }

    void Init();
    // Initialises on first use; always true.
    bool Ready();
    // `uid`, or the object's name followed by its instance id when empty.
    const std::string& UID();
    StateManagerDelegate* Target() const;
    std::vector<std::string> StateNames() const;

    IState* GetState(int index) const;
    IState* CurrentState() const { return currentState.Get(); }
    int CurrentStateIndex() const { return currentStateIndex; }
    int StateCount() const { return static_cast<int>(IStates.size()); }

    void SetState(const std::string& name);
    void SetState(int index);
    // Leaves the machine without a current state and runs no exit: the owner starts over without
    // the state it had (a character coming back into a scene).
    void ForgetCurrentState();
    // The element after the current index in `indices` (wrapping), or the first; entered and answered.
    int ToggleStates(const std::vector<int>& indices);

    std::string uid;

    // The owner the states get at OnInit: the delegate when it is an IObject, else none. IObject lives
    // in the scene core above this machine, so the scene core's registration sets the test; unset,
    // states get none.
    static IObject* (*ownerAsObject)(engine::Component& delegate);

private:
    engine::Ref<IState> currentState;
    int currentStateIndex = 0;
    engine::Ref<engine::Component> target; // the delegate, as the component it is
    std::vector<engine::Ref<IState>> IStates;
    bool initialised = false;
};

} // namespace Core::StateManagement
