// The island and scene items and the row of levels.
#include "shell_fixture.h"

#include <stdexcept>

#include "core/framework/stub.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_simple.h"
#include "engine/physics/physics.h"
#include "shell/selection.h"

namespace shelltest {
namespace {

using Core::Enitites::DynamicLevels;
using Core::Enitites::SceneSelectionItem;
using Core::Enitites::WorldSelectionItem;

// Drives the shell's selection items and level row in a real engine world, with a loader and a
// host InteractiveSystem. The constructor opens the root and adds the loader before building the
// host, and the host object is kept across scene loads so that raw pointers to its children stay
// valid after a tap. Most cases call OnTap directly and read the outcome from the navigator's top
// history entry and from captured analytics or log lines. The layout and registration cases
// instead run a frame and inspect positions or the host's registrations.
class SelectionTest : public ShellTest {
protected:
    SelectionTest()
    {
        OpenRoot();
        AddLoader();
        hostObject = world->CreateObjectIn(*scene, "Host");
        hostObject->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
        host = hostObject->AddComponent<InteractiveSystem>();
        // The loads the items start replace the first scene; the items outlive them here.
        world->DontDestroyOnLoad(hostObject);
    }

    // Parents the object to the host object, so it outlives scene loads along with it. The
    // collider goes on before T, and whatever T does on being added happens before the caller can
    // set a field.
    template <class T>
    T* Item(const std::string& name)
    {
        engine::SceneObject* o = world->CreateObject(name, hostObject);
        o->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
        return o->AddComponent<T>();
    }

    engine::SceneObject* hostObject = nullptr;
    InteractiveSystem* host = nullptr;
};

TEST_F(SelectionTest, IslandItemsOpenTheirListOrTheCreatorAndRefuseASecondFinger)
{
    auto* island = Item<WorldSelectionItem>("Quastel");
    island->sceneName = "Scenes";
    island->_islandName = IslandNames::Quastel;
    // Init comes after the fields are set: it derives the islandName text from the enum and throws
    // on an empty scene name.
    island->Init();
    EXPECT_EQ(island->islandName, "Quastel");
    auto* creator = Item<WorldSelectionItem>("Creator");
    creator->sceneName = "CharacterCreator";
    creator->_islandName = IslandNames::CharacterCreator;
    creator->Init();
    EXPECT_EQ(island->OnPointerDown({0, 0}, 0), nullptr) << "never held, never dragged";

    AnalyticsCapture events;
    EXPECT_FALSE(island->OnTap({0, 0}, 1)) << "a second finger";
    EXPECT_TRUE(events.Events().empty());
    // A refused tap must leave no trace: no event, and the history still topped by the first
    // scene.
    EXPECT_EQ(Top().first, "First");

    EXPECT_TRUE(island->OnTap({0, 0}, 0));
    // The configuration is compared as text, so the order of its keys matters as well as their
    // values.
    EXPECT_EQ(Top(), (std::pair<std::string, std::string>{
                         "Scenes", R"({"nextSceneType":"scene_select","worldName":"Quastel"})"}));
    // Lets the load begun by the first tap finish, within 200 frames, before the second tap starts
    // another.
    RunUntilIdle();
    EXPECT_TRUE(creator->OnTap({0, 0}, 0));
    EXPECT_EQ(Top(), (std::pair<std::string, std::string>{
                         "CharacterCreator", R"({"CharacterCreator":true,"sceneId":"CharacterCreator"})"}));
    // Exactly two events in tap order, so the refused tap is shown to have added none.
    EXPECT_EQ(events.Named("Island Opened"),
              (std::vector<AnalyticsEvent>{{"Island Opened", {"Name", "Quastel"}},
                                           {"Island Opened", {"Name", "CharacterCreator"}}}));

    auto* unnamed = Item<WorldSelectionItem>("Unnamed");
    try {
        // The scene name is still empty here. ADD_FAILURE is reached only if Init returns
        // normally.
        unnamed->Init();
        ADD_FAILURE() << "an empty scene name must fail the initialisation";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SceneName not Passed");
    }
}

TEST_F(SelectionTest, SceneItemsOpenInPlayModeAndHideWhenNotInTheBuild)
{
    engine::LogCapture log;
    auto* room = Item<SceneSelectionItem>("Room");
    EXPECT_TRUE(log.HasLine(" Not Added")) << "made in code, its empty name is not in the build";
    // The build check ran while the name was still empty and switched the object off; it is turned
    // back on by hand for the rest of the case.
    room->object()->SetActive(true);
    room->sceneName = "Room";
    // Differs from sceneName on purpose: the history entry and the analytics event must carry
    // "Room", while sceneId in the configuration must carry "QuastelRoom".
    room->sceneID = "QuastelRoom";
    room->_islandName = IslandNames::Quastel;
    // Made before it is created, as a scene file makes it: the check runs when it is created.
    std::vector<std::unique_ptr<engine::SceneObject>> roots;
    roots.push_back(std::make_unique<engine::SceneObject>("Missing"));
    auto* missing = roots.back()->AddComponent<SceneSelectionItem>();
    // Not among the four names in the fixture's build list, so the check fails once the object
    // joins the world.
    missing->sceneName = "Lighthouse";
    // Taken before the roots are moved into the world. The assertion on it below separates an item
    // that was hidden from one that was destroyed.
    engine::Ref<SceneSelectionItem> missingRef = missing;
    world->AttachRoots(*scene, std::move(roots));
    ASSERT_TRUE(missingRef);
    EXPECT_FALSE(missingRef->object()->activeSelf());
    EXPECT_TRUE(log.HasLine("Lighthouse Not Added"));
    EXPECT_TRUE(room->object()->activeSelf());

    AnalyticsCapture events;
    EXPECT_FALSE(room->OnTap({0, 0}, 2));
    EXPECT_TRUE(room->OnTap({0, 0}, 0));
    EXPECT_EQ(Top(), (std::pair<std::string, std::string>{
                         "Room", R"({"playMode":true,"sceneId":"QuastelRoom","worldName":"Quastel","nextSceneType":"game_play"})"}));
    // Compares the whole event list, which also proves that the tap with finger 2 sent nothing.
    EXPECT_EQ(events.Events(),
              (std::vector<AnalyticsEvent>{{"Quastel Scenes Opened", {"Scene Name", "Room"}}}));
}

} // namespace
} // namespace shelltest

namespace shelltest {
namespace {

TEST_F(SelectionTest, FourLevelsInAWidthOfTwelveStandAtMinusThreeToSix)
{
    // Entered through the loader, a list's first frame comes before its host gives itself to the
    // entities: the row must find the host above it then, or it is never laid out.
    for (bool givenFirst : {true, false}) {
        SCOPED_TRACE(givenFirst ? "host given before the first frame" : "host only above the row");
        // The row of the first pass stays in the world during the second, hence the two names.
        auto* row = Item<DynamicLevels>(givenFirst ? "Row" : "LateRow");
        row->baseLine = {0, -2, 0};
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject* o = world->CreateObject("Level" + std::to_string(i), row->object());
            o->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
            row->levels.push_back(o->AddComponent<IOSimple>());
        }
        // On the second pass nobody hands over the host, so the row has to find it among its
        // parents.
        if (givenFirst)
            row->SetISystem(host);
        // Set before the first frame, because that frame lays the row out from this width.
        host->cameraSize = {12, 10};
        engine::LogCapture log;
        Frames(1);
        // A width of 12 over 4 levels gives slots of 3, and half a slot is 1.5.
        EXPECT_FLOAT_EQ(row->halfDist, 1.5f);
        std::vector<float> xs;
        for (const auto& level : row->levels) {
            xs.push_back(level->transform().localPosition().x);
            EXPECT_NEAR(level->Bottom(), -2.f, 1e-4f) << "stands on the base line";
        }
        // Neighbours stand one slot of 3 apart, and the last level lands on 6, half the width.
        // These values are exact in a float, so plain equality is enough.
        EXPECT_EQ(xs, (std::vector<float>{-3, 0, 3, 6}));
        EXPECT_TRUE(log.HasLine("slot  1.500000"));
        // The capture is new on each pass, so a first row that laid itself out again during the
        // second pass would push the count above 4.
        EXPECT_EQ(log.Count("total width :"), 4);
    }
}

} // namespace
} // namespace shelltest

namespace shelltest {
namespace {

TEST_F(SelectionTest, TheScreenHandsItsHostToEveryActiveItemBelowIt)
{
    engine::SceneObject* screen = world->CreateObject("Screen", hostObject);
    screen->AddComponent<WorldSelectionScreen>();
    // Item would parent the object straight to the host object; these must sit below the screen,
    // since it is the screen that hands the host down.
    auto item = [&](const char* name) {
        engine::SceneObject* o = world->CreateObject(name, screen);
        o->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
        return o;
    };
    auto* island = item("Island")->AddComponent<WorldSelectionItem>();
    island->sceneName = "Scenes";
    auto* sceneItem = item("Scene")->AddComponent<SceneSelectionItem>();
    // Added without a scene name, the item was switched off by the build check. Left that way, it
    // would be passed over like the hidden one.
    sceneItem->object()->SetActive(true);
    auto* hidden = item("Hidden")->AddComponent<WorldSelectionItem>();
    hidden->sceneName = "Scenes";
    hidden->object()->SetActive(false);
    EXPECT_FALSE(host->IsRegistered(island)) << "the host has not run its scene load";
    // Registration happens during this frame, not when the components are added.
    Frames(1);
    EXPECT_TRUE(host->IsRegistered(island));
    EXPECT_TRUE(host->IsRegistered(sceneItem));
    EXPECT_FALSE(host->IsRegistered(hidden)) << "inactive items are left alone";
}

} // namespace
} // namespace shelltest
