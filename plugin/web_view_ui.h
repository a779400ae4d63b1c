#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "plugin/plugin_event.h"

namespace engine {
class Canvas;
class SceneObject;
class Text;
} // namespace engine

namespace ZorvikPlugin {

// An in-engine web panel (no code opens it): a full-screen panel on the canvas of the object
// "Canvas", a strip along its top and a close button. Without that canvas it logs once and does
// nothing.
class WebViewUI : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("stripHeight", &WebViewUI::stripHeight);
    }

    void OnCreated() override;
    void OnFrame() override;

    void CreateButtonStrip();
    void CreateCloseButton();
    void OpenWebView();
    void CloseWebView() { webViewClose = true; }

    int stripHeight = 0; // not read
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::SceneObject> webPanel;
    engine::Ref<engine::SceneObject> buttonStrip;
    engine::Ref<engine::SceneObject> closeButton;
    engine::Ref<engine::Text> closeButtonText;
    bool webViewClose = false;
    Event<bool> webViewClosed;
};

} // namespace ZorvikPlugin
