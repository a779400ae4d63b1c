#pragma once
// The shell's screens over the game's real plug-in root (see the plug-in tests' fixture), in a world
// whose build list is the game's first three screens; every scene it loads is empty unless a case
// fills it.

#include <functional>
#include <map>
#include <string>

#include "plugin/plugin_fixture.h"
#include "shell/register_shell.h"

namespace shelltest {

class ShellTest : public plugintest::PluginTest {
protected:
    ShellTest()
    {
        RegisterShellComponents();
        SetUpWorld();
    }

    // A fresh world whose first scene has that name (cases that run a table, one world each).
    void NewWorld(const std::string& firstScene)
    {
        world.reset();
        world = std::make_unique<engine::World>();
        world->SetFixedDeltaTime(DT);
        engine::InstallFrameServices(*world);
        scene = &world->CreateScene(firstScene);
        SetUpWorld();
    }

    void SetUpWorld()
    {
        world->SetBuildList({"SplashScreenWithVideo", "HomeScreen", "Islands", "Room"});
        world->SetSceneSource([this](engine::World& w, engine::Scene& s) {
            auto it = builders.find(s.name());
            if (it != builders.end())
                it->second(w, s);
            return true;
        });
    }

    std::string ActiveScene() const
    {
        engine::Scene* s = world->GetActiveScene();
        return s ? s->name() : "<none>";
    }

    // What fills a scene of that name when it is loaded.
    std::map<std::string, std::function<void(engine::World&, engine::Scene&)>> builders;
};

} // namespace shelltest
