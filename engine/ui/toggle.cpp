/*
 * Keeps each toggle's state, its check mark and its group's exclusivity in step. Toggle::Set asks
 * the group whether switching off is allowed, and after switching on has the group switch the
 * others off, which comes back through Set on each of them. That recursion ends there, since only
 * switching on notifies the group. Membership follows enabling: groupRef is the chosen group,
 * registered the one joined.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace engine {

ToggleGroup* Toggle::activeGroup() const
{
    ToggleGroup* g = registered.Get();
    // Exclusivity applies only while both the group and this toggle are active; otherwise the
    // toggle changes freely.
    return g && g->isActiveAndEnabled() && isActiveAndEnabled() ? g : nullptr;
}

void Toggle::Set(bool value, bool notify)
{
    if (value == on)
        return;
    ToggleGroup* g = activeGroup();
    // Refuses to switch off the last one that is on. A member being replaced passes, because the
    // new one already counts as on.
    if (!value && g && !g->allowSwitchOff && !g->AnyOtherOn(*this))
        return;
    // Must precede the group call: the others are allowed to go off only because AnyOtherOn finds
    // this one on.
    on = value;
    ShowGraphic();
    // The others switch off, and fire their events, before this toggle fires its own.
    if (on && g)
        g->NotifyToggleOn(*this, notify);
    if (notify)
        onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool value) { Set(value, true); }

void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::ShowGraphic()
{
    if (Graphic* g = graphic.Get())
        g->SetStateAlpha(on ? 1.f : 0.f);
}

void Toggle::SetGroup(ToggleGroup* g)
{
    // Leaves the old group before joining the new one, so the toggle is never listed in both. A
    // disabled toggle only records the choice, and OnEnabled does the joining.
    if (ToggleGroup* old = registered.Get())
        old->UnregisterToggle(*this);
    registered = nullptr;
    groupRef = g;
    if (g && isActiveAndEnabled()) {
        registered = g;
        g->RegisterToggle(*this);
    }
}

void Toggle::OnPointerClicked(PointerEventData&)
{
    if (isInteractable())
        SetIsOn(!on);
}

void Toggle::OnEnabled()
{
    Selectable::OnEnabled();
    ShowGraphic();
    if (ToggleGroup* g = groupRef.Get()) {
        registered = g;
        g->RegisterToggle(*this);
    }
}

void Toggle::OnDisabled()
{
    Selectable::OnDisabled();
    if (ToggleGroup* g = registered.Get())
        g->UnregisterToggle(*this);
    // With no registered group, a disabled toggle can be switched without group rules.
    registered = nullptr;
}

// ---------------------------------------------------------------- ToggleGroup

bool ToggleGroup::anyTogglesOn() const
{
    return std::any_of(toggles.begin(), toggles.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

bool ToggleGroup::AnyOtherOn(const Toggle& toggle) const
{
    return std::any_of(toggles.begin(), toggles.end(),
                       [&](const Ref<Toggle>& t) { return t && t.Get() != &toggle && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::activeToggles() const
{
    std::vector<Toggle*> out;
    for (const auto& t : toggles)
        if (t && t->isOn())
            out.push_back(t.Get());
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback)
{
    // By index: a member's listener may disable toggles, which leaves the group mid-walk.
    for (size_t i = 0; i < toggles.size(); ++i)
        if (Toggle* t = toggles[i].Get(); t && t != &toggle && t->isOn())
            t->Set(false, sendCallback);
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback)
{
    bool keep = allowSwitchOff;
    // Lifted for the walk, since Set would otherwise refuse to switch off the last member. The
    // previous setting is put back afterwards.
    allowSwitchOff = true;
    for (size_t i = 0; i < toggles.size(); ++i)
        if (Toggle* t = toggles[i].Get())
            t->Set(false, sendCallback);
    allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState()
{
    if (allowSwitchOff || anyTogglesOn())
        return;
    for (const auto& t : toggles)
        if (Toggle* first = t.Get()) {
            // Goes through SetIsOn, so the choice fires the toggle's event like any other change.
            first->SetIsOn(true);
            return;
        }
}

void ToggleGroup::OnFirstFrame() { EnsureValidState(); }

void ToggleGroup::RegisterToggle(Toggle& toggle)
{
    // Drops references to toggles that no longer exist, then adds this one only if it is not
    // listed yet, so registering twice is harmless.
    std::erase_if(toggles, [](const Ref<Toggle>& t) { return !t; });
    if (std::none_of(toggles.begin(), toggles.end(), [&](const Ref<Toggle>& t) { return t.Get() == &toggle; }))
        toggles.emplace_back(&toggle);
    // Writes the field directly instead of calling Set, so no event fires and no refusal applies.
    // If A is on and B joins switched on, A goes off silently.
    if (toggle.isOn())
        for (const auto& t : toggles)
            if (Toggle* other = t.Get(); other && other != &toggle && other->on) {
                other->on = false;
                other->ShowGraphic();
            }
}

void ToggleGroup::UnregisterToggle(Toggle& toggle)
{
    std::erase_if(toggles, [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

} // namespace engine
