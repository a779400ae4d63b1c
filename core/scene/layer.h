#pragma once

#include <string_view>

// The two physics layers of the scene core.
struct Layer {
    // Every entity's own object and every object's interactee collider: drop and hover sensing.
    static constexpr std::string_view INTERACTABLE_8 = "Layer_8";
    // Touch colliders: what a finger can hit.
    static constexpr std::string_view TOUCHABLE_9 = "Layer_9";
};
