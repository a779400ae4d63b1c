#include "engine/ui/ui_system.h"

#include <cmath>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/event_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/debug_gui.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Visits every active object below `o` with its frame and its parent's, parents before children,
// in child order: the draw order inside a canvas. A disabled canvas below hides its tree.
template <class Visit>
void WalkBelow(const SceneObject& o, const UiFrame& frame, Visit& visit)
{
    for (const auto& child : o.children()) {
        if (!child->activeSelf() || child->isDestroyed())
            continue;
        if (const auto* nested = child->GetComponent<Canvas>(); nested && !nested->enabled())
            continue;
        UiFrame f = ChildUiFrame(frame, *child);
        visit(*child, f, frame);
        WalkBelow(*child, f, visit);
    }
}

template <class Visit>
void WalkCanvas(const Canvas& canvas, Visit& visit)
{
    UiFrame root = CanvasRootFrame(canvas);
    visit(*canvas.object(), root, root);
    WalkBelow(*canvas.object(), root, visit);
}

// One buffer per caller, so that none of them can pull the list from under another.
enum class Buffer { FrameStart, Raycast, DrawList };
std::vector<Canvas*>& CanvasBuffer(Buffer which)
{
    static std::vector<Canvas*> buffers[3];
    return buffers[static_cast<int>(which)];
}

struct UiSystemState {
    World* world = nullptr;
    UiRaycaster raycaster;

    ~UiSystemState()
    {
        // NOTE: the event system may already be gone with the world's other hooks; then current() is null.
        if (EventSystem* es = EventSystem::Current())
            es->RemoveRaycaster(raycaster);
    }

    void FrameStart()
    {
        DebugGui::Clear();
        if (EventSystem* es = EventSystem::Current())
            es->AddRaycaster(raycaster);
        std::vector<Canvas*>& canvases = CanvasBuffer(Buffer::FrameStart);
        Canvas::GetRootCanvases(canvases);
        for (Canvas* c : canvases) {
            c->DriveRootTransform();
            auto sync = [&](SceneObject& o, const UiFrame&, const UiFrame& parent) {
                if (auto* rt = o.GetComponent<RectTransform>(); rt && &o != c->object())
                    rt->SyncWithParentRect(parent.rect);
            };
            WalkCanvas(*c, sync);
        }
    }
};

std::weak_ptr<UiSystemState>& Current()
{
    static std::weak_ptr<UiSystemState> state;
    return state;
}

} // namespace

void UiSystem::Install(World& world)
{
    std::shared_ptr<UiSystemState> state = Current().lock();
    if (!state || state->world != &world) {
        state = std::make_shared<UiSystemState>();
        state->world = &world;
        Current() = state;
        // The hook owns the state: it goes with the world's hooks, and the next world gets its own.
        world.AddFrameHook(FramePhase::Start, [state] { state->FrameStart(); });
    }
    if (EventSystem* es = EventSystem::Current())
        es->AddRaycaster(state->raycaster);
}

UiRaycaster* UiSystem::Raycaster()
{
    std::shared_ptr<UiSystemState> state = Current().lock();
    return state ? &state->raycaster : nullptr;
}

Graphic* UiRaycaster::RaycastGraphic(Vector2 screen)
{
    std::vector<Canvas*>& canvases = CanvasBuffer(Buffer::Raycast);
    Canvas::GetRootCanvases(canvases);
    // Top canvas first; inside one, the last hit in draw order is the one on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Graphic* top = nullptr;
        auto hit = [&](SceneObject& o, const UiFrame& f, const UiFrame&) {
            for (const auto& c : o.components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (g && g->raycastTarget && !g->isDestroyed() && g->isActiveAndEnabled() &&
                    UiFrameToScreen(f, f.rect).Contains(screen))
                    top = g;
            }
        };
        WalkCanvas(**it, hit);
        if (top)
            return top;
    }
    return nullptr;
}

SceneObject* UiRaycaster::Raycast(Vector2 screen)
{
    Graphic* g = RaycastGraphic(screen);
    return g ? g->object() : nullptr;
}

void CollectUiDrawList(std::vector<UiDrawItem>& out)
{
    out.clear();
    std::vector<Canvas*>& canvases = CanvasBuffer(Buffer::DrawList);
    Canvas::GetRootCanvases(canvases);
    for (Canvas* canvas : canvases) {
        auto add = [&](SceneObject& o, const UiFrame& f, const UiFrame&) {
            for (const auto& c : o.components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || g->isDestroyed() || !g->isActiveAndEnabled())
                    continue;
                UiDrawItem item;
                item.graphic = g;
                item.canvas = canvas;
                item.screenRect = UiFrameToScreen(f, f.rect);
                item.tint = g->drawTint();
                item.color = g->drawColor();
                Vector2 a = canvas->CanvasToScreenPoint(f.offset);
                Vector2 b = canvas->CanvasToScreenPoint(f.offset + Vector2{f.scale.x, 0});
                item.pixelsPerUnit = (b - a).Magnitude();
                out.push_back(item);
            }
        };
        WalkCanvas(*canvas, add);
    }
}

} // namespace engine
