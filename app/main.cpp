#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "core/framework/game_manager_2.h"
#include "engine/headless/runner.h"
#include "engine/services/device.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::RunnerError error;
    auto options = engine::ParseRunnerOptions(args, &error);
    if (!options) {
        std::cerr << error.Line() << '\n' << engine::RunnerUsage();
        return 2;
    }
    if (options->help) {
        std::cout << engine::RunnerUsage();
        return 0;
    }
    RegisterAllComponents();
    // What the game's dialogs call it ("Enjoying Plimbo?"); the process name is lower case.
    engine::DeviceInfo::SetProductName("Plimbo");
    engine::Runner::SetSceneEntry(&Core::GameManager_2::EnterFirstScene);
    engine::Runner runner(std::move(*options));
    // The camera's conversions and the pointer feed are wired here by the front-end areas, into
    // runner.sink() and DemoDraggable::SetScreenToWorld.
#ifdef PLIMBO_HAS_DESKTOP
    if (!runner.options().headless)
        return engine::RunDesktop(runner);
#endif
    return runner.RunHeadless(std::cerr);
}
