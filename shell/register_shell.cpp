#include "shell/register_shell.h"

#include "engine/core/registry.h"
#include "shell/credits.h"
#include "shell/home_screen.h"
#include "shell/selection.h"
#include "shell/splash_screen.h"

void RegisterShellComponents()
{
    using engine::ComponentRegistry;
    ComponentRegistry::Register<SplashScreen>("SplashScreen");
    ComponentRegistry::Register<SplashScreenLegacy>("SplashScreenLegacy");
    ComponentRegistry::Register<LoadingPanel>("LoadingPanel");
    ComponentRegistry::Register<MoreApps>("MoreApps");
    ComponentRegistry::Register<HomeScreenPlayBtn>("HomeScreenPlayBtn");
    ComponentRegistry::Register<PlimboGlobeUrl>("PlimboGlobeUrl");
    ComponentRegistry::Register<URLRedirect>("URLRedirect");
    ComponentRegistry::Register<Core::Enitites::WorldSelectionItem>("WorldSelectionItem");
    ComponentRegistry::Register<Core::Enitites::SceneSelectionItem>("SceneSelectionItem");
    ComponentRegistry::Register<Core::Enitites::DynamicLevels>("DynamicLevels");
    ComponentRegistry::Register<WorldSelectionScreen>("WorldSelectionScreen");
    ComponentRegistry::Register<Credits>("Credits");
    ComponentRegistry::Register<Morvane::UI::CreditsScroller>("Morvane.UI.CreditsScroller");
    ComponentRegistry::Register<RadioToggleGroup>("RadioToggleGroup");
    ComponentRegistry::Register<Stars>("Stars");
    ComponentRegistry::Register<Common::Scripts::Base::Core::Other::SceneSelectionScreen>("SceneSelectionScreen");
}
