/*
 * Builds a web panel in stages and hides it again when a close is requested. OnCreated makes the
 * panel, CreateButtonStrip needs that panel and CreateCloseButton needs the strip, so they must
 * run in this order; a stage whose parent is missing does nothing. CloseWebView only raises a
 * flag, and OnFrame acts on it, hides the panel and raises webViewClosed.
 */
#include "plugin/web_view_ui.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace ZorvikPlugin {

using engine::Vector2;

namespace {

// Reuses the object's rectangle if it has one, so a second is not added.
engine::RectTransform* RectOf(engine::SceneObject* o)
{
    auto* rect = o->GetComponent<engine::RectTransform>();
    return rect ? rect : o->AddComponent<engine::RectTransform>();
}

} // namespace

void WebViewUI::OnCreated()
{
    engine::World& world = engine::World::Current();
    engine::SceneObject* holder = world.Find("Canvas");
    canvas = holder ? holder->GetComponent<engine::Canvas>() : nullptr;
    // webPanel stays empty on this path, and the later stages and OpenWebView test for that.
    if (!canvas) {
        engine::Log::Warning("WebViewUI: no object \"Canvas\" with a canvas; no web panel");
        return;
    }
    engine::SceneObject* panel = world.CreateObject("WebPanel", canvas->object());
    engine::RectTransform* rect = RectOf(panel);
    auto* image = panel->AddComponent<engine::Image>();
    image->color = engine::Color{0, 243.f / 255.f, 1, 1};
    rect->SetAnchorMin(Vector2{0, 0});
    rect->SetAnchorMax(Vector2{1, 1});
    rect->SetAnchoredPosition(Vector2{0, 0});
    rect->SetOffsetMin(Vector2{0, 0});
    rect->SetOffsetMax(Vector2{0, 0});
    rect->SetSizeDelta(Vector2{0, 0});
    // Stretched over the whole canvas, which the screen's pixel size sizes.
    webPanel = panel;
    panel->SetActive(false);
}

void WebViewUI::CreateButtonStrip()
{
    if (!webPanel)
        return;
    engine::SceneObject* strip = engine::World::Current().CreateObject("ButtonStrip", webPanel.Get());
    engine::RectTransform* rect = RectOf(strip);
    strip->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 1};
    rect->SetAnchorMin(Vector2{0, 1});
    rect->SetAnchorMax(Vector2{1, 1});
    rect->SetPivot(Vector2{0.5f, 1});
    // Both anchors lie on the panel's top edge, so the offsets alone set the height: from -50 to
    // 0, a strip 50 units high at full width.
    rect->SetOffsetMin(Vector2{0, -50});
    rect->SetOffsetMax(Vector2{0, 0});
    buttonStrip = strip;
    // Adding the strip also hides a panel that was open.
    webPanel->SetActive(false);
}

void WebViewUI::CreateCloseButton()
{
    if (!buttonStrip)
        return;
    engine::SceneObject* close = engine::World::Current().CreateObject("CloseButton", buttonStrip.Get());
    engine::RectTransform* rect = RectOf(close);
    close->AddComponent<engine::Image>();
    close->AddComponent<engine::Button>()->onClick.AddListener([this] { CloseWebView(); });
    // Anchors and pivot share the top left corner, so the button hangs from that corner of the
    // strip.
    rect->SetAnchorMin(Vector2{0, 1});
    rect->SetAnchorMax(Vector2{0, 1});
    rect->SetPivot(Vector2{0, 1});
    closeButton = close;
}

void WebViewUI::OpenWebView()
{
    if (webPanel)
        webPanel->SetActive(true);
}

void WebViewUI::OnFrame()
{
    if (!webViewClose)
        return;
    // Cleared before the event is raised, so a close requested by a listener is kept for the next
    // frame.
    webViewClose = false;
    if (webPanel)
        webPanel->SetActive(false);
    webViewClosed.Invoke(true);
}

} // namespace ZorvikPlugin
