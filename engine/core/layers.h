#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// Named physics layers: 0 "Default", 8 "Layer_8", 9 "Layer_9"; others may be named at start-up.
class LayerMask {
public:
    static int NameToLayer(std::string_view name); // -1 when unknown
    static std::string LayerToName(int layer);     // "" when unnamed
    static int GetMask(std::initializer_list<std::string_view> names);
    static void SetLayerName(int layer, std::string name);
};

} // namespace engine
