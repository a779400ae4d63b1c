/*
 * Checks how sprites are measured and placed in the world, how sorting layer names are ordered,
 * and how render components read and write their fields. Bounds are followed from pixels through
 * pivot, flip, rotation and parent scale to a world box. The layer list is static and shared by
 * the whole process, so each step of that test sets the list it needs first. The registry test
 * looks components up by name and passes each field through a read and a write.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;

namespace {

// Compares both corners in x and y, but z only by its middle, so a box's depth is not checked.
void ExpectBounds(const Bounds& b, Vector3 mn, Vector3 mx)
{
    EXPECT_NEAR(b.min().x, mn.x, 1e-4f);
    EXPECT_NEAR(b.min().y, mn.y, 1e-4f);
    EXPECT_NEAR(b.max().x, mx.x, 1e-4f);
    EXPECT_NEAR(b.max().y, mx.y, 1e-4f);
    EXPECT_NEAR(b.center.z, (mn.z + mx.z) / 2, 1e-4f);
}

class RenderTest : public ::testing::Test {
protected:
    World world;
    Scene& scene = world.CreateScene("Test");
};

TEST_F(RenderTest, SpriteSizeAndPivotInWorldUnits)
{
    // 200 x 100 pixels at 100 per unit, pivot at the bottom centre (feet of a character).
    auto s = Sprite::Create(nullptr, {0, 0, 200, 100}, {0.5f, 0});
    // 200 / 100 = 2 wide and 100 / 100 = 1 high; the pivot at half the width puts x at -1..1.
    EXPECT_EQ(s->size(), Vector2(2, 1));
    ExpectBounds(s->bounds(), {-1, 0, 0}, {1, 1, 0});
    EXPECT_FALSE(s->hasImage());

    auto plain = Sprite::CreateRectangle({3, 0.5f}, Color::Red(), {0, 0}, 50);
    // The pixel rectangle is size times pixels per unit: 3 * 50 = 150 and 0.5 * 50 = 25.
    EXPECT_EQ(plain->rect(), Rect(0, 0, 150, 25));
    EXPECT_EQ(plain->color(), Color::Red());
    ExpectBounds(plain->bounds(), {0, 0, 0}, {3, 0.5f, 0});

    LogCapture log;
    // Zero would be a divisor, so it is refused with a log line and the old 100 stays.
    s->SetPixelsPerUnit(0);
    EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 100);
    EXPECT_TRUE(log.Contains("pixels per unit"));
}

TEST_F(RenderTest, RendererBoundsFollowTheWholeTransformChain)
{
    auto* parent = world.CreateObject("parent");
    parent->transform().SetLocalPosition({10, 0, 5});
    parent->transform().SetLocalScale({2, 3, 1});
    auto* child = world.CreateObject("child", parent);
    child->transform().SetLocalPosition({1, 1, 0});
    auto* r = child->AddComponent<SpriteRenderer>();

    ExpectBounds(r->bounds(), {12, 3, 5}, {12, 3, 5}); // no sprite: an empty box at the position

    r->sprite = Sprite::Create(nullptr, {0, 0, 200, 100}, {0, 0}); // 2 x 1 from its bottom left corner
    // The parent's scale makes 2 x 1 into 4 x 6 - 3 = 3, so the far corner is (12 + 4, 3 + 3).
    ExpectBounds(r->bounds(), {12, 3, 5}, {16, 6, 5});

    r->flipX = true; // mirrored about the pivot
    ExpectBounds(r->bounds(), {8, 3, 5}, {12, 6, 5});
    r->flipX = false;

    // A quarter turn of the child: its 2 x 1 becomes 1 wide and 2 high before the parent's scale.
    child->transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // Turned, the box spans x -1..0 and y 0..2; scaled it is -2..0 and 0..6, then moved by (12,
    // 3).
    ExpectBounds(r->bounds(), {10, 3, 5}, {12, 9, 5});
}

TEST(SortingLayers, OrderedNamesWithDefaultAlwaysPresent)
{
    LogCapture log;
    SortingLayer::SetLayers({"Background", "Default", "", "Objects", "Background", "UI"});
    EXPECT_EQ(SortingLayer::layers(), (std::vector<std::string>{"Background", "Default", "Objects", "UI"}));
    // One line for the empty name and one for the second "Background"; both are dropped.
    EXPECT_EQ(log.Count("Sorting layer"), 2);
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("UI"), 3);
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Nope"), 1) << "an unknown layer draws as Default";
    EXPECT_EQ(SortingLayer::IDToName(2), "Objects");
    EXPECT_EQ(SortingLayer::IDToName(9), "");

    SortingLayer::SetLayers({"Back", "Front"});
    // A list without "Default" gets it at the front, which shifts "Back" to 1 and "Front" to 2.
    EXPECT_EQ(SortingLayer::layers(), (std::vector<std::string>{"Default", "Back", "Front"}));

    SpriteRenderer r;
    r.SetSortingLayerID(2);
    EXPECT_EQ(r.sortingLayerName, "Front");
    EXPECT_EQ(r.sortingLayerID(), 2);
    r.SetSortingLayerID(-4);
    EXPECT_EQ(r.sortingLayerName, "Default");

    SortingLayer::SetLayers({});
    EXPECT_EQ(SortingLayer::layers(), (std::vector<std::string>{"Default"}));
}

TEST(RenderRegistry, FieldsReadByTheirFileNames)
{
    RegisterRenderComponents();
    struct Case {
        const char* type;
        nlohmann::json fields;
    };
    const Case cases[] = {
        {"Camera", {{"orthographicSize", 7.5}, {"backgroundColor", {0, 0, 0, 1}}, {"depth", -1}, {"orthographic", true}}},
        {"SpriteRenderer",
         {{"color", {1, 0.5, 0.25, 1}}, {"flipX", true}, {"flipY", false}, {"sortingLayerName", "UI"},
          {"sortingOrder", 6}, {"maskInteraction", 1}, {"sprite", nullptr}}},
        {"SortingGroup", {{"sortingLayerName", "UI"}, {"sortingOrder", 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const ComponentType* t = ComponentRegistry::Find(c.type);
        ASSERT_NE(t, nullptr);
        auto comp = t->create();
        FieldContext ctx;
        for (const auto& [name, value] : c.fields.items()) {
            const FieldInfo* f = t->FindField(name);
            ASSERT_NE(f, nullptr) << name;
            EXPECT_TRUE(f->read(*comp, JsonNode::Parse(value.dump()).node, ctx)) << name;
            // Compared as parsed JSON, where 1 equals 1.0. Fractions such as 0.25 are exact in a
            // float, so the round trip can be tested for equality.
            EXPECT_EQ(nlohmann::json::parse(f->write(*comp).ToString()), value) << name;
        }
    }
    auto fresh = ComponentRegistry::Find("Camera")->create();
    EXPECT_FLOAT_EQ(static_cast<Camera&>(*fresh).orthographicSize, 5);
}

} // namespace
