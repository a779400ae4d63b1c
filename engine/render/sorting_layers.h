#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The ordered list of sorting layer names; a renderer in a later layer draws over one in an
// earlier layer whatever their orders. "Default" is always present and first unless the list set
// puts it elsewhere.
//
// A layer's id is its position in the list, so ids and values coincide here. Renderers store the
// name, not the id, so re-ordering the list never points a renderer at another layer.
class SortingLayer {
public:
    static const std::vector<std::string>& layers();
    // Names that are empty or repeated are dropped with a warning; "Default" is put first when the
    // list lacks it.
    static void SetLayers(std::vector<std::string> names);

    // 0 (the "Default" position, when first) for an unknown name, as renderers of an unknown layer
    // draw with the default layer.
    static int GetLayerValueFromName(std::string_view name);
    static int GetLayerValueFromID(int id);
    static int NameToID(std::string_view name);
    // "" for an id outside the list.
    static std::string IDToName(int id);
    static bool IsValid(std::string_view name);
};

} // namespace engine
