// Weak stand-in for the layer-name table until the physics area defines LayerMask. The real
// definition wins wherever it is linked; this one only knows the built-in names.
#include <string>

#include "engine/core/layers.h"

namespace engine {

__attribute__((weak)) int LayerMask::NameToLayer(std::string_view name)
{
    if (name == "Default")
        return 0;
    if (name == "Layer_8")
        return 8;
    if (name == "Layer_9")
        return 9;
    return -1;
}

} // namespace engine
