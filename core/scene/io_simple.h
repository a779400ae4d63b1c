#pragma once

#include <string>

#include "core/scene/iobject.h"

// The plain draggable object: its own pick-up and landing sounds, and thrown away it comes back to
// where the scene had it instead of being parked in the trash.
class IOSimple : public IObject {
public:
    static inline const std::string DefaultPickSound = "book impact";
    static inline const std::string DefaultDropSound = "light object drop impact";
    static inline const std::string DefaultHeavySound = "heavy object impact sound";
    // Seconds a thrown-away object stays out of sight before it comes back.
    static constexpr float RESPAWN_SECONDS = 5;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("changePosition", &IOSimple::changePosition);
        f.Field("pickSound", &IOSimple::pickSound);
        f.Field("dropSound", &IOSimple::dropSound);
        f.Field("respawnable", &IOSimple::respawnable);
        f.Field("isHeavySound", &IOSimple::isHeavySound);
    }

    // Kind SIMPLE with the plain filter; both sound ids resolved against their defaults (which also
    // loads the clips for the scene).
    void Init() override;
    void PlayGroundHitSound() override;
    void PlayPickSound() override;
    // Wearables are parked (false); anything else respawns or, when not respawnable, is destroyed.
    bool OnDump() override;
    // While it waits out of sight to respawn, it is saved where it will come back (not 100 below,
    // from where it would never return).
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;

    // How far the object is moved down, out of sight, while it waits to respawn.
    engine::Vector3 changePosition{0, 100, 0};
    std::string pickSound;
    std::string dropSound;
    bool respawnable = true;
    bool isHeavySound = false;

protected:
    // Kind and the plain release filter, without the sounds.
    void InitKindAndFilter();
    engine::Routine Respawn();

private:
    bool respawning = false;
};

// A plain object that only lands on grounds, walls and boundaries.
class IOSimpleDrag : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
    }

    // Its sound ids stay as the template gives them (unresolved).
    void Init() override;
};
