/*
 * Checks how the input system routes presses, drags, releases and taps. A press is offered to the
 * objects under it from front to back until one claims it; drags and the release then go to that
 * holder, and a short press that hardly moved is followed by a tap, offered anew. What no object
 * takes ends at the scroller. BuildWithScroller has to run before Attach, and the journal is
 * usually cleared after Load so that only pointer traffic is left in it.
 */
#include "scene_support.h"

using namespace engine;
using namespace coretest;

namespace {

class InputTest : public SceneTest {
protected:
    // A host whose scroller journals what reaches it.
    void BuildWithScroller(bool withGround = true)
    {
        BuildHost(true, withGround);
        // Depth 100 keeps the scroller behind the test objects, so it does not take presses meant
        // for them.
        auto* s = Add<TestScroller>("Scroller", {0, 0, 100}, {40, 20});
        hostScroller = s;
        // Set in the scene, as content does: {"scrollingListner": {"ref": ...}}.
        FieldContext ctx;
        // The id is ignored, so any "ref" value leads to this scroller.
        ctx.resolveId = [s](int) -> Object* { return s; };
        ComponentRegistry::Of(*host)->FindField("scrollingListner")->read(*host, JsonNode::Object().Set("ref", 1), ctx);
    }
    // Null until BuildWithScroller runs. It then points to a TestScroller, which the static_casts
    // in the edge test rely on.
    IOScrollingObject* hostScroller = nullptr;
};

TEST_F(InputTest, ACandidateClaimsThePointerAndTheOthersAreNotAsked)
{
    BuildWithScroller();
    auto* front = Add<TestObject>("Front", {0, 3, 1});
    auto* back = Add<TestObject>("Back", {0, 3, 2});
    auto* passer = Add<TestObject>("Passer", {0, 3, 0});
    // Passer lies in front and is asked first but lets the press through; Front then claims it, so
    // Back must not appear in the journal.
    passer->passPointer = true;
    Attach();
    Load();
    // The main ground gave them the depth of their bottom; put them back in front of each other.
    front->SetPosition({0, 3, 1});
    back->SetPosition({0, 3, 2});
    passer->SetPosition({0, 3, 0});
    Journal().clear();
    int heard = 0;
    std::vector<std::string> atHeard;
    host->InputSystem()->downOrDragListener.Add([&] {
        ++heard;
        // Copies the journal at the moment of the call; it must still be empty, whereas reading it
        // later would show the objects' notes.
        atHeard = Journal();
    });
    EXPECT_EQ(Down(0, {0, 3}), front);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(atHeard.empty()) << "the listener hears the press before any object is asked";
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Passer:down", "Front:down"}));
    EXPECT_EQ(host->InputSystem()->GetPointerEventListener(0), front);
    EXPECT_EQ(host->InputSystem()->noOFTouches(), 1);
}

TEST_F(InputTest, ATouchOnNothingReachesTheScroller)
{
    BuildWithScroller();
    Attach();
    Load();
    Journal().clear();
    EXPECT_EQ(Down(0, {7, 7}), hostScroller);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Scroller:down"}));
}

TEST_F(InputTest, TapsAtTheThresholds)
{
    struct Case {
        int frames;    // between down and up, at 0.05 s a frame
        float pixels;  // one drag of this length
        bool tap;
    };
    BuildWithScroller();
    auto* button = Add<TestObject>("Button", {-5, 5, 0}, {4, 4});
    button->isStatic = true;
    // The button accepts the tap, so it does not fall through to anything behind.
    button->tapAnswer = true;
    Attach();
    Load();
    world.Step(); // a first visit: the scroller takes the camera to its left limit
    // At 0.05 s a frame, 4 frames are 0.2 s and 6 are 0.3 s. The first pair differs only in
    // distance, 3 against 4 pixels; the third fails on time alone; the last has neither time nor
    // movement.
    for (auto c : {Case{4, 3, true}, Case{4, 4, false}, Case{6, 0, false}, Case{0, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.pixels) + " px");
        AnalyticsCapture events;
        Journal().clear();
        Down(0, {-5, 5});
        for (int i = 0; i < c.frames; ++i)
            world.Step();
        // Drag takes world units, so the pixel length is converted first.
        Drag(0, {-5 + c.pixels / PIXELS_PER_UNIT, 5});
        Up(0, {-5 + c.pixels / PIXELS_PER_UNIT, 5});
        EXPECT_EQ(Count(NotesOf("Button"), "tap"), c.tap ? 1 : 0);
        if (c.tap)
            EXPECT_EQ(events.Named("Tapped "), (std::vector<AnalyticsEvent>{{"Tapped ", {"Name", "Button", "Hierarchy", "Host.Button"}}}));
        else
            EXPECT_TRUE(events.Events().empty());
    }
}

TEST_F(InputTest, ATapFollowsTheReleaseAndFallsThroughToTheScroller)
{
    // A host without a ground logs a message; capturing it keeps it out of the test output.
    LogCapture quiet;
    BuildWithScroller(false); // no ground: the depths stay as placed
    auto* cup = Add<TestObject>("Cup", {0, 3, 0});
    auto* mat = Add<TestObject>("Mat", {0, 3, 1}, {3, 3});
    // The mat lets presses through, yet it is still asked about the tap.
    mat->passPointer = true;
    Attach();
    Load();
    Down(0, {0, 3});
    Journal().clear();
    Up(0, {0, 3});
    // The cup (released at -45, in front) refuses the tap at its start point, the mat too.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Cup:released", "Cup:tap", "Mat:tap", "Scroller:tap"}));
    // The slot is free again after the release, although nobody accepted the tap.
    EXPECT_EQ(host->InputSystem()->noOFTouches(), 0);
    EXPECT_EQ(host->InputSystem()->GetPointerEventListener(0), nullptr);
    EXPECT_EQ(cup->Position().z, -45);
}

TEST_F(InputTest, PointerIdsShareTenClampedSlots)
{
    BuildWithScroller();
    Attach();
    Load();
    auto* input = host->InputSystem();
    EXPECT_EQ(IInputSystem::Slot(-3), 0);
    EXPECT_EQ(IInputSystem::Slot(9), 9);
    EXPECT_EQ(IInputSystem::Slot(12), 9);
    // Pointer -1 is clamped to slot 0 but keeps its own id in the record, so a lookup by id finds
    // -1 and not 0.
    Down(-1, {1, 1});
    EXPECT_EQ(input->GetPointerEvent(0)->eventData.pointerId, -1);
    EXPECT_EQ(input->GetPointerEventData(-1), &input->GetPointerEvent(0)->eventData);
    EXPECT_EQ(input->GetPointerEventData(0), nullptr) << "slot 0 holds pointer -1 now";
    Down(0, {2, 2}); // the same slot: the new record replaces the old one
    // Id -7 also clamps to slot 0 and therefore reads the record of the press at x 2.
    EXPECT_NEAR(input->GetPointerEvent(-7)->startWorldPos.x, 2, 1e-5f);
    Down(12, {3, 3});
    // Ids 12 and 25 both clamp to slot 9, so the later one replaces the earlier. Four presses
    // leave two occupied slots, which is what the touch count reports.
    Down(25, {4, 4});
    EXPECT_EQ(input->GetPointerEvent(9)->eventData.pointerId, 25);
    EXPECT_EQ(input->noOFTouches(), 2);
    EXPECT_EQ(input->LastPointerEvent(), input->GetPointerEvent(9));
    Up(25, {4, 4});
    EXPECT_EQ(input->noOFTouches(), 1);
}

TEST_F(InputTest, PausingReleasesEveryHeldObject)
{
    BuildWithScroller();
    auto* left = Add<TestObject>("Left", {-4, 3, 0});
    auto* right = Add<TestObject>("Right", {4, 3, 0});
    Attach();
    Load();
    Down(1, {-4, 3});
    Down(2, {4, 3});
    world.Step();
    ASSERT_TRUE(left->IsSelected() && right->IsSelected());
    // The load's release pass has already counted for both objects, so only the increase is
    // checked.
    int leftBefore = left->releases, rightBefore = right->releases;
    world.SetApplicationPause(true);
    EXPECT_FALSE(left->IsSelected());
    EXPECT_FALSE(right->IsSelected());
    EXPECT_EQ(left->releases, leftBefore + 1);
    EXPECT_EQ(right->releases, rightBefore + 1);
    EXPECT_EQ(host->InputSystem()->noOFTouches(), 0);
    world.SetApplicationPause(false); // resuming releases nothing more
    EXPECT_EQ(left->releases, leftBefore + 1);
}

TEST_F(InputTest, DragAndUpGoToTheHolderAndARefusedDragIsAFreshClaim)
{
    BuildWithScroller();
    auto* cup = Add<TestObject>("Cup", {0, 3, 0});
    Attach();
    Load();
    EXPECT_EQ(Down(0, {0, 3}), cup);
    EXPECT_EQ(Drag(0, {5, 5}), cup) << "wherever the finger goes";
    // Once the holder refuses, the same drag is offered like a new press; the cup loses the
    // pointer and the scroller becomes its listener.
    cup->refuseDrag = true;
    EXPECT_EQ(Drag(0, {6, 6}), hostScroller);
    EXPECT_EQ(host->InputSystem()->GetPointerEventListener(0), hostScroller);
}

TEST_F(InputTest, AHeldObjectDraggedNearAnEdgeAsksTheScrollerToScroll)
{
    BuildWithScroller();
    auto* cup = Add<TestObject>("Cup", {0, 3, 0});
    Attach();
    Load();
    // No frame is stepped before this, so the camera has not yet moved to its left limit and the
    // view is still centred on x 0.
    Down(4, {0, 3});
    Drag(4, {4.5f, -4}); // 950, 100 of 1000 x 1000 pixels
    ASSERT_EQ(static_cast<TestScroller*>(hostScroller)->autoScrolls.size(), 1u);
    auto [offset, pointer] = static_cast<TestScroller*>(hostScroller)->autoScrolls[0];
    // The offset is the pointer's distance from the view's centre as a fraction of its size: 950 /
    // 1000 - 0.5 = 0.45 and 100 / 1000 - 0.5 = -0.4.
    EXPECT_NEAR(offset.x, 0.45f, 1e-5f);
    EXPECT_NEAR(offset.y, -0.4f, 1e-5f);
    EXPECT_EQ(pointer, 4);
    // Only during an event, and not for a static object.
    host->InputSystem()->AutoScroll();
    // The cup still holds pointer 4, so being static is what keeps the next drag from adding a
    // second scroll request.
    cup->isStatic = true;
    Drag(4, {4, 4});
    EXPECT_EQ(static_cast<TestScroller*>(hostScroller)->autoScrolls.size(), 1u);
}

} // namespace
