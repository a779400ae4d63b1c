/*
 * Opens the plug-in's dialogs by copying a template, activating the copy, filling in its texts and
 * handler, and returning its component. Most templates come from the root's PluginResources
 * through RootResources and OpenCopy; the consent form is loaded from the built-in resources
 * instead. Native alerts and mail are passed straight to the ui member. Callers must expect null,
 * because an opener gives up as soon as a piece it needs is missing.
 */
#include "plugin/ui_manager.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/web.h"
#include "engine/services/device.h"
#include "plugin/plugin_manager.h"

namespace ZorvikPlugin::UI {

namespace {

// One warning covers both a missing root and a root without resources; `what` names the dialog
// that could not open.
PluginResources* RootResources(const char* what)
{
    PluginManager* root = PluginManager::Instance();
    PluginResources* resources = root ? root->Resources.Get() : nullptr;
    if (!resources)
        engine::Log::Warning(std::string("UIManager: no plug-in root with its resources; the ") + what +
                             " cannot open");
    return resources;
}

// An active copy of a template below the root, at the top of the active scene, and its T.
template <class T>
T* OpenCopy(T* original, const char* what)
{
    if (!original) {
        engine::Log::Warning(std::string("UIManager: the root has no ") + what + " template");
        return nullptr;
    }
    // The object that owns the template component is copied, so texts and handlers set later touch
    // the copy and leave the template as it was.
    engine::SceneObject* copy = engine::World::Current().Instantiate(*original->object());
    copy->SetActive(true);
    // The copy is active but has no handler yet; the openers below set it before they return.
    return copy->GetComponent<T>();
}

// The fallback is returned directly when there is no root or no table, and is otherwise handed to
// GetText along with the key.
std::string Localised(const std::string& key, const std::string& fallback)
{
    PluginManager* root = PluginManager::Instance();
    return root && root->localization ? root->localization->GetText(key, fallback) : fallback;
}

} // namespace

void UIManager::showDialog(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons, std::function<void(std::string)> handler)
{
    if (buttons.empty()) {
        engine::Log::Error("Alert requires at least 1 button");
        return;
    }
    // The native call takes one flat list: title, message, then the buttons. Two buttons give four
    // strings, with the first button at index 2, so this order must not change.
    std::vector<std::string> strings;
    strings.reserve(buttons.size() + 2);
    strings.push_back(title);
    strings.push_back(message);
    strings.insert(strings.end(), buttons.begin(), buttons.end());
    ui.showDialog(std::move(strings), std::move(handler));
}

Parentalgate::ParentalGate* UIManager::showParentalDialog(int num1, int num2, std::function<void(bool)> handler)
{
    PluginResources* resources = RootResources("parental gate");
    if (!resources)
        return nullptr;
    Parentalgate::ParentalGate* gate = OpenCopy(resources->ParentalGate.Get(), "ParentalGate");
    if (!gate)
        return nullptr;
    gate->handler = std::move(handler);
    // For 3 and 4 the question reads "3 + 4 = ?" and the answer is "7", kept as text. The sum must
    // fit an int.
    gate->question = std::to_string(num1) + " + " + std::to_string(num2) + " = ?";
    gate->answer = std::to_string(num1 + num2);
    return gate;
}

ConsentDemo::ConsentDialog* UIManager::showConsentDialog(std::function<void()> action)
{
    // Needs no plug-in root, unlike the dialogs that go through RootResources.
    auto form = engine::Resources::Load<engine::Template>(CONSENT_TEMPLATE);
    if (!form) {
        engine::Log::Warning(std::string("UIManager: no built-in \"") + CONSENT_TEMPLATE + "\"; consent cannot be asked");
        return nullptr;
    }
    engine::SceneObject* copy = engine::World::Current().Instantiate(*form);
    copy->SetActive(true);
    auto* dialog = copy->GetComponent<ConsentDemo::ConsentDialog>();
    // Without the component nothing could take the action, so the copy is removed rather than left
    // in the scene.
    if (!dialog) {
        engine::Log::Warning(std::string("UIManager: \"") + CONSENT_TEMPLATE + "\" has no ConsentDialog");
        engine::World::Current().Destroy(copy);
        return nullptr;
    }
    dialog->action = std::move(action);
    return dialog;
}

RateUs::RateUsDialog* UIManager::ShowRateUsDialog(std::function<void(bool)> handler, bool /*requestNative*/)
{
    PluginResources* resources = RootResources("rate-now dialog");
    if (!resources)
        return nullptr;
    RateUs::RateUsDialog* dialog = OpenCopy(resources->RateUsDialog.Get(), "RateUsDialog");
    if (!dialog)
        return nullptr;
    // Argument order matters: the first text goes to the first label, whose button is expected to
    // mean "rate now".
    dialog->SetButtonText(Localised("ok", "Ok"), Localised("later", "Later"));
    dialog->handler = std::move(handler);
    return dialog;
}

Feedback::RateUs* UIManager::ShowRateUsWithFeedback(std::function<void(bool)> handler)
{
    PluginResources* resources = RootResources("star dialog");
    if (!resources)
        return nullptr;
    Feedback::RateUs* dialog = OpenCopy(resources->RateUsStar.Get(), "RateUsStar");
    if (!dialog)
        return nullptr;
    // The first text is built from parts, the localised word, a space, the product name and "?".
    // The handler travels with the texts here instead of being assigned to a field.
    dialog->SetButtonText(Localised("enjoy", "Enjoying") + " " + engine::DeviceInfo::ProductName() + "?",
                          Localised("tap_text", "Tap a star to rate it on the store."), Localised("feedback", "FEEDBACK"),
                          Localised("ok", "OK"), std::move(handler));
    return dialog;
}

Feedback::Feedback* UIManager::ShowFeedbackDialog()
{
    // Being offline gives null without a log line, whereas a missing root or template is logged.
    if (engine::WebClient::InternetReachability() == engine::NetworkReachability::NotReachable)
        return nullptr;
    PluginResources* resources = RootResources("feedback form");
    return resources ? OpenCopy(resources->Feedback.Get(), "Feedback") : nullptr;
}

void UIManager::SendEmail(const std::string& body, const std::string& subject, const std::string& recipient)
{
    ui.sendEmail(body, subject, recipient);
}

} // namespace ZorvikPlugin::UI
