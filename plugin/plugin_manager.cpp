/*
 * Builds the plug-in layer's services on one lasting root object and undoes its registrations when
 * that root goes. OnCreated claims instance before it makes the services and registers the root as
 * dialog and consent provider at the end. A rejected duplicate may still get calls before it is
 * gone, so OnFrame and OnDestroyed compare instance with this before acting. Text and dialog
 * requests go through localization and ui, and cope with either being null.
 */
#include "plugin/plugin_manager.h"

#include "core/framework/player_info.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/ads.h"
#include "engine/ui/canvas.h"
#include "plugin/zorvik_plugin_config.h"

namespace ZorvikPlugin {

engine::Ref<PluginManager> PluginManager::instance;

// ---------------------------------------------------------------- PluginResources

void PluginResources::OnCreated()
{
    // A template left unset in the scene is skipped.
    for (engine::Component* t : std::initializer_list<engine::Component*>{RateUsDialog.Get(), ParentalGate.Get(),
                                                                          Feedback.Get(), RateUsStar.Get()})
        if (t)
            t->object()->SetActive(false);
}

engine::SceneObject* PluginResources::GetChildByName(const std::string& name) const
{
    // A destroyed child can still be in the list, so it is passed over. The search covers direct
    // children and takes the first match.
    for (const auto& child : object()->children())
        if (!child->isDestroyed() && child->name() == name)
            return child.get();
    return nullptr;
}

// ---------------------------------------------------------------- PluginManager

PluginManager* PluginManager::Instance() { return instance.Get(); }

bool PluginManager::IsReady() { return static_cast<bool>(instance); }

void PluginManager::OnCreated()
{
    engine::World& world = engine::World::Current();
    // 1. One root per run: a scene entered again brings its copy, which goes before making anything.
    if (instance && instance.Get() != this) {
        // Returning here leaves the duplicate's ui, localization and other services null, and the
        // providers keep pointing to the first root.
        world.Destroy(object());
        return;
    }
    // 2.
    instance = this;
    world.DontDestroyOnLoad(object());
    // 3.
    Resources = GetComponent<PluginResources>();
    if (!Resources)
        engine::Log::Warning("PluginManager: no PluginResources on '" + object()->name() +
                             "'; texts show their defaults and the plug-in's dialogs cannot open");

    // The player's consent as stored with the agreement, before the service starts: a device that
    // forgot the last run's choice would otherwise serve personalised ads to a child whose parent
    // said no. None stored is no consent.
    engine::AdsService& ads = engine::AdsService::Get();
    // Consent is passed on even when the service is already running, while the start below is
    // skipped in that case.
    ads.SetConsent(UI::ConsentDemo::ConsentDialog::IsPersonalizedConsent());
    // 4.
    if (!ads.IsInitialised())
        ads.Initialise(ZorvikPluginConfig::Get().ADS_APP_KEY);
    // 5. - 9.
    localization = std::make_unique<Localization::CSV::LocalizationManager>();
    ui = std::make_unique<UI::UIManager>();
    adManager = std::make_unique<Ads::AdManager>();
    playerInfo = &PlayerInfo::GetPlayerInfo();
    webView = std::make_unique<WebView::WebViewManager>();
    // 10. Cross-promotion (moreAppsThumb) is made here once it exists.

    // 11.
    engine::SceneObject* timerObject = world.CreateObject("LovingTheGame");
    // The timer sits on an object of its own, not below the root, so it needs its own
    // DontDestroyOnLoad here and its own Destroy in OnDestroyed.
    lovingTheGame = timerObject->AddComponent<UI::RateUs::LovingTheGame>();
    world.DontDestroyOnLoad(timerObject);

    ExitDialogProvider::Set(this);
    ConsentProvider::Set(this);
}

void PluginManager::OnFrame()
{
    if (instance.Get() != this)
        return;
    // Taking the flag also clears it, so one close is raised once. The function is tested first
    // because calling an empty std::function throws.
    if (takeWebViewClose && takeWebViewClose())
        webViewClosed.Invoke(true);
}

void PluginManager::OnDestroyed()
{
    if (instance.Get() != this)
        return;
    instance.Reset();
    // Another provider may have been set since, and the end of this root must not clear it.
    if (ExitDialogProvider::Current() == this)
        ExitDialogProvider::Set(nullptr);
    if (ConsentProvider::Current() == this)
        ConsentProvider::Set(nullptr);
    // The timer lives as long as the root that made it.
    if (lovingTheGame)
        engine::World::Current().Destroy(lovingTheGame->object());
}

engine::Canvas* PluginManager::FetchCanvas() const { return engine::World::Current().FindObjectOfType<engine::Canvas>(); }

engine::RoutineHandle PluginManager::RunCoroutine(engine::Routine routine) { return StartCoroutine(std::move(routine)); }

void PluginManager::Log(const std::string&) {}

std::string PluginManager::GetText(const std::string& key, const std::string& fallback)
{
    // Without a table, as on a rejected duplicate, the fallback comes back unchanged.
    return localization ? localization->GetText(key, fallback) : fallback;
}

void PluginManager::showDialog(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                               std::function<void(std::string)> onAnswer)
{
    // Without the facade the request is dropped and onAnswer is not called, so a caller must not
    // depend on an answer.
    if (ui)
        ui->showDialog(title, message, buttons, std::move(onAnswer));
}

bool PluginManager::IsConsentAgreed() { return UI::ConsentDemo::ConsentDialog::IsConsentAgreed(); }

void PluginManager::showConsentDialog()
{
    if (ui)
        ui->showConsentDialog(nullptr);
}

} // namespace ZorvikPlugin
