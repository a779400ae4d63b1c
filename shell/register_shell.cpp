/*
 * Ties the shell's classes to the text names they are registered under, all in one function that
 * has to run before a class can be looked up by its name. Two registries share the work: most
 * classes go to ComponentRegistry, and the object strip, its icons and the older level buttons go
 * to IObjectRegistry.
 */
#include "shell/register_shell.h"

#include "core/scene/iobject_registry.h"
#include "engine/core/registry.h"
#include "shell/credits.h"
#include "shell/home_screen.h"
#include "shell/object_palette.h"
#include "shell/old_scene_management.h"
#include "shell/save_slots.h"
#include "shell/selection.h"
#include "shell/splash_screen.h"

void RegisterShellComponents()
{
    using engine::ComponentRegistry;
    // The text is written by hand and not derived from the class, so renaming a class leaves its
    // registered name as it was. Keep the two apart when refactoring.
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
    // This name carries its namespace with dots, while WorldSelectionItem and SceneSelectionScreen
    // are registered bare although their classes sit in namespaces too.
    ComponentRegistry::Register<Morvane::UI::CreditsScroller>("Morvane.UI.CreditsScroller");
    ComponentRegistry::Register<RadioToggleGroup>("RadioToggleGroup");
    ComponentRegistry::Register<Stars>("Stars");
    ComponentRegistry::Register<Common::Scripts::Base::Core::Other::SceneSelectionScreen>("SceneSelectionScreen");
    // Create mode: the object strip, the save slots and template choice, the older scene management.
    IObjectRegistry::RegisterType<Core::Entities::IEPalette>("IEPalette");
    IObjectRegistry::RegisterType<Core::Entities::IOPaletteIcon>("IOPaletteIcon");
    ComponentRegistry::Register<SelectionScreen>("SelectionScreen");
    ComponentRegistry::Register<CreateBtn>("CreateBtn");
    ComponentRegistry::Register<LoadBtn>("LoadBtn");
    ComponentRegistry::Register<TemplateButton>("TemplateButton");
    ComponentRegistry::Register<TemplateSelelction>("TemplateSelelction");
    ComponentRegistry::Register<SaveState>("SaveState");
    ComponentRegistry::Register<MorvaneCreator>("MorvaneCreator");
    ComponentRegistry::Register<Core::GameManager>("GameManager");
    ComponentRegistry::Register<Core::SceneManager_OLD>("SceneManager_OLD");
    ComponentRegistry::Register<Core::OlderLevelsLink>("OlderLevelsLink");
    // LevelSelect derives from IOSimple and so goes to IObjectRegistry, unlike GameManager or
    // SaveState, which derive straight from engine::Component.
    IObjectRegistry::RegisterType<Morvane::Gorvash::LevelSelect>("Morvane.Gorvash.LevelSelect");
}
