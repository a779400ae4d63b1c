/*
 * Init finds the owner component, turns its list of names into a table of state components by
 * position, then hands the owner to the states it found. SetState moves between entries of that
 * table, running the exit hook, then the enter hook, then recording the result. Only Init fills
 * the table, so Init or Ready has to run before a state can be selected.
 */
#include "core/framework/state_manager.h"

#include <algorithm>

#include "core/framework/extensions.h"
#include "core/framework/stub.h"

using engine::Fields;
using engine::JsonNode;
using engine::Ref;
using engine::Transform;

namespace Core::StateManagement {

namespace {
// Only the game runs the machine; the scene editing tool that would pass false does not exist here.
constexpr bool IS_PLAYING = true;
} // namespace

IObject* (*StateManager::ownerAsObject)(Component&) = nullptr;

JsonNode IState::ToJSON()
{
    JsonNode node = JsonNode::Object();
    node.Set("name", object()->name());
    return node;
}

void StateManager::Init()
{
    initialised = true;
    IStates.clear();
    target = nullptr;
    for (Component* c : GetComponents<Component>())
        if (dynamic_cast<StateManagerDelegate*>(c)) {
            target = c;
            break;
        }
    if (!target) {
        // Without an owner there are no names: keep no states rather than fail on every read.
        Stub::LogError("StateManager on '" + object()->name() + "' has no StateManagerDelegate; it has no states");
        return;
    }
    std::vector<std::string> names = StateNames();
    // Slots follow the owner's name order; a name without a child or state component keeps an
    // empty slot, so later indices do not shift.
    IStates.resize(names.size());
    Transform* states = Library::Extensions::TransformExtension::FindChildIncludingInactive(transform(), "States");
    if (states)
        for (size_t i = 0; i < names.size(); ++i)
            if (Transform* child = Library::Extensions::TransformExtension::FindChildIncludingInactive(*states, names[i]))
                IStates[i] = child->object()->GetComponent<IState>();
    IObject* owner = ownerAsObject ? ownerAsObject(*target) : nullptr;
    // Copy first: a state's OnInit may reach back into the machine.
    std::vector<Ref<IState>> entries = IStates;
    for (auto& s : entries)
        if (s)
            s->OnInit(owner, IS_PLAYING);
}

bool StateManager::Ready()
{
    // Init raises the flag before it can fail, so a machine without an owner is not searched and
    // logged again here.
    if (!initialised && !target)
        Init();
    return true;
}

const std::string& StateManager::UID()
{
    if (uid.empty())
        uid = object()->name() + std::to_string(object()->GetInstanceID());
    return uid;
}

StateManagerDelegate* StateManager::Target() const { return dynamic_cast<StateManagerDelegate*>(target.Get()); }

std::vector<std::string> StateManager::StateNames() const
{
    StateManagerDelegate* d = Target();
    return d ? d->GetStates() : std::vector<std::string>{};
}

IState* StateManager::GetState(int index) const
{
    if (index < 0 || index >= static_cast<int>(IStates.size()))
        return nullptr;
    return IStates[static_cast<size_t>(index)].Get();
}

void StateManager::SetState(const std::string& name)
{
    std::vector<std::string> names = StateNames();
    auto it = std::find(names.begin(), names.end(), name);
    // An unknown name becomes -1, for which GetState answers null: the current state exits and
    // none replaces it.
    SetState(it == names.end() ? -1 : static_cast<int>(it - names.begin()));
}

void StateManager::SetState(int index)
{
    IState* next = GetState(index);
    IState* current = currentState.Get();
    if (next == current)
        return;
    if (current)
        current->OnExit(next, IS_PLAYING);
    if (next)
        next->OnEnter(current, IS_PLAYING);
    // Recorded after both hooks, so CurrentState() still answers the outgoing state inside them.
    currentState = next;
    currentStateIndex = index;
}

void StateManager::ForgetCurrentState()
{
    currentState = nullptr;
    // Index 0 without a state is also the starting condition; ToggleStates({0, 1}) called next
    // picks 1.
    currentStateIndex = 0;
}

int StateManager::ToggleStates(const std::vector<int>& indices)
{
    if (indices.empty())
        return currentStateIndex;
    int next = indices.front();
    // With {0, 2, 5}, index 2 leads to 5, index 5 wraps to 0, and the unlisted index 1 leads to 0.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] == currentStateIndex) {
            next = indices[(i + 1) % indices.size()];
            break;
        }
    SetState(next);
    return next;
}

} // namespace Core::StateManagement
