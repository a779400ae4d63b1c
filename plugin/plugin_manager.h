#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/scene_links.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "plugin/ad_manager.h"
#include "plugin/consent_dialog.h"
#include "plugin/feedback.h"
#include "plugin/localization_manager.h"
#include "plugin/parental_gate.h"
#include "plugin/plugin_event.h"
#include "plugin/rate_us.h"
#include "plugin/ui_manager.h"
#include "plugin/web_view_manager.h"

class PlayerInfo;
namespace engine {
class Canvas;
}

namespace ZorvikPlugin {

namespace MoreApps {
class MoreAppsThumb;
}

// The root's resources, set in the scene: the localisation table's text and the dialog templates,
// inactive objects below the root that the facade copies.
class PluginResources : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("Localization", &PluginResources::Localization);
        f.Field("RateUsDialog", &PluginResources::RateUsDialog);
        f.Field("ParentalGate", &PluginResources::ParentalGate);
        f.Field("Feedback", &PluginResources::Feedback);
        f.Field("RateUsStar", &PluginResources::RateUsStar);
    }

    // The templates are kept inactive: only their copies show.
    void OnCreated() override;

    // The root's child of that name (inactive ones too), or null.
    engine::SceneObject* GetChildByName(const std::string& name) const;
    // That child's first component of type T, or null.
    template <class T>
    T* GetComponentInChildByName(const std::string& name) const
    {
        engine::SceneObject* child = GetChildByName(name);
        return child ? child->GetComponent<T>() : nullptr;
    }

    std::shared_ptr<engine::TextAsset> Localization;
    engine::Ref<UI::RateUs::RateUsDialog> RateUsDialog;
    engine::Ref<UI::Parentalgate::ParentalGate> ParentalGate;
    engine::Ref<UI::Feedback::Feedback> Feedback;
    engine::Ref<UI::Feedback::RateUs> RateUsStar;
};

// The single root of the plug-in layer, on an object of the first scene and kept for the whole run.
// When it is created it sets up, in order: its resources, the ads service (told the stored consent
// first), the localisation table, the dialog facade, the ads wrapper, the launch information, the
// web view, cross-promotion and the rate-us play timer. Its object runs the plug-in's routines; each
// frame it relays the cross-promotion web view's close. It is the navigator's way to the consent
// form and the exit dialog. A second root destroys its own object before making anything.
class PluginManager : public engine::Component, public ExitDialogProvider, public ConsentProvider {
public:
    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }

    // The root; null until the first root is created.
    static PluginManager* Instance();
    // True while the root exists.
    static bool IsReady();

    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // The first canvas in the open scenes (cross-promotion falls back to it), or null.
    engine::Canvas* FetchCanvas() const;
    // Runs a routine on the root, which outlives every scene.
    engine::RoutineHandle RunCoroutine(engine::Routine routine);
    // Does nothing: the plug-in's own trace, kept quiet in this game.
    void Log(const std::string& message);

    // ExitDialogProvider, ConsentProvider
    std::string GetText(const std::string& key, const std::string& fallback) override;
    void showDialog(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                    std::function<void(std::string)> onAnswer) override;
    bool IsConsentAgreed() override;
    void showConsentDialog() override;

    engine::Ref<PluginResources> Resources;
    std::unique_ptr<UI::UIManager> ui;
    const PlayerInfo* playerInfo = nullptr;
    std::unique_ptr<WebView::WebViewManager> webView;
    std::shared_ptr<MoreApps::MoreAppsThumb> moreAppsThumb; // made by cross-promotion; none yet
    Event<bool> webViewClosed;
    std::unique_ptr<Localization::CSV::LocalizationManager> localization;
    std::unique_ptr<Ads::AdManager> adManager;
    engine::Ref<UI::RateUs::LovingTheGame> lovingTheGame; // null once the timer has gone

    // Reads and clears cross-promotion's web-view close flag (set on a native thread); set by
    // whatever makes `moreAppsThumb`. Without one there is nothing to relay.
    std::function<bool()> takeWebViewClose;

private:
    static engine::Ref<PluginManager> instance;
};

} // namespace ZorvikPlugin
