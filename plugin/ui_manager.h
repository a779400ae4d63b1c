#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plugin/native/android_ui.h"

namespace ZorvikPlugin::UI {

namespace ConsentDemo {
class ConsentDialog;
}
namespace Feedback {
class Feedback;
class RateUs;
}
namespace Parentalgate {
class ParentalGate;
}
namespace RateUs {
class RateUsDialog;
}

// The dialog facade: native alerts through AndroidUI, and the plug-in's own dialogs as copies of the
// root's templates (and of the built-in consent form), each handed its handler. Each copy destroys
// itself once answered. Any code may make a facade of its own; all of them share the native part
// and the root's templates. Each opener answers the copy it made, or null (logged) when the root or
// its template is missing.
class UIManager {
public:
    // An empty button list logs "Alert requires at least 1 button" and shows nothing; otherwise the
    // handler later gets the tapped button's text, on the native part's thread.
    void showDialog(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                    std::function<void(std::string)> handler);
    // The gate asks for num1 + num2; the handler hears true for the right digits, false when the
    // player leaves.
    Parentalgate::ParentalGate* showParentalDialog(int num1, int num2, std::function<void(bool)> handler);
    // The built-in form "Consent PrivacyPolicy"; `action` runs on acceptance.
    ConsentDemo::ConsentDialog* showConsentDialog(std::function<void()> action);
    // true: rate now; false: later. `requestNative` is not used.
    RateUs::RateUsDialog* ShowRateUsDialog(std::function<void(bool)> handler, bool requestNative = false);
    // The star dialog with its localised texts.
    Feedback::RateUs* ShowRateUsWithFeedback(std::function<void(bool)> handler);
    // Only while the network is reachable.
    Feedback::Feedback* ShowFeedbackDialog();
    void SendEmail(const std::string& body, const std::string& subject, const std::string& recipient);

    static constexpr const char* CONSENT_TEMPLATE = "Consent PrivacyPolicy";

    AndroidUI ui;
};

} // namespace ZorvikPlugin::UI
