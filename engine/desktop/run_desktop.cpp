#include <SDL.h>

#include <cstring>
#include <iostream>

#include "engine/core/log.h"
#include "engine/desktop/desktop_front_end.h"
#include "engine/headless/runner.h"

namespace engine {

namespace {

// Nobody looks at an offscreen window: screenshot runs go as fast as the machine allows.
bool Watched()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !(driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0));
}

} // namespace

int RunDesktop(Runner& runner)
{
    const RunnerOptions& o = runner.options();
    RunnerError error;
    if (!runner.Start(&error)) {
        std::cerr << error.Line() << '\n';
        return 1;
    }
    DesktopFrontEnd frontEnd;
    if (!frontEnd.Open(o.screenWidth, o.screenHeight, "plimbo")) {
        std::cerr << "plimbo: desktop: no window could be opened\n";
        return 1;
    }
    World& world = runner.world();
    const int hook = frontEnd.Attach(world);
    const bool limited = o.framesGiven || !o.screenshotFile.empty();
    const bool watched = Watched();

    // Game time advances by the fixed frame time; real time is paced to about 60 frames a second.
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / 60;
    Uint64 next = SDL_GetPerformanceCounter();
    int drawn = 0;
    // The game's quit (the exit dialog's yes) ends the run after the frame that asked for it.
    while (!runner.QuitRequested() && frontEnd.PumpEvents() && !(limited && runner.framesRun() >= o.frames)) {
        runner.Step();
        ++drawn;
        frontEnd.Present();
        if (!watched)
            continue;
        next += period;
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < next)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / frequency));
        else if (now - next > period * 4)
            next = now; // a long stall (a dragged window, a debugger): do not race to catch up
    }
    world.RemoveFrameHook(hook);

    int code = 0;
    if (limited && runner.scriptEventsLeft() > 0)
        Log::Warning("script: " + std::to_string(runner.scriptEventsLeft()) + " events come after the last frame (" +
                     std::to_string(o.frames) + ") and were not delivered");
    if (!o.screenshotFile.empty()) {
        // --frames 0: the scene as loaded, before its first frame.
        if (drawn == 0)
            frontEnd.Draw(world);
        if (!frontEnd.SavePng(o.screenshotFile)) {
            std::cerr << "plimbo: " << o.screenshotFile << ": cannot be written\n";
            code = 1;
        }
    }
    if (!o.dumpFile.empty() && !runner.WriteDump(&error)) {
        std::cerr << error.Line() << '\n';
        code = 1;
    }
    return code;
}

} // namespace engine
