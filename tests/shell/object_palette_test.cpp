// The create-mode object strip on a small host: layout and limits, scrolling and the fling, items
// handed to the finger, drops back into the row, binding to a host.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/scene_support.h"
#include "engine/core/asset.h"
#include "engine/ui/canvas.h"
#include "shell/object_palette.h"

namespace {

using coretest::TestObject;
using Core::Entities::IEPalette;
using engine::Vector2;
using engine::Vector3;

constexpr float CAMERA_WIDTH = 12; // c = 6

class StripTest : public coretest::SceneTest {
protected:
    // A template of a `width` x `height` draggable box.
    std::shared_ptr<engine::Template> Box(const std::string& name, float width, float height)
    {
        auto root = std::make_unique<engine::SceneObject>(name);
        root->AddComponent<engine::BoxCollider2D>()->SetSize({width, height});
        root->AddComponent<TestObject>();
        return std::make_shared<engine::Template>(std::move(root));
    }

    // Clears the scene for the next case of a table; the strip outlives scenes, so it goes by hand.
    void NewScene()
    {
        if (hostObject && hostObject->isLive())
            world.DestroyImmediate(hostObject);
        if (madeStrip && madeStrip->object())
            world.DestroyImmediate(madeStrip->object());
        hostObject = nullptr;
        host = nullptr;
        madeStrip = nullptr;
        events.clear();
    }

    // A strip at the top of the scene: main collider 1 x 3, "Contents", a "Background" 1 unit below
    // the strip's centre and a canvas child, unless the case leaves them out.
    IEPalette* MakeStrip(bool createMode, bool withBackground = true, bool withCanvas = true)
    {
        engine::SceneObject* go = world.CreateObjectIn(*scene, "Strip");
        go->AddComponent<engine::BoxCollider2D>()->SetSize({1, 3});
        auto* strip = go->AddComponent<IEPalette>();
        madeStrip = strip;
        strip->IsCreateMode = createMode;
        strip->isShowing = true;
        strip->contents = world.CreateObject("Contents", go);
        if (withBackground) {
            engine::SceneObject* bg = world.CreateObject("Background", go);
            bg->transform().SetLocalPosition({0, -1, 0});
            bg->AddComponent<engine::BoxCollider2D>();
        }
        if (withCanvas) {
            engine::SceneObject* toggle = world.CreateObject("Toggle", go);
            toggle->transform().SetLocalPosition({0, 1.5f, 0});
            toggle->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
        }
        return strip;
    }

    // A host in create mode whose handler names the strip; bound once the scene has loaded.
    void Bind(IEPalette* strip, bool withCamera = true)
    {
        BuildHost(withCamera);
        host->creator.palette = strip;
        Attach();
        host->cameraSize = {CAMERA_WIDTH, 10};
        Load(engine::JsonNode::Object().Set("createMode", true));
        world.RunFrames(30); // the slides and the first layout
    }

    static std::vector<float> LocalXs(const IEPalette& strip)
    {
        std::vector<float> xs;
        for (const auto& item : strip.list)
            xs.push_back(item->LocalPosition().x);
        return xs;
    }

    static IObject* ItemNamed(const IEPalette& strip, const std::string& name)
    {
        for (const auto& item : strip.list)
            if (item->object()->name() == name)
                return item.Get();
        return nullptr;
    }

    engine::Ref<IEPalette> madeStrip;
};

TEST_F(StripTest, LayoutAndLimits)
{
    struct Case {
        const char* what;
        bool createMode;
        std::vector<float> heights; // one template each, width 1
        std::vector<float> xs;      // expected local x of the items, left to right
        std::vector<float> scaledHeights;
        float leftSoft, rightSoft, left, right;
    };
    const std::vector<Case> cases = {
        {"play mode, six items", false, {1, 1, 1, 1, 1, 1}, {-7.5f, -4.5f, -1.5f, 1.5f, 4.5f, 7.5f}, {}, -3, 3, -9, 9},
        {"play mode, empty", false, {}, {}, {}, 0, 0, 0, 0},
        // Reverse order: each new item goes to the front.
        // Widths 0.625, 2 and 1 once scaled, 3 apart from 1.5 in from the left edge: the row ends at
        // 8.125, 2.125 past the right edge.
        {"create mode, heights scaled into 2 to 5", true, {0, 1, 8}, {-4.1875f, 0.125f, 4.625f}, {5, 2, 0}, -2.125f, 0, -4.125f, 2},
        {"create mode, a row narrower than the view", true, {1}, {-3.5f}, {2}, 0, 0, -2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewScene();
        IEPalette* strip = MakeStrip(c.createMode);
        std::vector<std::shared_ptr<engine::Template>> templates;
        for (std::size_t i = 0; i < c.heights.size(); ++i)
            templates.push_back(Box("Item" + std::to_string(i), 1, c.heights[i]));
        if (c.createMode)
            strip->allObj.push_back({templates});
        else
            strip->prefabs = templates;
        Bind(strip);

        ASSERT_TRUE(strip->IsInitialized());
        ASSERT_EQ(strip->list.size(), c.heights.size());
        if (!c.xs.empty()) {
            std::vector<float> xs = LocalXs(*strip);
            ASSERT_EQ(xs.size(), c.xs.size());
            for (std::size_t i = 0; i < xs.size(); ++i)
                EXPECT_NEAR(xs[i], c.xs[i], 1e-4) << "item " << i;
        }
        for (std::size_t i = 0; i < c.scaledHeights.size(); ++i)
            EXPECT_NEAR(strip->list[i]->Height(), c.scaledHeights[i], 1e-4) << "item " << i;
        EXPECT_FLOAT_EQ(strip->LeftLimitSoft(), c.leftSoft);
        EXPECT_FLOAT_EQ(strip->RightLimitSoft(), c.rightSoft);
        EXPECT_FLOAT_EQ(strip->LeftLimit(), c.left);
        EXPECT_FLOAT_EQ(strip->RightLimit(), c.right);
        EXPECT_FLOAT_EQ(strip->Contents()->localPosition().x, 0);
    }
}

TEST_F(StripTest, FlingKeepsGoingAndEasesBackWithinTheSoftLimits)
{
    struct Case {
        const char* what;
        float step; // each of two drag steps
        float flungTo, restsAt;
    };
    // Six create-mode items, scaled up to 2 x 2: the row ends 19.5 past the right edge.
    const std::vector<Case> cases = {
        {"leftwards, inside the soft limits", -1, -7, -7},
        {"rightwards, past the right soft limit", 1, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewScene();
        IEPalette* strip = MakeStrip(true);
        std::vector<std::shared_ptr<engine::Template>> templates;
        for (int i = 0; i < 6; ++i)
            templates.push_back(Box("Item" + std::to_string(i), 1, 1));
        strip->allObj.push_back({templates});
        Bind(strip);
        ASSERT_FLOAT_EQ(strip->LeftLimitSoft(), -19.5f);

        const float y = -1; // in the drag area
        const float x = strip->transform().position().x + 0.2f; // the scroller has moved the camera
        EXPECT_EQ(Down(0, {x, y}), strip);
        EXPECT_EQ(Drag(0, {x + c.step, y}), strip);
        EXPECT_EQ(Drag(0, {x + 2 * c.step, y}), strip);
        Up(0, {x + 2 * c.step, y});
        EXPECT_NEAR(strip->TargetPosition().x, c.flungTo, 1e-3);
        EXPECT_FALSE(strip->IsDragging());
        world.RunFrames(120);
        EXPECT_NEAR(strip->Contents()->localPosition().x, c.restsAt, 0.01);
    }
}

TEST_F(StripTest, ARiseOverAnItemHandsItThePointerAndAFallDoesNot)
{
    IEPalette* strip = MakeStrip(true);
    strip->allObj.push_back({{Box("Cup", 1, 1), Box("Pot", 1, 1)}});
    Bind(strip);
    IObject* first = strip->list.front().Get();
    // The items sit in the drag area, centred on the row's y 0.
    const Vector3 at{first->Position().x, 0, 0};

    // Sideways scrolls; a fall of more than the threshold still scrolls.
    EXPECT_EQ(Down(0, {at.x, at.y}), strip);
    EXPECT_EQ(Drag(0, {at.x + 0.3f, at.y}), strip);
    EXPECT_EQ(Drag(0, {at.x + 0.3f, at.y - 0.8f}), strip);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_EQ(Drag(0, {at.x + 0.3f, at.y + 0.49f}), strip);

    // A rise of 0.5 over where the drag began hands the item the pointer; in create mode it stays
    // in the list.
    coretest::Journal().clear();
    EXPECT_EQ(Drag(0, {at.x + 0.3f, at.y + 0.5f}), first);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_FALSE(strip->IsDragging());
    EXPECT_EQ(strip->list.size(), 2u);
    EXPECT_TRUE(host->IsRegistered(first));
}

TEST_F(StripTest, PulledCreateModeItemSurvivesACategorySwitchAndARelayout)
{
    for (bool switchCategory : {true, false}) {
        SCOPED_TRACE(switchCategory ? "category switch" : "relayout");
        NewScene();
        IEPalette* strip = MakeStrip(true);
        strip->allObj.push_back({{Box("Cup", 1, 1), Box("Pot", 1, 1)}});
        strip->allObj.push_back({{Box("Ball", 1, 1)}});
        Bind(strip);
        for (const auto& item : strip->list)
            EXPECT_TRUE(item->enabled()) << item->object()->name() << " was quieted with the strip";

        IObject* cup = ItemNamed(*strip, "Cup");
        ASSERT_TRUE(cup);
        const Vector3 at = cup->Position();
        Down(0, {at.x, 0});
        ASSERT_EQ(Drag(0, {at.x, 1}), cup);
        Drag(0, {at.x, 3});
        world.RunFrames(5);
        Up(0, {at.x, 3});
        world.RunFrames(60);
        engine::Ref<IObject> pulled = cup;
        const Vector3 placed = cup->Position();
        EXPECT_EQ(strip->list.size(), 2u); // still listed until the row is next laid out

        if (switchCategory)
            strip->PalBtn(1);
        else
            strip->UpdatePositions();
        world.RunFrames(3);
        ASSERT_TRUE(pulled) << "the player's object was destroyed with the row";
        EXPECT_FALSE(cup->transform().IsChildOf(strip->Contents()));
        EXPECT_NEAR(cup->Position().x, placed.x, 1e-4);
        EXPECT_NEAR(cup->Position().y, placed.y, 1e-4);
        ASSERT_EQ(strip->list.size(), 1u);
        EXPECT_EQ(strip->list.front()->object()->name(), switchCategory ? "Ball" : "Pot");
    }
}

TEST_F(StripTest, PlayModeItemPressedOutsideTheDragAreaLeavesAndIsPickedUp)
{
    IEPalette* strip = MakeStrip(false);
    strip->verticalAlignment = 0.6f; // items from 0.6 to 1.6, above the drag area (-2.5 to 0.5)
    strip->prefabs = {Box("Cup", 1, 1), Box("Pot", 1, 1)};
    Bind(strip);
    AnalyticsCapture events;
    IObject* cup = ItemNamed(*strip, "Cup");
    ASSERT_TRUE(cup);
    const Vector3 at = cup->Position();
    ASSERT_NEAR(cup->Bottom(), 0.6f, 1e-4);

    EXPECT_EQ(Down(0, {at.x, 1.0f}), cup);
    EXPECT_TRUE(cup->IsSelected());
    ASSERT_EQ(strip->list.size(), 1u);
    EXPECT_NE(strip->list.front().Get(), cup);
    EXPECT_EQ(events.Named("Palette_Character_Selected"),
              (std::vector<AnalyticsEvent>{{"Palette_Character_Selected", {"Name", "Cup"}}}));
    // The rest close up.
    world.RunFrames(40);
    EXPECT_NEAR(strip->list.front()->LocalPosition().x, 0, 1e-3);
}

TEST_F(StripTest, DropsAreRefusedWhileHiddenAndPlacedByXWhileShown)
{
    IEPalette* strip = MakeStrip(true);
    strip->allObj.push_back({{Box("C", 1, 1), Box("B", 1, 1), Box("A", 1, 1)}});
    Bind(strip);
    ASSERT_EQ(strip->list.size(), 3u); // A B C
    TestObject* loose = Add<TestObject>("Loose", {0, 2, 0});
    world.RunFrames(1);
    loose->SetISystem(host);
    loose->SetPosition({(strip->list[0]->Position().x + strip->list[1]->Position().x) / 2, 2, 0});

    strip->TogglePalette(false);
    EXPECT_FALSE(strip->IsShowing());
    EXPECT_FALSE(strip->OnHandleInteractee(loose));
    EXPECT_EQ(strip->list.size(), 3u);

    strip->TogglePalette(false);
    EXPECT_TRUE(strip->OnHandleInteractee(loose));
    ASSERT_EQ(strip->list.size(), 4u);
    EXPECT_EQ(strip->list[1].Get(), loose);
    EXPECT_EQ(loose->GetISystem(), nullptr);
    EXPECT_TRUE(loose->transform().IsChildOf(strip->Contents()));
}

TEST_F(StripTest, InitKeepsTheStartingStateAndSwitchingRegistersEachItemOnce)
{
    for (bool showing : {true, false}) {
        SCOPED_TRACE(showing ? "shown" : "hidden");
        NewScene();
        AnalyticsCapture events;
        IEPalette* strip = MakeStrip(true);
        strip->isShowing = showing;
        strip->allObj.push_back({{Box("Cup", 1, 1), Box("Pot", 1, 1)}});
        coretest::Journal().clear();
        Bind(strip);

        EXPECT_EQ(strip->IsShowing(), showing);
        EXPECT_EQ(events.Named("Palette_Open").size(), 1u);
        EXPECT_EQ(strip->TouchCollider()->object()->activeSelf(), showing);
        EXPECT_EQ(strip->transform().parent(), &host->Camera()->transform());
        ASSERT_TRUE(strip->ToggleButton());
        EXPECT_FLOAT_EQ(strip->ToggleButton()->transform().localPosition().x, -CAMERA_WIDTH / 2 + 2.5f);
        // Initialised by the strip and again by the host, which then lets the item go.
        for (const char* name : {"Cup", "Pot"}) {
            IObject* item = ItemNamed(*strip, name);
            ASSERT_TRUE(item) << name;
            EXPECT_EQ(coretest::Count(coretest::NotesOf(name), "Init"), 2) << name;
            EXPECT_TRUE(host->InitializedEntities().contains(item->GetInstanceID())) << name;
            EXPECT_FALSE(host->IsRegistered(item)) << name;
            EXPECT_EQ(item->GetISystem(), nullptr) << name;
        }
        EXPECT_EQ(strip->GetISystem(), host);
    }
}

TEST_F(StripTest, AStripWithoutBackgroundCanvasOrCameraStillBinds)
{
    engine::LogCapture log;
    IEPalette* strip = MakeStrip(true, false, false);
    strip->allObj.push_back({{Box("Cup", 1, 1)}});
    Bind(strip, false);
    EXPECT_TRUE(strip->IsInitialized());
    EXPECT_TRUE(log.Contains("has no \"Background\""));
    EXPECT_TRUE(log.Contains("has no canvas child"));
    EXPECT_TRUE(log.Contains("has no camera"));
    EXPECT_EQ(strip->OnPointerDown({0, -1}, 0), nullptr);
}

TEST_F(StripTest, IconTakesTapsAndIsNeverLifted)
{
    BuildHost();
    auto* icon = Add<Core::Entities::IOPaletteIcon>("Star", {0, 0, 0});
    Attach();
    Load();
    engine::LogCapture log;
    EXPECT_TRUE(icon->IsStatic());
    EXPECT_TRUE(icon->OnTap({0, 0}, 0));
    EXPECT_TRUE(log.HasLine("Tap huaa Star"));
}

} // namespace
