/*
 * Keeps one process-wide ordered list of layer names and converts between names and positions in
 * it. SetLayers filters and replaces the whole list; the lookups search or index it at call time,
 * so their answers can change after it. Value lookups fall back to the position of "Default",
 * which SetLayers makes sure is present.
 */
#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/sorting_layers.h"

namespace engine {

namespace {
std::vector<std::string>& Names()
{
    // Built on first use, so "Default" is there even before any SetLayers call.
    static std::vector<std::string> names{"Default"};
    return names;
}

int IndexOf(std::string_view name)
{
    const auto& names = Names();
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
} // namespace

const std::vector<std::string>& SortingLayer::layers() { return Names(); }

void SortingLayer::SetLayers(std::vector<std::string> names)
{
    std::vector<std::string> kept;
    kept.reserve(names.size() + 1);
    for (auto& n : names) {
        if (n.empty()) {
            Log::Warning("Sorting layer with an empty name ignored");
            continue;
        }
        if (std::find(kept.begin(), kept.end(), n) != kept.end()) {
            Log::Warning("Sorting layer \"" + n + "\" listed twice; the later one is ignored");
            continue;
        }
        kept.push_back(std::move(n));
    }
    // {"A", "", "B", "A"} ends as {"Default", "A", "B"}, which gives "B" the value 2.
    if (std::find(kept.begin(), kept.end(), "Default") == kept.end())
        kept.insert(kept.begin(), "Default");
    Names() = std::move(kept);
}

int SortingLayer::GetLayerValueFromName(std::string_view name)
{
    int i = IndexOf(name);
    return i >= 0 ? i : IndexOf("Default");
}

int SortingLayer::GetLayerValueFromID(int id)
{
    return id >= 0 && id < static_cast<int>(Names().size()) ? id : IndexOf("Default");
}

int SortingLayer::NameToID(std::string_view name) { return GetLayerValueFromName(name); }

std::string SortingLayer::IDToName(int id)
{
    // Empty can't be mistaken for a layer, as SetLayers stores no empty name.
    return id >= 0 && id < static_cast<int>(Names().size()) ? Names()[id] : std::string();
}

bool SortingLayer::IsValid(std::string_view name) { return IndexOf(name) >= 0; }

} // namespace engine
