#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace ZorvikPlugin::UI::ConsentDemo {

// The consent form of the first run (and of the home screen's consent button): the terms to agree
// to, a choice between personalised and non-personalised ads, a link to the privacy policy behind the
// parental gate and a confirm button.
//
// The agreement is stored with the choice: the ads service is told the choice again at every start,
// before it is initialised (PluginManager), so a revoked consent stays revoked.
class ConsentDialog : public engine::Component {
public:
    static constexpr const char* CONSENT_AGREEMENT = "CONSENT_AGREEMENT";
    // 1 when the player chose personalised ads; kept with the agreement.
    static constexpr const char* CONSENT_PERSONALIZED = "CONSENT_PERSONALIZED";
    // How long the confirmed form stays (hidden) before it is destroyed.
    static constexpr float CLOSE_SECONDS = 1;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("policyURL", &ConsentDialog::policyURL);
        f.Field("privacyPolicy", &ConsentDialog::privacyPolicy);
        f.Field("personalized", &ConsentDialog::personalized);
        f.Field("nonPersonalized", &ConsentDialog::nonPersonalized);
        f.Field("currentOn", &ConsentDialog::currentOn);
        f.Field("currentOff", &ConsentDialog::currentOff);
        f.Field("privacyPolicyText", &ConsentDialog::privacyPolicyText);
        f.Field("readAndAgree", &ConsentDialog::readAndAgree);
        f.Field("confirm", &ConsentDialog::confirm);
        f.Field("termsConditions", &ConsentDialog::termsConditions);
    }

    ConsentDialog();

    // The preference "CONSENT_AGREEMENT" exists.
    static bool IsConsentAgreed();
    // The stored choice: personalised ads only when the player agreed and chose them.
    static bool IsPersonalizedConsent();

    // The localised texts; the terms toggle is on when consent is recorded already.
    void OnFirstFrame() override;

    // Confirm. With the terms toggle off nothing is recorded and the form stays.
    void AcceptedTermsAndConditions();
    void OpenPrivacyPolicyLink();
    // Both choice toggles: exactly one of them stays on.
    void OnToggleChanged(bool value);

    std::string policyURL;
    std::function<void()> action;
    engine::Ref<engine::Toggle> privacyPolicy;
    engine::Ref<engine::Toggle> personalized;
    engine::Ref<engine::Toggle> nonPersonalized;
    engine::Ref<engine::Toggle> currentOn;
    engine::Ref<engine::Toggle> currentOff;
    engine::Ref<engine::Text> privacyPolicyText;
    engine::Ref<engine::Text> readAndAgree;
    engine::Ref<engine::Text> confirm;
    engine::Ref<engine::Text> termsConditions;

private:
    bool accepted = false;
};

} // namespace ZorvikPlugin::UI::ConsentDemo
