/*
 * Drives baskets and a crate through a whole host scene and checks what they accept, where the
 * contents come to rest, how presses, saves and destruction treat them. A test first builds the
 * host and its objects, then calls Attach and Enter, and only then drops things, either straight
 * through OnHandleInteractee or through OnReleased. Settle runs the frames in which a dropped
 * object slides to its slot, so positions are read after it. The container's Child list, the cup's
 * Parent and the slot's transform describe the same holding and are checked against each other.
 */
#include "objects_support.h"

#include "core/scene/io_simple.h"

using Core::Entities::IOBasket;
using Core::Entities::IOShelf;
using engine::JsonNode;
using engine::Vector2;
using engine::Vector3;
using namespace objectstest;

namespace {

// The host of SceneTest: a main ground from y -10 to 0 at z 0, depth 50 (startZ -50). A basket
// released at y 2 (bottom 1.5) is set by the ground to z 7.5, so its slot lies at (x, 1.6, 7.45).
class ContainerTest : public ObjectsTest {};

// A basket that notes the notices it hears; one that does not pass them on keeps dead entries.
class NotingBasket : public IOBasket {
public:
    // When false, IOBasket never hears of the removal, so its Child list keeps an entry whose
    // object is gone.
    bool forward = true;
    void OnChildRemoved(IEntity* child) override
    {
        // Noted before the flag is looked at, so the journal shows the notice even when it is not
        // forwarded.
        Note(*this, "removed " + child->object()->name());
        if (forward)
            IOBasket::OnChildRemoved(child);
    }
};

TEST_F(ContainerTest, ABasketTakesWhatFitsWithinItsEdgesAndSettlesItOnTheSlot)
{
    struct Case {
        const char* name;
        float x;
        Vector2 size;
        bool matchHeight;
        bool taken;
    };
    // The basket spans x -1 to 1 and is 1 high. A cup 1 wide at -0.6 has its left edge at -1.1 and
    // is refused; at 0.4 its right edge is 0.9 and it fits. With heights not matched the area
    // decides: the vase has 0.5 x 1.2 = 0.6 against the basket's 2 and goes in, while 1.8 x 1.2 =
    // 2.16 does not.
    const Case cases[] = {
        {"a cup inside", 0.4f, {1, 0.8f}, true, true},
        {"a cup 0.1 over the left edge", -0.6f, {1, 0.8f}, true, false},
        {"a cup 0.1 over the right edge", 0.6f, {1, 0.8f}, true, false},
        {"a tray 2.5 wide", 0, {2.5f, 0.5f}, true, false},
        {"a vase taller than the basket", 0, {0.5f, 1.2f}, true, false},
        {"the vase, heights not matched", 0, {0.5f, 1.2f}, false, true},
        {"more area than the basket, heights not matched", 0, {1.8f, 1.2f}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own host, destroyed at the end of the loop, so no earlier basket or
        // cup can affect the next one.
        BuildHost();
        IOBasket* basket = AddBasket("Basket", {0, 2, 0});
        basket->MatchHeight = c.matchHeight;
        auto* cup = Add<TestObject>("Cup", {12, 5, 0}, c.size);
        cup->filter = {};
        Attach();
        Enter();
        cup->SetPosition({c.x, 2.3f, 0});
        ASSERT_EQ(basket->OnHandleInteractee(cup), c.taken);
        if (c.taken) {
            EXPECT_EQ(cup->Parent(), basket);
            EXPECT_EQ(cup->transform().parent(), basket->slot.Get());
            // An assert rather than an expectation, because the next line indexes the first entry.
            ASSERT_EQ(basket->Child.size(), 1u);
            EXPECT_EQ(basket->Child[0].Get(), cup);
            Settle(10);
            EXPECT_NEAR(cup->Bottom(), 1.6f, 1e-4f) << "bottom on the slot";
            EXPECT_NEAR(cup->Position().z, 7.45f, 1e-4f) << "at the slot's depth";
            EXPECT_NEAR(cup->Position().x, c.x, 1e-4f);
        } else {
            EXPECT_EQ(cup->Parent(), nullptr);
            EXPECT_TRUE(basket->Child.empty());
        }
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(ContainerTest, EachDropPushesTheEarlierOnesBackByTheirPlaceFromTheEnd)
{
    BuildHost();
    IOBasket* basket = AddBasket("Basket", {0, 2, 0});
    std::vector<TestObject*> cups;
    for (int i = 0; i < 3; ++i) {
        cups.push_back(Add<TestObject>("Cup " + std::to_string(i), {10.f + 2 * i, 5, 0}, {0.5f, 0.5f}));
        // These cups go in through OnReleased, so their filter has to name the basket's kind.
        cups.back()->filter = {ID::BASKET};
    }
    Attach();
    Enter();
    for (int i = 0; i < 3; ++i) {
        // Held at the drag depth and let go inside the rim: it slides down onto the slot.
        cups[i]->SetPosition({-0.5f + 0.5f * i, 2.4f, InteractiveSystem::DRAG_Z_ORDER});
        cups[i]->OnReleased();
        ASSERT_EQ(cups[i]->Parent(), basket);
        Settle(10);
    }
    const float slotZ = basket->slot->position().z;
    // Each drop moves an earlier cup back by 0.0001 times its place from the end. Cup 0 gets
    // 0.0001 at the second drop and 0.0002 at the third, 0.0003 in all; cup 1 gets 0.0001 once.
    // The tolerance stays well under one such step, so the order in depth is really tested.
    EXPECT_NEAR(cups[0]->Position().z, slotZ + 0.0003f, 2e-5f);
    EXPECT_NEAR(cups[1]->Position().z, slotZ + 0.0001f, 2e-5f);
    EXPECT_NEAR(cups[2]->Position().z, slotZ, 2e-5f);
    EXPECT_EQ(basket->Child.size(), 3u);
    for (auto* cup : cups)
        EXPECT_NEAR(cup->Bottom(), 1.6f, 1e-3f) << cup->object()->name();
}

TEST_F(ContainerTest, PressingAKeptObjectTakesItOutAndPressingElsewhereLiftsTheBasket)
{
    BuildHost();
    IOBasket* basket = AddBasket("Basket", {0, 2, 0});
    auto* cup = Add<TestObject>("Cup", {10, 5, 0}, {0.5f, 0.5f});
    cup->filter = {ID::BASKET};
    Attach();
    // Both sounds are provided before Enter, since the names are expected to be resolved once it
    // returns.
    GiveSound("book impact");
    GiveSound("light object drop impact");
    Enter();
    EXPECT_EQ(basket->pickSound, "book impact") << "the default, resolved";
    EXPECT_EQ(basket->dropSound, "light object drop impact");
    cup->SetPosition({0.5f, 2, 0});
    ASSERT_TRUE(basket->OnHandleInteractee(cup));
    Settle(10);
    // Reading the one-shots also empties them; this discards what the drop played, so the later
    // checks see only their own sounds.
    OneShots();

    // The cup's centre: its bottom rests at 1.6 and it is 0.5 high, giving 1.85.
    EXPECT_EQ(Down(0, {0.5f, 1.85f}), cup);
    EXPECT_TRUE(basket->Child.empty()) << "picked up, it left the basket";
    EXPECT_EQ(cup->Parent(), nullptr);
    EXPECT_TRUE(OneShots().empty());
    // Let go far from the basket, so that the cup does not land in it again.
    Up(0, {6, 5});

    // Inside the basket's outline, x -1 to 1 and y 1.5 to 2.5, but clear of where the cup stood.
    EXPECT_EQ(Down(1, {-0.7f, 2.3f}), basket);
    EXPECT_TRUE(basket->IsSelected());
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"book impact"}));
    Up(1, {-0.7f, 2.3f});
    basket->PlayGroundHitSound();
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"light object drop impact"}));

    basket->isStatic = true;
    EXPECT_NE(Down(2, {-0.7f, 2.3f}), basket) << "a static container passes the pointer on";
    EXPECT_TRUE(OneShots().empty());
}

TEST_F(ContainerTest, ASavedBasketRebuildsWhatItHeldUnderItsSlot)
{
    BuildHost();
    Attach();
    Enter();
    IObject* basket = Make("basket", {0, 2, 0});
    ASSERT_NE(basket, nullptr);
    for (float x : {-0.5f, 0.5f}) {
        IObject* cup = Make("cup", {x + 10, 5, 0});
        ASSERT_NE(cup, nullptr);
        // Made ten units away and then moved over the basket, so the release below is what puts
        // the cup in.
        cup->SetPosition({x, 2.2f, 0});
        cup->OnReleased();
        ASSERT_EQ(cup->Parent(), basket);
    }
    Settle(10);
    JsonNode saved = basket->ToJSON();
    EXPECT_EQ(saved["guid"].AsString(), "basket");
    EXPECT_EQ(saved["name"].AsString(), "Basket");
    ASSERT_EQ(saved["children"].Count(), 2) << saved.ToString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(saved["children"][i]["guid"].AsString(), "cup");
        // The saved y is a height in the scene, not an offset from the slot, which would be 2 -
        // 1.6 = 0.4.
        EXPECT_NEAR(saved["children"][i]["pos"][1].AsFloat(), 2.f, 1e-4f);
    }

    // The first basket and its cups must be gone before the rebuild, or the restored cups could be
    // released into the old one.
    world.DestroyImmediate(basket->object());
    auto* again = dynamic_cast<IOBasket*>(Make("basket", {0, 2, 0}));
    ASSERT_NE(again, nullptr);
    again->FromJSON(saved);
    ASSERT_EQ(again->Child.size(), 2u) << "each once, though the first release put it in already";
    for (const auto& kept : again->Child) {
        // Checked before the entry is followed, as the list can hold dead references.
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->transform().parent(), again->slot.Get());
        EXPECT_EQ(kept->Parent(), again);
    }
    EXPECT_EQ(again->ToJSON()["children"].Count(), 2);
}

TEST_F(ContainerTest, ADestroyedCupIsForgottenAndNoNoticeReachesABasketDestroyedWithItsCups)
{
    BuildHost();
    auto* basket = Add<NotingBasket>("Basket", {0, 2, 0}, {2, 1});
    // Wired by hand to the usual slot place: 2 - 0.4 = 1.6 in height and 7.5 - 0.05 = 7.45 in
    // depth.
    basket->slot = &Child(basket->object(), "Slot", {0, -0.4f, -0.05f})->transform();
    std::vector<TestObject*> cups;
    for (int i = 0; i < 3; ++i) {
        cups.push_back(Add<TestObject>("Cup " + std::to_string(i), {10.f + 2 * i, 5, 0}, {0.5f, 0.5f}));
        cups.back()->SetGUID("cup");
    }
    Attach();
    Enter();
    for (int i = 0; i < 3; ++i) {
        cups[i]->SetPosition({-0.5f + 0.5f * i, 2.2f, 0});
        ASSERT_TRUE(basket->OnHandleInteractee(cups[i]));
    }
    Journal().clear();

    world.Destroy(cups[0]->object());
    // One frame lets the requested destruction go through before the journal and the list are
    // read.
    Settle(1);
    EXPECT_EQ(NotesOf("Basket"), (std::vector<std::string>{"removed Cup 0"}));
    ASSERT_EQ(basket->Child.size(), 2u);
    EXPECT_EQ(basket->ToJSON()["children"].Count(), 2);

    // A receiver that does not pass the notice on keeps the dead entry: neither the save nor a
    // press looks into it.
    basket->forward = false;
    world.Destroy(cups[1]->object());
    Settle(1);
    // Two entries remain but only cup 2 is alive, hence the single child in the save below.
    ASSERT_EQ(basket->Child.size(), 2u);
    EXPECT_EQ(basket->ToJSON()["children"].Count(), 1);
    // Cup 2 covers x 0.25 to 0.75, so a press at x 0 cannot hit it by mistake.
    EXPECT_EQ(Down(0, {0, 1.85f}), basket) << "where the dead cup was, the basket itself is pressed";
    Up(0, {0, 1.85f});

    Journal().clear();
    // Forwarding is still off, but a notice would be noted all the same, so an empty journal
    // proves that none came.
    world.Destroy(basket->object());
    Settle(1);
    EXPECT_TRUE(NotesOf("Basket").empty()) << "going with its cups, the basket is told nothing";
}

TEST_F(ContainerTest, TheKindsAndFiltersOfTheBasketAndTheCrate)
{
    BuildHost();
    IOBasket* basket = AddBasket("Basket", {-5, 2, 0});
    auto* crate = Add<IOShelf>("Crate", {5, 2, 0}, {2, 1});
    Attach();
    // Capturing starts before Enter, because the missing slot is reported during it.
    engine::LogCapture log;
    Enter();
    EXPECT_TRUE(log.HasLine("'Crate': a container without a slot keeps nothing"));
    EXPECT_EQ(basket->id, ID::BASKET);
    EXPECT_EQ(basket->onReleaseFilter.Interactors(),
              (std::vector<int>{ID::GROUND, ID::WALL, ID::GROUNDSURFACE, ID::SIMPLE, ID::BOUNDARIES, ID::CHARACTER_HAND}));
    // The crate shares the basket's kind, so a filter that names BASKET covers both; only their
    // release filters differ, the crate's lacking WALL and GROUNDSURFACE.
    EXPECT_EQ(crate->id, ID::BASKET);
    EXPECT_EQ(crate->onReleaseFilter.Interactors(), (std::vector<int>{ID::GROUND, ID::SIMPLE, ID::BOUNDARIES, ID::CHARACTER_HAND}));
    // Small enough and well placed for a crate 2 wide and 1 high, which leaves the missing slot as
    // the reason for the refusal.
    auto* cup = Add<TestObject>("Cup", {5, 2.2f, 0}, {0.5f, 0.5f});
    EXPECT_FALSE(crate->OnHandleInteractee(cup)) << "no slot: it keeps nothing";
}

} // namespace
