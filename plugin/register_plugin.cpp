/*
 * Binds the plug-in's component classes to string names in the component registry, then registers
 * the font loader, which has a registration function of its own because it is not entered as a
 * component.
 */
#include "plugin/register_plugin.h"

#include "engine/core/registry.h"
#include "plugin/consent_dialog.h"
#include "plugin/feedback.h"
#include "plugin/localization_manager.h"
#include "plugin/parental_gate.h"
#include "plugin/plugin_manager.h"
#include "plugin/rate_us.h"

void RegisterPluginComponents()
{
    using engine::ComponentRegistry;
    namespace UI = ZorvikPlugin::UI;
    ComponentRegistry::Register<ZorvikPlugin::PluginManager>("PluginManager");
    ComponentRegistry::Register<ZorvikPlugin::PluginResources>("PluginResources");
    ComponentRegistry::Register<UI::ConsentDemo::ConsentDialog>("ConsentDialog");
    ComponentRegistry::Register<UI::Feedback::Feedback>("Feedback");
    // Names are entered without their namespace: this is the star dialog's class, while the
    // classes of the namespace UI::RateUs go in below under their own names.
    ComponentRegistry::Register<UI::Feedback::RateUs>("RateUs");
    ComponentRegistry::Register<UI::Parentalgate::ParentalGate>("ParentalGate");
    ComponentRegistry::Register<UI::Parentalgate::PGButton>("PGButton");
    ComponentRegistry::Register<UI::Parentalgate::AnswerText>("AnswerText");
    ComponentRegistry::Register<UI::Parentalgate::QuestionText>("QuestionText");
    ComponentRegistry::Register<UI::RateUs::RateUsDialog>("RateUsDialog");
    ComponentRegistry::Register<UI::RateUs::LovingTheGame>("LovingTheGame");
    ZorvikPlugin::Localization::CSV::RegisterFontLoader();
}
