/*
 * Keeps one process-wide table of 32 layer names and turns names into indices and bit masks.
 * Lookups and SetLayerName share that table, so a renamed layer shows up in later lookups and
 * masks.
 */
#include <array>

#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int LAYER_COUNT = 32; // one bit each in an int mask

std::array<std::string, LAYER_COUNT>& Names()
{
    static std::array<std::string, LAYER_COUNT> names = [] {
        std::array<std::string, LAYER_COUNT> n;
        n[0] = "Default";
        n[8] = "Layer_8";
        n[9] = "Layer_9";
        return n;
    }();
    return names;
}
} // namespace

int LayerMask::NameToLayer(std::string_view name)
{
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them, layer 1 in the initial table.
    if (name.empty())
        return -1;
    const auto& names = Names();
    for (int i = 0; i < LAYER_COUNT; ++i)
        if (names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer)
{
    if (layer < 0 || layer >= LAYER_COUNT)
        return "";
    return Names()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names)
{
    unsigned mask = 0;
    // Unknown names add no bit: {"Default", "Layer_8"} gives 1 | 256 = 257, and a list with no
    // known name gives 0.
    for (std::string_view n : names)
        if (int layer = NameToLayer(n); layer >= 0)
            mask |= 1u << layer;
    return static_cast<int>(mask); // layer 31 makes it negative, as an int mask would be
}

void LayerMask::SetLayerName(int layer, std::string name)
{
    if (layer < 0 || layer >= LAYER_COUNT) {
        Log::Warning("Layer " + std::to_string(layer) + " is out of range 0-31; name \"" + name + "\" ignored");
        return;
    }
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

} // namespace engine
