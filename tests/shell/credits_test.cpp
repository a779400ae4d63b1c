// The credits roll and its scroller, the radio group and the star field.
#include "shell_fixture.h"

#include "engine/input/input.h"
#include "shell/credits.h"

namespace shelltest {
namespace {

using Morvane::UI::CreditsScroller;

// Checks how the credits text is put together, how it rolls, wraps and follows a finger, and how a
// radio group and a pool of stars behave. CreditsTest links a scroller to a roll under a
// 10-unit-high camera view; the scroller moves the roll by the finger's world distance, and
// rolling goes on after the release. The radio group and the star field are filled in as detached
// trees and then attached, so that their start-up code finds its fields set.
TEST(SectionTest, RowsChainIntoOneRichText)
{
    Section s;
    // Title, category and name each end with one line break, and BR adds another, hence the two at
    // the end. A category is set at 60% size and switches back to 100% before its break.
    EXPECT_EQ(s.AddTitle("A").AddCategory("B").AddName("C").BR().ToString(),
              "<b>A</b><br><size=60%>B<size=100%><br>C<br><br>");
    // Add appends the bare text with no break after it, to the same section as above.
    EXPECT_EQ(s.Add("x").ToString().back(), 'x');
    const std::string text = Credits::CreditsText();
    size_t at = 0;
    for (const char* category : {"Info And Support", "Privacy Policy", "Discliamer", "Project Lead", "Game Design",
                                 "Core Programming", "Game Programming", "Sound Integration", "Game Art",
                                 "Art Composition", "Quality Assurance", "Game Engine"}) {
        SCOPED_TRACE(category);
        // The search starts at the previous hit, so a category that is present but out of order is
        // reported as missing.
        size_t found = text.find(std::string("<size=60%>") + category, at);
        ASSERT_NE(found, std::string::npos) << "in its place in the order";
        at = found;
    }
}

class CreditsTest : public ShellTest {
protected:
    // Half-height 5 around y 0 makes the view run from -5 to 5, which the limits and wrap
    // distances below rely on. The template and the links between the parts are set before the
    // closing Frames(1), in which the roll makes its text.
    CreditsTest()
    {
        engine::SceneObject* camObject = world->CreateObjectIn(*scene, "Main Camera");
        camObject->SetTag("MainCamera");
        camObject->transform().SetPosition({0, 0, -10});
        cam = camObject->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 5;
        engine::SceneObject* prefab = world->CreateObjectIn(*scene, "Title");
        prefab->AddComponent<engine::Text>();
        // Inactive, so the template itself is not drawn.
        prefab->SetActive(false);
        credits = world->CreateObjectIn(*scene, "Credits")->AddComponent<Credits>();
        credits->titlePrefab = prefab;
        engine::SceneObject* scrollerObject = world->CreateObjectIn(*scene, "Scroller");
        scrollerObject->AddComponent<engine::BoxCollider2D>();
        scroller = scrollerObject->AddComponent<CreditsScroller>();
        scroller->credits = credits;
        Frames(1);
    }

    float Y() const { return credits->transform().position().y; }

    // Events carry screen positions. Converting from a world height lets the tests give drags in
    // world units, whatever the screen size.
    engine::PointerEventData Pointer(int id, float worldY)
    {
        engine::PointerEventData e;
        e.pointerId = id;
        engine::Vector3 s = cam->WorldToScreenPoint({0, worldY, 0});
        e.position = {s.x, s.y};
        return e;
    }

    engine::Camera* cam = nullptr;
    Credits* credits = nullptr;
    CreditsScroller* scroller = nullptr;
};

TEST_F(CreditsTest, RollsAHundredthAFrameAndWrapsBothWays)
{
    ASSERT_TRUE(credits->TMP);
    EXPECT_EQ(credits->TMP->text, Credits::CreditsText());
    // bottomLimit is the upper edge of the view and topLimit the lower one.
    EXPECT_FLOAT_EQ(credits->bottomLimit, 5);
    EXPECT_FLOAT_EQ(credits->topLimit, -5);
    const float y0 = Y();
    Frames(10);
    // Ten frames at 0.01 each.
    EXPECT_NEAR(Y() - y0, 0.1f, 1e-4f);

    // Far above the view: one jump down of the view's height plus the text's.
    const float height = credits->bounds.size().y / Credits::UNITS_PER_WORLD;
    credits->Move(100);
    const float high = Y();
    Frames(1);
    // The frame first rolls its usual 0.01 and then jumps once by view plus text height. The jump
    // is not repeated within the frame, however far off the text is.
    EXPECT_NEAR(Y(), high + 0.01f - (10 + height), 1e-3f);
    credits->Move(-300);
    const float low = Y();
    Frames(1);
    EXPECT_NEAR(Y(), low + 0.01f + (10 + height), 1e-3f);
}

TEST_F(CreditsTest, OneFingerDragsAndTheRollResumesAfterTheRelease)
{
    // The fixture gives the collider no size; the scroller makes it 100 x 100 itself, far larger
    // than the view, so a press anywhere on screen lands on it.
    EXPECT_EQ(scroller->collider2D->size(), (engine::Vector2{100, 100}));
    const float y0 = Y();
    auto first = Pointer(0, 0);
    scroller->OnPointerPressed(first);
    auto second = Pointer(1, 0);
    scroller->OnPointerPressed(second);
    // The first finger down owns the drag until it is released.
    EXPECT_EQ(scroller->pId, 0);
    auto drag = Pointer(0, 1);
    scroller->OnPointerDragged(drag);
    // From world y 0 to 1, so the text moves by 1. No frame runs in between, so the roll adds
    // nothing.
    EXPECT_NEAR(Y() - y0, 1, 1e-3f);
    auto other = Pointer(1, -3);
    scroller->OnPointerDragged(other);
    EXPECT_NEAR(Y() - y0, 1, 1e-3f) << "the second finger is ignored";
    // Lifting a finger that does not own the drag must not end it.
    scroller->OnPointerReleased(other);
    EXPECT_EQ(scroller->pId, 0);
    scroller->OnPointerReleased(drag);
    EXPECT_EQ(scroller->pId, CreditsScroller::NO_POINTER);
    const float released = Y();
    Frames(1);
    EXPECT_NEAR(Y() - released, 0.01f, 1e-4f) << "rolling again the next frame";
}

TEST_F(ShellTest, TheRadioGroupKeepsExactlyOneToggleOn)
{
    engine::SceneObject* go = world->CreateObjectIn(*scene, "Radio");
    std::vector<std::unique_ptr<engine::SceneObject>> roots;
    roots.push_back(std::make_unique<engine::SceneObject>("Group"));
    auto* group = roots.back()->AddComponent<RadioToggleGroup>();
    std::vector<engine::Toggle*> t;
    for (int i = 0; i < 3; ++i) {
        t.push_back(world->CreateObject("Toggle" + std::to_string(i), go)->AddComponent<engine::Toggle>());
        group->toggles.push_back(t.back());
    }
    // The toggles are listed before this call because attaching is what makes the group pick its
    // first one.
    world->AttachRoots(*scene, std::move(roots));
    EXPECT_EQ(group->currentOn.Get(), t[0]);
    EXPECT_TRUE(t[0]->isOn());
    // Switching off the current toggle would leave none on, so the group turns it back on.
    t[0]->SetIsOn(false); // the player taps the current one
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_EQ(group->currentOn.Get(), t[0]);
    t[2]->SetIsOn(true);
    EXPECT_EQ(group->currentOn.Get(), t[2]);
    EXPECT_EQ((std::vector<bool>{t[0]->isOn(), t[1]->isOn(), t[2]->isOn()}), (std::vector<bool>{false, false, true}));
}

class StarsTest : public ShellTest {
protected:
    // Makes a field whose stars spawn with x from -5 to 5 and y from 0 to 4. The star object is an
    // inactive template; a maxCount of 0 gives an empty pool.
    Stars* Field(int maxCount)
    {
        engine::SceneObject* star = world->CreateObjectIn(*scene, "Star");
        star->AddComponent<engine::SpriteRenderer>();
        star->SetActive(false);
        std::vector<std::unique_ptr<engine::SceneObject>> roots;
        roots.push_back(std::make_unique<engine::SceneObject>("Stars"));
        auto* stars = roots.back()->AddComponent<Stars>();
        stars->star = star;
        stars->maxCount = maxCount;
        stars->minValues = {-5, 0};
        stars->maxValues = {5, 4};
        stars->timeBetweenSpawn = 0.2f;
        world->AttachRoots(*scene, std::move(roots));
        return stars;
    }
};

TEST_F(StarsTest, FiveStarsRespawnInTurnOnePerSpawnTimePlusAFrame)
{
    Stars* stars = Field(5);
    Frames(1);
    ASSERT_EQ(stars->stars.size(), 5u);
    std::vector<int> order;
    // Six respawns show the index wrapping from 4 back to 0. The cap of 200 frames ends the test
    // if nothing spawns.
    for (int frame = 0; frame < 200 && order.size() < 6; ++frame) {
        // The counter moves on after a respawn, so its old value is the star that was just placed.
        const int before = stars->indexCounter;
        Frames(1);
        if (stars->indexCounter != before)
            order.push_back(before);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    for (const auto& s : stars->stars) {
        EXPECT_TRUE(s.object->activeSelf());
        EXPECT_EQ(s.renderer->color.a, 0.f) << "invisible until the fade";
        const engine::Vector3 p = s.transform->position();
        EXPECT_TRUE(p.x >= -5 && p.x <= 5 && p.y >= 0 && p.y <= 4);
    }
    // Called by name to start the fade now: some alpha is expected after two frames and nearly
    // full alpha 2.5 s later.
    stars->CallMethod("FadeInStars");
    Frames(2);
    EXPECT_GT(stars->stars[0].renderer->color.a, 0.f);
    Seconds(2.5f);
    EXPECT_GT(stars->stars[0].renderer->color.a, 0.9f);
}

TEST_F(StarsTest, AnEmptyPoolRunsWithoutRespawningAndSaysSoOnce)
{
    // Capturing starts before the field exists, so a line logged while it attaches is counted too.
    // One second spans several 0.2 s spawn times, so a message repeated at each would show up
    // here.
    engine::LogCapture log;
    Stars* stars = Field(0);
    Seconds(1);
    EXPECT_TRUE(stars->stars.empty());
    EXPECT_EQ(log.Count("maxCount 0"), 1);
}

} // namespace
} // namespace shelltest
