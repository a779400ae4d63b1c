#include "engine/ui/debug_gui.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
std::vector<DebugLabel>& List()
{
    static std::vector<DebugLabel> labels;
    return labels;
}
} // namespace

void DebugGui::Label(Rect screen, std::string text) { Label(screen, std::move(text), 14, Color::White()); }

void DebugGui::Label(Rect screen, std::string text, int fontSize, Color color)
{
    // The frame-start clear lives in the UI system; the first label of a world brings it in.
    if (World* w = World::TryCurrent())
        UiSystem::Install(*w);
    List().push_back({screen, std::move(text), fontSize, color});
}

const std::vector<DebugLabel>& DebugGui::Labels() { return List(); }

void DebugGui::Clear() { List().clear(); }

} // namespace engine
