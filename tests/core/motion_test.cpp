#include "scene_support.h"

#include <algorithm>

#include "engine/render/sprite_renderer.h"

using namespace engine;
using namespace coretest;

namespace {

class MoveTest : public SceneTest {
protected:
    // A cup away from the ground and the host's own children, so nothing takes it on its own.
    TestObject* Cup(Vector3 at = {0, 3, 0})
    {
        BuildHost();
        auto* cup = Add<TestObject>("Cup", at);
        cup->filter = {};
        Attach();
        Load();
        cup->SetPosition(at);
        GiveSound("groundHit");
        OneShots();
        return cup;
    }
};

TEST_F(MoveTest, DropToFallsWithOneBounceWhenFarAndGlidesWhenNear)
{
    struct Case {
        const char* name;
        float startY;     // the cup's bottom starts at startY - 0.5; the drop puts it at 0
        bool falls;
        float bounceSign; // which way the hop after the landing goes
    };
    for (const Case& c : {Case{"2.5 above", 3.0f, true, 1}, Case{"2.5 below", -2.0f, true, -1}, Case{"1.5 above", 2.0f, false, 0}}) {
        SCOPED_TRACE(c.name);
        auto* cup = Cup({1, c.startY, 0});
        cup->DropTo(0, 5);
        const Vector3 target{1, 0.5f, 5};
        EXPECT_EQ(cup->Position().z, 5) << "the depth at once";
        std::vector<float> ys{cup->Position().y};
        for (int i = 0; i < 40 && cup->Position() != target; ++i) {
            world.Step();
            ys.push_back(cup->Position().y);
        }
        EXPECT_EQ(cup->Position(), target);
        if (c.falls) {
            EXPECT_EQ(ys.size(), 26u) << "26 frames, the first at the call";
            EXPECT_EQ(OneShots(), (std::vector<std::string>{"groundHit"}));
            // The hop after the landing is 1 unit high whatever the distance fallen.
            float hop = c.bounceSign > 0 ? *std::max_element(ys.begin() + 13, ys.end()) - target.y
                                         : target.y - *std::min_element(ys.begin() + 13, ys.end());
            EXPECT_NEAR(hop, 1, 0.01f);
        } else {
            EXPECT_EQ(ys.size(), 5u) << "linear, 5 x the frame time per step";
            EXPECT_NEAR(ys[2], (c.startY + target.y) / 2, 1e-5f);
            EXPECT_TRUE(OneShots().empty());
        }
        world.DestroyImmediate(hostObject);
        Journal().clear();
    }

    // An object that cannot run routines is put in place at once, fall or not.
    auto* cup = Cup({1, 3, 0});
    cup->SetEnabled(false);
    LogCapture log;
    cup->DropTo(0, 5);
    EXPECT_EQ(cup->Position(), (Vector3{1, 0.5f, 5}));
    EXPECT_FALSE(log.Contains("Coroutine couldn't be started"));
}

TEST_F(MoveTest, TheFallsCurveHopsOneUnitBackAndSettles)
{
    // Over the first half a quadratic ease-in from the start; then up to 1 unit back towards the
    // start and down onto the end.
    EXPECT_FLOAT_EQ(IObject::EaseOutSingleBounce(10, 0, 0.25f), 7.5f);
    EXPECT_FLOAT_EQ(IObject::EaseOutSingleBounce(10, 0, 0.5f), 0);
    EXPECT_FLOAT_EQ(IObject::EaseOutSingleBounce(10, 0, 0.75f), 1);
    EXPECT_FLOAT_EQ(IObject::EaseOutSingleBounce(10, 0, 1), 0);
    EXPECT_FLOAT_EQ(IObject::EaseOutSingleBounce(0, 10, 0.75f), 9) << "rising, the hop goes down";
    EXPECT_FLOAT_EQ(IObject::EaseOutSingleBounce(3, 3, 0.75f), 4) << "no distance: the hop is up";
}

TEST_F(MoveTest, APickUpStopsAFallAndTheMoveItReplaced)
{
    auto* cup = Cup({0, 6, 0});
    // A slow move under way when the drop comes: the drop must end it, or it keeps pulling the cup
    // once a finger has stopped the fall.
    cup->MoveTo({8, 6, 0}, Library::LerpFunction::GetLerpFunction(Easing::Linear, 0.01f));
    world.Step();
    cup->DropTo(0, 5);
    for (int i = 0; i < 3; ++i)
        world.Step();
    Vector3 grabbed = cup->Position();
    ASSERT_EQ(Down(0, {grabbed.x, grabbed.y}), cup);
    for (int i = 0; i < 40; ++i)
        world.Step();
    EXPECT_NEAR(cup->Position().x, grabbed.x, 1e-3f) << "the old move was still running";
    EXPECT_NEAR(cup->Position().y, grabbed.y + 1.5f, 1e-3f) << "held, lifted above the finger";
    EXPECT_EQ(cup->Position().z, InteractiveSystem::DRAG_Z_ORDER);
}

TEST_F(MoveTest, AMoveStartedByTheFinishCallbackCanStillBeStopped)
{
    auto* cup = Cup({0, 6, 0});
    auto first = Library::LerpFunction::GetLerpFunction(Easing::Linear, 0.5f);
    first.OnFinish = [](IObject* o) { o->MoveTo({8, 6, 0}, Library::LerpFunction::GetLerpFunction(Easing::Linear, 0.01f)); };
    cup->MoveTo({1, 6, 0}, first);
    for (int i = 0; i < 5; ++i)
        world.Step();
    Vector3 grabbed = cup->Position();
    ASSERT_GT(grabbed.x, 1) << "the second move runs";
    Down(0, {grabbed.x, grabbed.y});
    for (int i = 0; i < 20; ++i)
        world.Step();
    EXPECT_NEAR(cup->Position().x, grabbed.x, 1e-3f);
}

TEST_F(MoveTest, TheLiftStartsAfterAFifthOfASecondAndTakesElevenFrames)
{
    auto* cup = Cup({0, 6, 0});
    Down(0, {0, 5.75f}); // offset y 0.25
    const float initial = cup->Offset().y;
    ASSERT_NEAR(initial, 0.25f, 1e-5f);
    float pickedAt = Time::time();
    float firstRise = -1;
    int between = 0;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        float y = cup->Offset().y;
        if (y > initial && firstRise < 0)
            firstRise = Time::time();
        if (y > initial && y < initial + 1.5f - 1e-5f)
            ++between;
    }
    EXPECT_NEAR(cup->Offset().y, initial + 1.5f, 1e-5f);
    EXPECT_GE(firstRise - pickedAt, 0.2f) << "not before 0.2 s";
    EXPECT_LE(firstRise - pickedAt, 0.3f);
    // Progress 0, 0.1 ... 0.9, 1 in float steps: nine frames strictly between start and end.
    EXPECT_EQ(between, 9);
}

TEST_F(MoveTest, ResetPositionHidesTheObjectAtItsStartAndReleasesItThere)
{
    BuildHost();
    auto* cup = Add<TestObject>("Cup", {2, 3, 0});
    auto* look = Child(cup->object(), "Look", {0, 0, 0})->AddComponent<SpriteRenderer>();
    auto* hiddenBefore = Child(cup->object(), "Shadow", {0, 0, 0})->AddComponent<SpriteRenderer>();
    hiddenBefore->SetEnabled(false);
    auto* board = Add<TestObject>("Board", {6, 3, 0});
    board->isStatic = true;
    Attach();
    Load();
    cup->SetPosition({-4, 1, -45});
    Journal().clear();
    cup->StartCoroutine(cup->ResetPosition(1));
    EXPECT_EQ(cup->Position(), (Vector3{2, 3, 0}));
    EXPECT_FALSE(look->enabled());
    EXPECT_FALSE(cup->MainCollider()->enabled());
    EXPECT_FALSE(cup->TouchCollider()->enabled());
    for (int i = 0; i < 19; ++i)
        world.Step();
    EXPECT_TRUE(NotesOf("Cup").empty()) << "not yet released";
    world.Step();
    EXPECT_TRUE(look->enabled());
    EXPECT_FALSE(hiddenBefore->enabled()) << "only what it hid comes back";
    EXPECT_TRUE(cup->MainCollider()->enabled());
    EXPECT_TRUE(cup->TouchCollider()->enabled());
    EXPECT_EQ(NotesOf("Cup"), (std::vector<std::string>{"released"}));

    board->SetPosition({6, 2, 1});
    board->StartCoroutine(board->ResetPosition(1));
    world.Step();
    EXPECT_EQ(board->Position(), (Vector3{6, 2, 1})) << "a static object stays";
}

} // namespace
