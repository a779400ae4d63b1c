// Skinned sprite meshes: the ".spritemesh" file (a sprite and an optional mesh beside it) and the
// renderer that shows one as its sprite.
#include <gtest/gtest.h>

#include "engine/content/resources.h"
#include "engine/content/standard_loaders.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/register/register_engine.h"
#include "engine/render/sprite_mesh.h"
#include "support/temp_content.h"

using namespace engine;

TEST(SpriteMeshTest, AFileNamesItsSpriteAndMaybeAMeshAndBrokenOnesSayWhy)
{
    // Declared first, so the folder outlives what is loaded from it and is removed when the test
    // ends.
    TempContent content;
    content.Write("Resources/Wear/Cape.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="60"><rect width="40" height="60"/></svg>)");
    content.Write("Resources/Wear/Cape.mesh", R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "uv": [[0,0],[1,0],[0,1]], "triangles": [0,1,2]})");
    content.Write("Resources/Wear/Cape.spritemesh", R"({"sprite": "Cape.svg", "mesh": "Cape.mesh"})");
    content.Write("Resources/Wear/Bare.spritemesh", R"({"sprite": "Cape.svg"})");
    content.Write("Resources/Wear/LostMesh.spritemesh", R"({"sprite": "Cape.svg", "mesh": "Gone.mesh"})");
    content.Write("Resources/Wear/NoSprite.spritemesh", R"({"mesh": "Cape.mesh"})");
    content.Write("Resources/Wear/LostSprite.spritemesh", R"({"sprite": "Gone.svg"})");
    content.Write("Resources/Wear/Broken.spritemesh", "{\"sprite\": ");
    // The content root, the cache and the loaders are reached through static calls, so the order
    // matters: point at the folder, drop what an earlier test may have loaded under the same
    // paths, register the loaders, and then load.
    Resources::SetContentRoot(content.path());
    Resources::ClearCache();
    RegisterStandardLoaders();

    auto cape = Resources::Load<SpriteMesh>("Wear/Cape");
    ASSERT_TRUE(cape);
    ASSERT_TRUE(cape->sprite);
    ASSERT_TRUE(cape->mesh);
    EXPECT_EQ(cape->mesh->vertexCount(), 3);
    auto bare = Resources::Load<SpriteMesh>("Wear/Bare");
    ASSERT_TRUE(bare);
    // This compares pointers, not pixels: both files name Cape.svg, and the second load must hand
    // back the very sprite the first one made.
    EXPECT_EQ(bare->sprite, cape->sprite) << "one picture, shared";
    EXPECT_EQ(bare->mesh, nullptr);

    struct Case {
        const char* file;
        bool loads;
        const char* says;
    };
    // A lost mesh is survivable, so that file loads and a line is logged; without a usable sprite
    // there is nothing to show and the load gives null.
    const Case cases[] = {
        {"Wear/LostMesh", true, "shown without one"},
        {"Wear/NoSprite", false, "needs {\"sprite\""},
        {"Wear/LostSprite", false, "cannot be used"},
        {"Wear/Broken", false, "Broken.spritemesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew for each file, so a line logged for one case cannot satisfy the check of the
        // next.
        LogCapture log;
        auto made = Resources::Load<SpriteMesh>(c.file);
        EXPECT_EQ(made != nullptr, c.loads);
        EXPECT_TRUE(log.Contains(c.says));
    }
    Resources::ClearCache();
}

TEST(SpriteMeshTest, TheRendererDrawsTheMeshesSpriteInItsColour)
{
    RegisterEngineComponents();
    World world;
    world.CreateScene("Wardrobe");
    auto mesh = std::make_shared<SpriteMesh>();
    mesh->sprite = Sprite::CreateRectangle({2, 3}, Color::White());
    auto* r = world.CreateObject("Cape")->AddComponent<SpriteMeshRenderer>();
    r->color = {1, 0, 0, 0.5f};
    r->SetSpriteMesh(mesh);
    EXPECT_EQ(r->sprite, mesh->sprite);
    // The 2 by 3 rectangle gives bounds 3 high, so the renderer measures the sprite of the mesh it
    // was given.
    EXPECT_NEAR(r->bounds().size().y, 3, 1e-4f);
    r->SetSpriteMesh(nullptr);
    EXPECT_EQ(r->sprite, nullptr);
    // Taking the mesh away clears the sprite but leaves the colour set before it.
    EXPECT_EQ(r->color, (Color{1, 0, 0, 0.5f}));

    // A copy shows the same.
    r->SetSpriteMesh(mesh);
    auto* copy = world.Instantiate(*r->object())->GetComponent<SpriteMeshRenderer>();
    EXPECT_EQ(copy->GetSpriteMesh(), mesh);
    EXPECT_EQ(copy->sprite, mesh->sprite);
}
