#pragma once
// The shell's screens over the game's real plug-in root (see the plug-in tests' fixture), in a world
// whose build list is the game's first three screens; every scene it loads is empty unless a case
// fills it.

#include <functional>
#include <map>
#include <string>

#include "core/framework/asset_loader.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/scene_builder.h"
#include "core/framework/scene_links.h"
#include "plugin/plugin_fixture.h"
#include "shell/register_shell.h"

namespace shelltest {

// The character palette as the loader holds it; counts what it is told.
class PaletteDouble : public engine::Component, public IScenePalette {
public:
    void InitFromSceneBuilder() override {}
    void OnSceneUnload() override {}
    engine::Routine OnSceneLoaded(Core::SceneDelegate*, engine::JsonNode) override { co_return; }
    void ResetToDefaults() override { ++resets; }
    int resets = 0;
};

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

    // The loader (with a palette double) in the first scene and the navigator made on demand.
    Core::Systems::SceneBuilder* AddLoader()
    {
        engine::SceneObject* go = world->CreateObjectIn(*scene, "Loader");
        go->AddComponent<AssetLoader>();
        auto* loader = go->AddComponent<Core::Systems::SceneBuilder>();
        engine::SceneObject* p = world->CreateObject("CharacterPalette", go);
        palette = p->AddComponent<PaletteDouble>();
        loader->characterPalette = palette.Get();
        Core::GameManager_2::Instance();
        return loader;
    }

    // Frames until the loader is idle again (bounded).
    void RunUntilIdle()
    {
        auto* loader = Core::Systems::SceneBuilder::Instance();
        for (int i = 0; i < 200 && loader && loader->IsSceneLoading(); ++i)
            Frames(1);
    }

    // The navigator's top entry: scene name and configuration text.
    std::pair<std::string, std::string> Top() const
    {
        auto [name, config] = Core::GameManager_2::Instance()->historyS.Peek();
        return {name, config.ToString()};
    }

    std::string ActiveScene() const
    {
        engine::Scene* s = world->GetActiveScene();
        return s ? s->name() : "<none>";
    }

    engine::Ref<PaletteDouble> palette;
    // What fills a scene of that name when it is loaded.
    std::map<std::string, std::function<void(engine::World&, engine::Scene&)>> builders;
};

} // namespace shelltest
