#pragma once

// What the gadgets ask of objects of the themed modules, which sit above this library. The module's
// class implements the interface; the gadget finds it among the components of the object it works
// on and skips its call when there is none.

// The travel module's day-night switch: it takes no tap while its animation runs.
class IDayNightSwitchLink {
public:
    virtual ~IDayNightSwitchLink() = default;
    virtual void SetCanTap(bool canTap) = 0;
};
