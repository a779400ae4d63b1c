#pragma once

#include <vector>

#include "engine/core/fields.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ToggleGroup;

// An on/off control; a click flips it while it is interactable. `graphic` (the check mark) is
// shown through its state alpha: 1 when on, 0 when off.
//
// In an active group, switching one on switches the group's others off (each of them fires its
// own event), and switching the only one that is on off is refused (nothing changes, nothing
// fires) unless the group allows it.
class Toggle : public Selectable, public PointerClickHandler {
public:
    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged; // fired only on a real change

    bool isOn() const { return on; }
    void SetIsOn(bool value);
    // The same rules, no event: for code putting a state on screen that nobody decided just now.
    void SetIsOnWithoutNotify(bool value);

    ToggleGroup* group() const { return groupRef.Get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClicked(PointerEventData& e) override;
    void OnEnabled() override;
    void OnDisabled() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        Selectable::Describe(f);
        f.Field("isOn", &Toggle::on)
            .Field("group", &Toggle::groupRef)
            .Field("graphic", &Toggle::graphic)
            .Field("onValueChanged", &Toggle::onValueChanged);
    }

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowGraphic();
    ToggleGroup* activeGroup() const;

    bool on = false;
    Ref<ToggleGroup> groupRef;   // "group" in files
    Ref<ToggleGroup> registered; // the group it is a member of now (while enabled)
};

// Keeps at most one of its toggles on, and, unless `allowSwitchOff`, exactly one once it has
// started (the first member is switched on then if none is). Toggles join it while they are
// enabled; a toggle that joins switched on switches the members on before it off, quietly (two
// toggles saved on in a file end with the later one on).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    bool anyTogglesOn() const;
    // The members that are on, in joining order.
    std::vector<Toggle*> activeToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Switches every member but `toggle` off.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    void EnsureValidState();

    void OnFirstFrame() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    }

    // ---- engine internals (toggles)
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    bool AnyOtherOn(const Toggle& toggle) const;

private:
    std::vector<Ref<Toggle>> toggles;
};

} // namespace engine
