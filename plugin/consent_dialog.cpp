/*
 * Runs a consent form: fills in its texts, records the agreement and the ad choice in the
 * preferences, and tells the ads service. The form's controls reach it by the method names
 * registered in the constructor. The static queries read only the preferences, so they work with
 * no form on screen. A confirm saves, informs the ads service, calls `action` and then hides the
 * form, in that order.
 */
#include "plugin/consent_dialog.h"

#include "core/framework/player_info.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/services/ads.h"
#include "engine/services/url_opener.h"
#include "plugin/plugin_manager.h"
#include "plugin/ui_manager.h"

namespace ZorvikPlugin::UI::ConsentDemo {

namespace {

// Takes a Ref instead of a raw pointer since something else may destroy the dialog during the
// wait; the check after it then skips the second destroy.
engine::Routine DestroyLater(engine::Ref<engine::SceneObject> dialog, float seconds)
{
    co_await engine::Seconds{seconds};
    if (dialog)
        engine::World::Current().Destroy(dialog.Get());
}

std::string Localised(const std::string& key, const std::string& fallback)
{
    PluginManager* root = PluginManager::Instance();
    return root && root->localization ? root->localization->GetText(key, fallback) : fallback;
}

} // namespace

ConsentDialog::ConsentDialog()
{
    RegisterMethod("AcceptedTermsAndConditions", [this] { AcceptedTermsAndConditions(); });
    RegisterMethod("OpenPrivacyPolicyLink", [this] { OpenPrivacyPolicyLink(); });
    RegisterMethod("OnToggleChanged", [this](const engine::MessageArg& a) {
        const auto* on = std::get_if<int>(&a);
        OnToggleChanged(on && *on != 0);
    });
}

bool ConsentDialog::IsConsentAgreed() { return engine::Preferences::HasKey(CONSENT_AGREEMENT); }

bool ConsentDialog::IsPersonalizedConsent()
{
    return IsConsentAgreed() && engine::Preferences::GetInt(CONSENT_PERSONALIZED, 0) == 1;
}

void ConsentDialog::OnFirstFrame()
{
    if (privacyPolicyText)
        privacyPolicyText->text = Localised("privacy_policy", "Privacy Policy");
    if (termsConditions)
        termsConditions->text = Localised(
            "terms_of_service", "Please read our <color=blue> Terms of Service and Privacy Policy</color>.");
    if (readAndAgree)
        readAndAgree->text = Localised("read_and_agree", "I have read and agree to the terms of service and privacy policy.");
    if (confirm)
        confirm->text = Localised("confirm", "Confirm");
    if (privacyPolicy && IsConsentAgreed())
        privacyPolicy->SetIsOn(true);
}

void ConsentDialog::AcceptedTermsAndConditions()
{
    if (accepted)
        return;
    // A confirm without the terms ticked is no agreement: nothing is recorded and the form stays.
    if (!privacyPolicy || !privacyPolicy->isOn()) {
        engine::Log::Info("ConsentDialog: the terms are not agreed to; nothing is recorded");
        return;
    }
    // Set only once the agreement is certain: a refused confirm can be tried again, while a second
    // click after a good one cannot save or call `action` twice.
    accepted = true;
    // With no toggle assigned the choice is the non-personalised one.
    const bool personal = personalized && personalized->isOn();
    // The zero date-time, as the device writes it: only the key's presence is read.
    engine::Preferences::SetString(CONSENT_AGREEMENT, PlayerInfo::FormatTime({1, 1, 1, 0, 0, 0, 0}));
    engine::Preferences::SetInt(CONSENT_PERSONALIZED, personal ? 1 : 0);
    engine::Preferences::Save();
    engine::AdsService::Get().SetConsent(personal);
    if (action)
        action();
    // Hidden now, destroyed a second later; the wait runs on the plug-in root, since routines of a
    // hidden object stop.
    engine::Ref<engine::SceneObject> dialog = object();
    object()->SetActive(false);
    if (PluginManager* root = PluginManager::Instance())
        root->RunCoroutine(DestroyLater(dialog, CLOSE_SECONDS));
    else
        engine::World::Current().Destroy(object());
}

void ConsentDialog::OpenPrivacyPolicyLink()
{
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->ui)
        return;
    // The callback holds a copy of the address and not `this`, so it does not depend on the form
    // when the gate answers.
    std::string page = policyURL;
    root->ui->showParentalDialog(engine::Random::Range(0, 9), engine::Random::Range(0, 9), [page](bool passed) {
        if (passed && !page.empty())
            engine::UrlOpener::Open(page);
    });
}

void ConsentDialog::OnToggleChanged(bool value)
{
    if (!currentOn || !currentOff)
        return;
    if (!value) {
        // Neither may end off: the one that was on comes back (its change lands here again, on).
        currentOn->SetIsOn(true);
        return;
    }
    // Say A is on and B is off: clicking B arrives here with B on, and the two swap roles before A
    // is switched off. The order matters, because switching A off calls this method again with
    // false, and that branch turns `currentOn` on. After the swap that is B; before it, A would
    // come back.
    if (currentOff->isOn()) {
        engine::Ref<engine::Toggle> was = currentOn;
        currentOn = currentOff;
        currentOff = was;
        currentOff->SetIsOn(false);
    }
}

} // namespace ZorvikPlugin::UI::ConsentDemo
