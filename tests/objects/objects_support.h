#pragma once
// Scenes for the interactive objects: the scene core's test host, and a bundle "toys" of templates
// by guid in a streaming folder of the test's own, so that receivers can re-create what they saved.

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/framework/asset_loader.h"
#include "core/scene/io_wrapper.h"
#include "core/scene_support.h"
#include "engine/content/asset_bundle.h"
#include "engine/io/files.h"
#include "objects/containers.h"
#include "objects/grounds.h"
#include "objects/register_objects.h"
#include "objects/shelves.h"
#include "objects/walls.h"

namespace objectstest {

using coretest::Journal;
using coretest::Note;
using coretest::NotesOf;
using coretest::TestEntity;
using coretest::TestObject;

// Template texts of the bundle, each one object whose draggable part carries the guid.
// A cup 1 x 0.8: a plain object, released into baskets, onto boards and grounds.
inline const char* CUP_TEMPLATE = R"({"object": {"id": 1, "name": "Cup", "components": [
    {"type": "BoxCollider2D", "id": 2, "size": [1, 0.8]},
    {"type": "IOSimple", "id": 3, "prefabGuid": "cup", "respawnable": false}]}})";
// A basket 2 x 1 whose slot lies 0.4 below its centre, 0.05 in front.
inline const char* BASKET_TEMPLATE = R"({"object": {"id": 1, "name": "Basket", "components": [
    {"type": "BoxCollider2D", "id": 2, "size": [2, 1]},
    {"type": "IOBasket", "id": 3, "prefabGuid": "basket", "slot": {"ref": 4}}],
  "children": [{"id": 4, "name": "Slot", "transform": {"position": [0, -0.4, -0.05]}}]}})";
// Furniture of three parts: a table top, a part with nothing to save, a shelf board.
inline const char* FURNITURE_TEMPLATE = R"({"object": {"id": 1, "name": "Dresser", "components": [
    {"type": "BoxCollider2D", "id": 2, "size": [4, 4]},
    {"type": "IOWrapper", "id": 3, "prefabGuid": "dresser"}],
  "children": [
    {"id": 10, "name": "Top", "transform": {"position": [0, 1, 0]}, "components": [
      {"type": "BoxCollider2D", "id": 11, "size": [4, 1]},
      {"type": "IETableTop", "id": 12, "width": 4, "height": 1, "depth": 1}]},
    {"id": 20, "name": "Knob", "transform": {"position": [0, 0, 0]}, "components": [
      {"type": "BoxCollider2D", "id": 21, "size": [0.2, 0.2]},
      {"type": "TestEntity", "id": 22}]},
    {"id": 30, "name": "Board", "transform": {"position": [0, -1, 0]}, "components": [
      {"type": "BoxCollider2D", "id": 31, "size": [4, 1], "offset": [0, 0.5]},
      {"type": "IEShelf", "id": 32, "localY": 0.4, "localZ": -0.1}]}]}})";

class ObjectsTest : public coretest::SceneTest {
protected:
    ObjectsTest()
    {
        RegisterObjectComponents();
        static int counter = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("plimbo-objects-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        previousStreaming = engine::Files::StreamingAssetsPath();
        engine::Files::SetStreamingAssetsPath((folder / "streaming").string());
        PutTemplate("Cup", CUP_TEMPLATE);
        PutTemplate("Basket", BASKET_TEMPLATE);
        PutTemplate("Dresser", FURNITURE_TEMPLATE);
        Put("streaming/toys/toys.json", R"({"guids": {"cup": "Assets/Cup.prefab", "basket": "Assets/Basket.prefab",
                                                      "dresser": "Assets/Dresser.prefab"}})");
        engine::SceneObject* builder = world.CreateObject("SceneBuilder");
        world.DontDestroyOnLoad(builder);
        auto* loader = builder->AddComponent<AssetLoader>();
        loader->requiredAssetBundles = {"toys"};
        loader->Init();
    }
    ~ObjectsTest() override
    {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Files::SetStreamingAssetsPath(previousStreaming);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void Put(const std::string& relative, const std::string& text) const
    {
        auto file = folder / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void PutTemplate(const std::string& name, const std::string& text) const
    {
        Put("streaming/toys/Assets/" + name + ".prefab.json", text);
    }

    // The scene loaded and one frame run: moves started outside a frame would read a frame time of 0.
    void Enter()
    {
        Load();
        world.Step();
    }

    void Settle(int frames = 40)
    {
        for (int i = 0; i < frames; ++i)
            world.Step();
    }

    // A basket w x h at `at`, its slot 0.4 below its centre and 0.05 in front, under the host.
    Core::Entities::IOBasket* AddBasket(const std::string& name, engine::Vector3 at, engine::Vector2 size = {2, 1})
    {
        auto* basket = Add<Core::Entities::IOBasket>(name, at, size);
        basket->slot = &Child(basket->object(), "Slot", {0, -0.4f, -0.05f})->transform();
        return basket;
    }

    // An object made from its template as a saved item would make it; FromJSON is the caller's.
    IObject* Make(const std::string& guid, engine::Vector3 at)
    {
        engine::JsonNode item = engine::JsonNode::Object();
        item.Set("guid", guid);
        item.Set("pos", engine::JsonNode::FromVector(at));
        return host->GenerateIObject(item);
    }

    std::filesystem::path folder;
    std::string previousStreaming;
};

inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace objectstest
