#pragma once
// The gadgets' tests run in the scene core tests' small scenes (a host 40 x 20 about the origin, a
// view 10 wide, a main ground below y 0, frames of 0.05 s), with the gadgets registered and a bundle
// "room" of templates for what is saved and made again.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/framework/asset_loader.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene_support.h"
#include "engine/animation/animator.h"
#include "engine/content/asset_bundle.h"
#include "engine/io/files.h"
#include "objects/register_gadgets.h"

namespace gadgettest {

class GadgetTest : public coretest::SceneTest {
protected:
    GadgetTest()
    {
        RegisterGadgetComponents();
        IOScrollingObject::_camPositions.clear();
    }
    ~GadgetTest() override
    {
        if (!folder.empty()) {
            engine::AssetBundle::UnloadAllAssetBundles(true);
            engine::Files::SetStreamingAssetsPath(previousStreaming);
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }

    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            world.Step();
    }

    // An animator on a new child "Anim" of `parent`, playing a controller of the given states (the
    // first is the default), each `length` seconds long.
    engine::Animator* AnimatorWith(engine::SceneObject* parent, std::initializer_list<const char*> states,
                                   float length = 0.3f, const std::string& behaviour = "")
    {
        std::string list;
        for (const char* s : states) {
            list += std::string(list.empty() ? "" : ",") + R"({"name":")" + s + R"(","length":)" + std::to_string(length);
            if (!behaviour.empty() && std::string(s) != *states.begin())
                list += R"(,"behaviours":[")" + behaviour + R"("])";
            list += "}";
        }
        auto controller = engine::AnimatorController::FromJson(R"({"layers":[{"name":"Base","states":[)" + list + "]}]}",
                                                               "test");
        engine::SceneObject* o = Child(parent, "Anim", {0, 0, 0});
        auto* a = o->AddComponent<engine::Animator>();
        a->SetController(controller);
        return a;
    }

    // A bundle "room" whose templates are plain objects, by guid: each a 1 x 1 IOSimple named as
    // given. The asset loader that resolves them is on a persistent object of its own.
    void TemplatesByGuid(std::initializer_list<std::pair<const char*, const char*>> guidsAndNames)
    {
        static int counter = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("plimbo-gadgets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        previousStreaming = engine::Files::StreamingAssetsPath();
        engine::Files::SetStreamingAssetsPath((folder / "streaming").string());
        std::string table;
        for (const auto& [guid, name] : guidsAndNames) {
            std::string object = std::string(R"({"object": {"id": 1, "name": ")") + name +
                                 R"(", "components": [{"type": "BoxCollider2D", "id": 2, "size": [1, 1]},)"
                                 R"({"type": "IOSimple", "id": 3, "prefabGuid": ")" + guid + R"("}]}})";
            Put(std::string("streaming/room/Assets/") + name + ".prefab.json", object);
            table += std::string(table.empty() ? "" : ",") + "\"" + guid + "\": \"Assets/" + name + ".prefab\"";
        }
        Put("streaming/room/room.json", "{\"guids\": {" + table + "}}");
        engine::SceneObject* builder = world.CreateObject("SceneBuilder");
        world.DontDestroyOnLoad(builder);
        auto* loader = builder->AddComponent<AssetLoader>();
        loader->requiredAssetBundles = {"room"};
        loader->Init();
    }

    void Put(const std::string& relative, const std::string& text) const
    {
        auto file = folder / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    static engine::JsonNode Json(const std::string& text) { return engine::JsonNode::Parse(text).node; }

    std::filesystem::path folder;
    std::string previousStreaming;
};

} // namespace gadgettest
