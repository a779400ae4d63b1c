/*
 * Drives tap-operated objects (a door, a gift box, a bubble machine, a TV and its remote, a
 * butterfly, a clock and an animator-state link) inside a simulated host, and checks their state,
 * touch box, saved data and timing. A test usually builds the host, adds objects with their fields
 * set, then calls Attach and Load, because loading derives further fields from those settings. An
 * object made after Attach is handed the host through SetISystem instead. Input goes either
 * through Tap, Down and Up, which let the host pick the object under the finger, or straight to
 * OnTap, which skips the picking. Time moves only with world.Step and Steps, 0.05 s a step.
 */
#include <string>
#include <vector>

#include "core/scene/ie_ground_surface.h"
#include "core/scene/io_simple.h"
#include "engine/content/scene_file.h"
#include "engine/services/device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "gadget_support.h"
#include "objects/gadget_links.h"
#include "objects/tap_gadgets.h"

using engine::Animator;
using engine::BoxCollider2D;
using engine::JsonNode;
using engine::LocalClock;
using engine::LocalDateTime;
using engine::LogCapture;
using engine::Ref;
using engine::SceneObject;
using engine::Template;
using engine::Vector2;
using engine::Vector3;

using Core::IODoor;
using Core::Entities::IOButterfly;
using Core::Entities::IOTV;
using Core::Entities::IOTVRemote;

namespace {

class TapGadgetTest : public gadgettest::GadgetTest {
protected:
    // Down and up at once: a tap, as the finger gives it.
    void Tap(Vector2 at, int pointer = 0)
    {
        Down(pointer, at);
        Up(pointer, at);
    }
    // An empty reference counts as inactive, so a false result does not prove that the object
    // exists; a true one does.
    static bool Active(const Ref<SceneObject>& o) { return o && o->activeSelf(); }
    // The touch collider must be a box: the cast gives null for another kind, and the result is
    // dereferenced unchecked.
    static BoxCollider2D& TouchBox(IObject& o) { return *dynamic_cast<BoxCollider2D*>(o.TouchCollider()); }
};

// ---------------------------------------------------------------- door

// A cupboard door 2 x 3 at (0, 3): closed it is touched all over; open, only on its leaf at the left.
class DoorTest : public TapGadgetTest {
protected:
    // The start state is written before Load, so the door wakes up in it. Beyond two states the
    // extra children are also named "Open", which is how a door with a wrong number of states is
    // made.
    IODoor* MakeDoor(SceneObject* parent = nullptr, int states = 2, int start = 0)
    {
        IODoor* door = Add<IODoor>(parent, "Door", {0, 3, 5}, {2, 3});
        door->isStatic = true;
        door->currentState = start;
        for (int i = 0; i < states; ++i)
            door->States.emplace_back(Child(door->object(), i == 0 ? "Closed" : "Open", {0, 0, -0.1f}));
        // The offset is relative to the door's centre. At (0, 3) the open box covers x from -1.4
        // to -1.0, while the closed box covers -1 to 1. The two do not overlap, so a tap at x 0.5
        // can only hit the closed door and one at x -1.2 only the open one.
        door->OpenColliderOffset = {-1.2f, 0};
        door->openSize = {0.4f, 3};
        return door;
    }
    static void ExpectBox(IODoor& door, Vector2 offset, Vector2 size, const char* what)
    {
        EXPECT_EQ(TouchBox(door).offset(), offset) << what;
        EXPECT_EQ(TouchBox(door).size(), size) << what;
    }
};

TEST_F(DoorTest, ATapOpensItWithTheOpenBoxAndATapOnTheLeafClosesIt)
{
    BuildHost();
    IODoor* door = MakeDoor();
    Attach();
    Load();
    // MakeDoor sets none of Close, Open and closeSize. Loading fills them from States[0],
    // States[1] and the size the collider has at that time.
    EXPECT_EQ(door->Close.Get(), door->States[0].Get());
    EXPECT_EQ(door->Open.Get(), door->States[1].Get());
    EXPECT_EQ(door->closeSize, (Vector2{2, 3}));
    EXPECT_TRUE(Active(door->Close));
    EXPECT_FALSE(Active(door->Open));

    // Called for its effect: it empties the record of sounds, so the check after the tap sees only
    // what the tap caused.
    OneShots();
    Tap({0.5f, 3});
    EXPECT_EQ(door->currentState, IODoor::OPEN);
    EXPECT_TRUE(Active(door->Open));
    ExpectBox(*door, {-1.2f, 0}, {0.4f, 3}, "open");
    EXPECT_TRUE(OneShots().empty()) << "a door opens silently";

    Tap({0.5f, 3});
    EXPECT_EQ(door->currentState, IODoor::OPEN) << "the middle of an open door is not the door";
    Tap({-1.2f, 3});
    EXPECT_EQ(door->currentState, IODoor::CLOSED);
    ExpectBox(*door, {0, 0}, {2, 3}, "closed");
}

TEST_F(DoorTest, ATapOnAListedChildObjectPassesThrough)
{
    BuildHost();
    IODoor* door = MakeDoor();
    // The knob's box covers x 0.65 to 0.95 and y 2.85 to 3.15. The first point below lies on both
    // knob and door, the second on the door alone.
    auto* knob = Add<IOSimple>(door->object(), "Knob", {0.8f, 0, -0.2f}, {0.3f, 0.3f});
    door->children.emplace_back(knob);
    Attach();
    Load();
    // OnTap is called directly because a real tap could be given to the knob by the host. False
    // means that the door declined the tap, and its state must then stay as it was.
    EXPECT_FALSE(door->OnTap({0.8f, 3}, 0));
    EXPECT_EQ(door->currentState, IODoor::CLOSED);
    EXPECT_TRUE(door->OnTap({-0.5f, 3}, 0));
    EXPECT_EQ(door->currentState, IODoor::OPEN);
}

// Restored open, or opened at start, it must take the open box, and the closed box it comes back to
// is the one it had closed.
TEST_F(DoorTest, OpenedAtStartOrRestoredOpenItHasTheOpenBox)
{
    BuildHost();
    IODoor* atStart = MakeDoor(nullptr, 2, IODoor::OPEN);
    IODoor* restored = MakeDoor();
    restored->object()->transform().SetLocalPosition({8, 3, 5});
    Attach();
    Load();
    ExpectBox(*atStart, {-1.2f, 0}, {0.4f, 3}, "open at start");
    // The closed size has to be read before the open box replaces it. In the other order closeSize
    // would be 0.4 x 3, and the door would keep the leaf's narrow box after closing.
    EXPECT_EQ(atStart->closeSize, (Vector2{2, 3}));
    atStart->OnTap({-1.2f, 3}, 0);
    ExpectBox(*atStart, {0, 0}, {2, 3}, "closed again");

    // The state is saved as text, not as a number. Restoring must change the box as well as the
    // state, since no tap follows to do it.
    restored->FromJSON(Json(R"({"name": "Door", "state": "1"})"));
    ExpectBox(*restored, {-1.2f, 0}, {0.4f, 3}, "restored open");
}

TEST_F(DoorTest, ItsFilterAndStates)
{
    struct Case {
        const char* name;
        bool isStatic;
        int states;
        std::vector<int> filter;
    };
    const Case cases[] = {
        {"static", true, 2, {ID::SIMPLE}},
        {"free", false, 2, {ID::GROUND, ID::WALL, ID::GROUNDSURFACE, ID::BOUNDARIES, ID::BASKET, ID::CHARACTER_HAND}},
        {"three states", true, 3, {ID::SIMPLE}},
    };
    BuildHost();
    std::vector<IODoor*> doors;
    for (const Case& c : cases) {
        IODoor* door = MakeDoor(nullptr, c.states);
        // The doors stand at x -5, 0 and 5. Each is 2 wide, so their boxes stay apart.
        door->transform().SetLocalPosition({static_cast<float>(doors.size()) * 5 - 5, 3, 5});
        // Both fields are changed before Load, because the release filter is chosen there from
        // isStatic. The unusual id is set to show that loading leaves it alone.
        door->isStatic = c.isStatic;
        door->id = ID::CLOTH_WARDROBE;
        doors.push_back(door);
    }
    Attach();
    // The capture has to exist before Load, which is when the message about the states is logged.
    LogCapture log;
    Load();
    for (size_t i = 0; i < doors.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::vector<int> expected = cases[i].filter;
        // The cases list the kinds in a readable order, while Interactors is compared in ascending
        // order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(doors[i]->onReleaseFilter.Interactors(), expected);
        EXPECT_EQ(doors[i]->id, ID::CLOTH_WARDROBE) << "its kind is its template's";
        EXPECT_EQ(doors[i]->totalStates, cases[i].states);
    }
    EXPECT_EQ(log.Count("Incorrect States"), 1) << "only the door of three states";
    // With three states the door keeps its count of 3 but gets no Open object, so code using Open
    // must allow for an empty reference.
    EXPECT_FALSE(doors[2]->Open);
}

// The shelf inside a cupboard is saved in the door's node and handed back to the shelf of its name.
TEST_F(DoorTest, TheEntitiesBelowItAreSavedInItsNodeAndRestoredByName)
{
    BuildHost();
    IODoor* door = MakeDoor();
    door->SetGUID("room-cupboard");
    auto* shelf = Add<IEGroundSurface>(door->object(), "Shelf", {0, -0.5f, 0}, {1.8f, 0.2f});
    auto* hook = Add<IEGroundSurface>(door->object(), "Hook", {0, 1, 0}, {0.2f, 0.2f});
    hook->object()->SetActive(false);
    Attach();
    Load();
    // The toy is added after loading and sits below the shelf, so it belongs in the shelf's node
    // and not beside the shelf in the door's.
    auto* toy = Add<IOSimple>(shelf->object(), "Toy", {0, 0.6f, 0});
    toy->SetGUID("room-toy");
    door->OnTap({0, 3}, 0);

    JsonNode node = door->ToJSON(Json(R"({"ignored": true})"));
    EXPECT_FALSE(node.HasKey("ignored")) << "a tap object starts from a new node";
    EXPECT_EQ(node["guid"].AsString(), "room-cupboard");
    EXPECT_EQ(node["state"].AsString(), "1");
    // Shelf and Hook make two. The door's own state objects are plain children without an entity
    // and are not counted, and the toy appears one level further down.
    ASSERT_EQ(node["children"].Count(), 2) << node.ToString();
    EXPECT_EQ(node["children"][0]["name"].AsString(), "Shelf");
    ASSERT_EQ(node["children"][0]["children"].Count(), 1);
    EXPECT_EQ(node["children"][0]["children"][0]["guid"].AsString(), "room-toy");
    EXPECT_EQ(node["children"][1]["name"].AsString(), "Hook") << "inactive ones too";

    // Read back into a fresh cupboard: the shelf of that name gets its node, other names are skipped.
    TemplatesByGuid({{"room-toy", "Toy"}});
    IODoor* again = MakeDoor(hostObject);
    again->object()->transform().SetLocalPosition({10, 3, 5});
    auto* shelf2 = Add<IEGroundSurface>(again->object(), "Shelf", {0, -0.5f, 0}, {1.8f, 0.2f});
    again->SetISystem(host);
    EXPECT_EQ(shelf2->GetISystem(), host) << "a cupboard made after the hand-over brings its shelf along";
    EXPECT_TRUE(host->IsRegistered(shelf2));
    JsonNode extra = node;
    // The saved "Hook" has no partner in the new cupboard either, as only a shelf was added to it.
    // Both nodes must be passed over without their contents ending up on the shelf, hence one
    // child below and not two.
    extra["children"].Add(Json(R"({"name": "Nobody", "children": [{"guid": "room-toy"}]})"));
    again->FromJSON(extra);
    EXPECT_EQ(again->currentState, IODoor::OPEN);
    ASSERT_EQ(shelf2->transform().childCount(), 1);
    EXPECT_EQ(shelf2->transform().GetChild(0)->object()->name(), "Toy");
}

// ---------------------------------------------------------------- gift box

// A box on the ground with a toy hidden inside and a puff that shows while "anim0" plays.
class GiftTest : public TapGadgetTest {
protected:
    GiftBox* MakeBox(Vector3 at = {5, 0.5f, 2})
    {
        GiftBox* box = Add<GiftBox>("Gift", at);
        Animator* puff = AnimatorWith(box->object(), {"idle", "anim0"}, 0.3f, "ShowWhilePlaying");
        puff->object()->SetName("Puff");
        // The cloud starts hidden, so seeing it active later proves that the running animation
        // switched it on.
        Child(puff->object(), "Cloud", {0, 0, 0})->SetActive(false);
        box->PoofAnim = puff->object();
        auto* toy = Add<IOSimple>(box->object(), "Toy", {0, 0, 0.1f}, {0.5f, 0.5f});
        toy->SetGUID("toy");
        // The gift is hidden before the host takes the box over, so it is not registered at that
        // point and has to join when it is shown.
        toy->object()->SetActive(false);
        box->giftObj = toy->object();
        return box;
    }
};

TEST_F(GiftTest, ATapPuffsAtHalfASecondShowsTheGiftAtTheFrontAndTheBoxGoes)
{
    BuildHost();
    GiftBox* box = MakeBox();
    Attach();
    Load();
    world.Step();
    EXPECT_EQ(box->id, ID::FOOD);
    for (int kind : {ID::GROUNDSURFACE, ID::CONVEYOR_BELT, ID::DUSTBIN, ID::DELETE})
        EXPECT_TRUE(box->onReleaseFilter.IsMatch(kind)) << kind;
    // The box is destroyed during the steps below, which leaves the raw pointer dangling. A Ref
    // turns false instead, so it can be tested afterwards.
    Ref<GiftBox> alive = box;
    Ref<SceneObject> gift = box->giftObj;
    Animator* puff = box->PoofAnim->GetComponent<Animator>();
    SceneObject* cloud = box->PoofAnim->transform().GetChild(0)->object();

    EXPECT_TRUE(box->OnTap({5, 0.5f}, 0));
    EXPECT_EQ(box->currentState, 0) << "no state step";
    // The gift leaves the box at the tap itself, still hidden. It is then no longer below the box
    // when the box is destroyed, and it stands where the box stood but at its own depth.
    EXPECT_EQ(gift->transform().parent(), &hostObject->transform());
    EXPECT_EQ(gift->transform().position(), (Vector3{5, 0.5f, GiftBox::GIFT_Z}));
    EXPECT_FALSE(gift->activeSelf());

    // The checks bracket each event: the puff starts by 0.5 s, the gift appears between 0.55 and
    // 0.65 s, and the box goes between 0.65 and 0.75 s. Changing a delay in the box means moving
    // these step counts too.
    Steps(9); // 0.45 s
    EXPECT_EQ(puff->GetCurrentStateName(), "idle");
    Steps(1); // 0.5 s
    EXPECT_EQ(puff->GetCurrentStateName(), "anim0");
    Steps(1); // 0.55 s
    EXPECT_TRUE(cloud->activeSelf()) << "the puff shows while it plays";
    EXPECT_FALSE(gift->activeSelf());
    Steps(2); // 0.65 s
    ASSERT_TRUE(gift);
    EXPECT_TRUE(gift->activeSelf());
    EXPECT_TRUE(alive);
    Steps(2); // 0.75 s
    EXPECT_FALSE(alive);
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->transform().position().z, GiftBox::GIFT_Z);

    // The gift was hidden when the host handed itself over; shown, it has joined and can be taken.
    auto* toy = gift->GetComponent<IOSimple>();
    EXPECT_EQ(toy->GetISystem(), host);
    EXPECT_TRUE(host->IsRegistered(toy));
    // Down returns the object the finger picked, so this shows that touch reaches the gift and no
    // longer the box.
    EXPECT_EQ(Down(1, {5, 0.5f}), toy);
}

TEST_F(GiftTest, SavedAndLoadedItsGiftIsHiddenInsideAgain)
{
    BuildHost();
    GiftBox* box = MakeBox();
    Attach();
    Load();
    JsonNode node = box->ToJSON();
    EXPECT_EQ(node["name"].AsString(), "Gift");
    ASSERT_TRUE(node["giftObj"]) << node.ToString();
    EXPECT_EQ(node["giftObj"]["guid"].AsString(), "toy");

    // The template is named differently from the gift already in the box, so the name tells which
    // of the two is inside after loading.
    TemplatesByGuid({{"toy", "Bear"}});
    GiftBox* again = MakeBox({-5, 0.5f, 2});
    again->SetISystem(host);
    Ref<SceneObject> templateGift = again->giftObj;
    JsonNode saved = node["giftObj"];
    // The saved position is that of the first box at x 5, so it is replaced by one near the
    // second. It is a world position: it is checked against position() although the gift is a
    // child of the box.
    saved.Set("pos", JsonNode::FromVector(Vector3{-5, 0.7f, 1.9f}));
    again->FromJSON(JsonNode::Object().Set("giftObj", saved));
    ASSERT_TRUE(again->giftObj);
    EXPECT_EQ(again->giftObj->name(), "Bear") << "made from its template";
    EXPECT_FALSE(again->giftObj->activeSelf());
    EXPECT_EQ(again->giftObj->transform().parent(), &again->transform());
    EXPECT_EQ(again->giftObj->transform().position(), (Vector3{-5, 0.7f, 1.9f}));
    world.Step();
    EXPECT_FALSE(templateGift) << "it takes the template's gift's place";

    // A gift that cannot be made leaves the template's.
    GiftBox* third = MakeBox({12, 0.5f, 2});
    third->SetISystem(host);
    Ref<SceneObject> own = third->giftObj;
    LogCapture log;
    // No template is registered under "gone". A failed load must log this and keep the existing
    // gift, so the old one may be removed only once the new one is made.
    third->FromJSON(Json(R"({"giftObj": {"guid": "gone", "pos": [0, 0, 0]}})"));
    EXPECT_EQ(third->giftObj.Get(), own.Get());
    EXPECT_TRUE(log.Contains("gone Not found"));
}

// ---------------------------------------------------------------- bubbles

class BubbleTest : public TapGadgetTest {
protected:
    // A bubble: whole (state 0) and popped (state 1), static, 0.5 across.
    static std::shared_ptr<Template> BubbleTemplate(const std::string& name)
    {
        // The refs 4 and 5 point to the ids of the two children, which makes "Whole" state 0 and
        // "Popped" state 1. "Popped" starts inactive to match a bubble that begins in state 0.
        return engine::SceneFile::ParseTemplate(
            R"({"object": {"id": 1, "name": ")" + name + R"(", "components": [
                {"type": "BoxCollider2D", "id": 2, "size": [0.5, 0.5]},
                {"type": "IOBubble", "id": 3, "isStatic": true, "States": [{"ref": 4}, {"ref": 5}]}],
               "children": [{"id": 4, "name": "Whole"}, {"id": 5, "name": "Popped", "active": false}]}})",
            name + ".json");
    }
    IOBubbleMachine* MakeMachine(bool withItems = true)
    {
        auto* machine = Add<IOBubbleMachine>("Machine", {0, 2, 3}, {1, 1});
        machine->isStatic = true;
        // The machine has no state objects to count, so the number is given by hand. With two
        // states, one tap turns it on and the next turns it off.
        machine->totalStates = 2;
        if (withItems)
            machine->Items = {BubbleTemplate("Bubble A"), BubbleTemplate("Bubble B")};
        return machine;
    }
    // Only direct children of the host are searched, as that is where blown bubbles are put. The
    // pointers hold only until a step destroys a bubble, so call it again after stepping or keep
    // Refs.
    std::vector<IOBubble*> Bubbles() const
    {
        std::vector<IOBubble*> out;
        for (auto& child : hostObject->children())
            if (auto* b = child->GetComponent<IOBubble>())
                out.push_back(b);
        return out;
    }
};

TEST_F(BubbleTest, TheMachineBlowsABubbleEveryHalfSecondUntilTappedAgain)
{
    BuildHost();
    IOBubbleMachine* machine = MakeMachine();
    Attach();
    Load();
    // A fixed seed makes the random values the same on each run.
    engine::Random::Seed(7);
    Tap({0, 2});
    EXPECT_EQ(machine->currentState, 1);
    std::vector<IOBubble*> first = Bubbles();
    ASSERT_EQ(first.size(), 1u) << "the first at once";
    EXPECT_NEAR(first[0]->transform().position().x, 0, 1e-4f);
    // The bubble appears 0.4 above the machine's centre: 2 + 0.4 = 2.4. This is read before any
    // step, so it has not drifted yet.
    EXPECT_NEAR(first[0]->transform().position().y, 2.4f, 1e-4f);
    EXPECT_EQ(first[0]->transform().position().z, IOBubbleMachine::SPAWN_Z);
    EXPECT_EQ(first[0]->GetISystem(), host) << "it has joined the host";
    EXPECT_TRUE(host->IsRegistered(first[0]));
    EXPECT_EQ(first[0]->LocalScale(), (Vector3{0.3f, 0.3f, 0.3f}));

    // Nine steps are 0.45 s, just short of the second bubble. Two more make 0.55 s and give the
    // second, and ten more make 1.05 s and give the third.
    Steps(9);
    EXPECT_EQ(Bubbles().size(), 1u);
    Steps(2);
    EXPECT_EQ(Bubbles().size(), 2u);
    Steps(10);
    EXPECT_EQ(Bubbles().size(), 3u);
    for (IOBubble* b : Bubbles())
        EXPECT_TRUE(b->object()->name().starts_with("Bubble ")) << b->object()->name();

    // It drifts up (0.2 to 0.3 a step, 0.08 of it a frame) and grows by 0.001 a frame.
    Vector3 start = first[0]->transform().position();
    Vector3 scale = first[0]->LocalScale();
    world.Step();
    float rise = first[0]->transform().position().y - start.y;
    // One frame's rise lies between 0.08 * 0.2 = 0.016 and 0.08 * 0.3 = 0.024, with a little slack
    // for float rounding. Sideways it may go either way, so only the size of that move is limited.
    EXPECT_GE(rise, 0.08f * 0.2f - 1e-5f);
    EXPECT_LE(rise, 0.08f * 0.3f + 1e-5f);
    EXPECT_LE(std::abs(first[0]->transform().position().x - start.x), 0.08f * 0.3f + 1e-5f);
    EXPECT_NEAR(first[0]->LocalScale().x - scale.x, 0.001f, 1e-6f);

    Tap({0, 2});
    EXPECT_EQ(machine->currentState, 0);
    size_t now = Bubbles().size();
    Steps(30);
    // At most, not exactly, as many: bubbles already blown may pop by themselves during these 1.5
    // s.
    EXPECT_LE(Bubbles().size(), now) << "no more once it is off";
}

TEST_F(BubbleTest, EveryBubblePopsWithinFifteenSecondsOrAFifthOfASecondAfterATap)
{
    BuildHost();
    IOBubbleMachine* machine = MakeMachine();
    Attach();
    Load();
    machine->OnTap({0, 2}, 0);
    // One at the tap and one each at 0.5, 1.0, 1.5 and 2.0 s. The second tap then stops the
    // machine, so the set collected below is complete.
    Steps(40); // 2 s: five bubbles
    machine->OnTap({0, 2}, 0);
    std::vector<Ref<IOBubble>> blown;
    for (IOBubble* b : Bubbles())
        blown.emplace_back(b);
    ASSERT_EQ(blown.size(), 5u);

    IOBubble* tapped = blown.back().Get();
    // The bubble has drifted since it was blown, so the tap point is taken from where it is now.
    Vector3 at = tapped->transform().position();
    EXPECT_TRUE(tapped->OnTap({at.x, at.y}, 0));
    EXPECT_EQ(tapped->currentState, 1);
    EXPECT_TRUE(tapped->States[1]->activeSelf()) << "the popped look";
    // After 0.15 s the popped bubble is still there, showing its popped look; after 0.25 s it must
    // be gone.
    Steps(3);
    EXPECT_TRUE(blown.back());
    Steps(2);
    EXPECT_FALSE(blown.back()) << "gone 0.2 s after the tap";

    // Twenty steps make a second, so this is 15 s and a margin of 0.25 s. The bubbles have existed
    // for some time already, which only adds to the margin.
    Steps(15 * 20 + 5);
    for (auto& b : blown)
        EXPECT_FALSE(b) << "popped by itself within 15 s";
}

TEST_F(BubbleTest, ABubbleIsNeverSaved)
{
    BuildHost();
    IOBubbleMachine* machine = MakeMachine();
    Attach();
    Load();
    machine->OnTap({0, 2}, 0);
    ASSERT_EQ(Bubbles().size(), 1u);
    // An empty node converts to false. The host's export leaves such an entity out, so the bubble
    // is missing from the items although it is still on the host.
    EXPECT_FALSE(Bubbles()[0]->ToJSON()) << "it could not be made again from the file";
    JsonNode items = host->ExportJSON()["items"];
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items[0]["name"].AsString(), "Machine") << "the machine's own state only";
}

TEST_F(BubbleTest, WithoutTemplatesItBlowsNothingAndSaysSoOnce)
{
    BuildHost();
    IOBubbleMachine* machine = MakeMachine(false);
    Attach();
    Load();
    LogCapture log;
    machine->OnTap({0, 2}, 0);
    // These 1.5 s cover three further spawn times, so a warning given at each of them would be
    // counted more than once.
    Steps(30);
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_EQ(log.Count("no bubble templates"), 1);
    EXPECT_EQ(machine->currentState, 1);
}

// ---------------------------------------------------------------- TV, remote, butterfly

class TvTest : public TapGadgetTest {
protected:
    void MakeTv()
    {
        tv = Add<IOTV>("TV", {0, 3, 4}, {3, 2});
        tv->isStatic = true;
        tv->totalStates = 2; // as its template says: its Init does not count its state objects
        tv->States = {Child(tv->object(), "Off", {0, 0, -0.1f}), Child(tv->object(), "On", {0, 0, -0.1f})};
        // The "On" look is hidden by hand to agree with the starting state 0.
        tv->States[1]->SetActive(false);
        remote = Add<IOTVRemote>("Remote", {-6, 0.25f, 1}, {0.8f, 0.3f});
        remote->pickSound = "click";
        // The remote reaches its TV through this reference alone; the two stand apart and are not
        // parent and child.
        remote->tv = tv;
    }
    IOTV* tv = nullptr;
    IOTVRemote* remote = nullptr;
};

TEST_F(TvTest, TheRemoteClicksAndStepsItsTvAndMakesNoSoundWhenPickedUp)
{
    BuildHost();
    MakeTv();
    Attach();
    GiveSound("click");
    Load();
    EXPECT_EQ(tv->id, ID::TV);
    EXPECT_TRUE(tv->onReleaseFilter.IsEmpty());
    EXPECT_EQ(remote->id, ID::TV_REMOTE);
    EXPECT_TRUE(remote->onReleaseFilter.IsMatch(ID::CHARACTER_HAND));
    EXPECT_TRUE(remote->onReleaseFilter.IsMatch(ID::DUSTBIN));

    OneShots();
    // Pressing picks the remote up, and releasing it at the same point counts as a tap. The sound
    // and the TV's step therefore belong to the release, which is why the sounds are read once
    // before Up and once after.
    EXPECT_EQ(Down(0, {-6, 0.25f}), remote);
    EXPECT_TRUE(OneShots().empty()) << "picked up silently";
    Up(0, {-6, 0.25f});
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"click"}));
    EXPECT_EQ(tv->currentState, 1);
    EXPECT_TRUE(tv->States[1]->activeSelf());
    // The point is nowhere near the remote, yet the TV steps: the remote does not look at where it
    // was tapped. From state 1 of 2 the next step wraps round to 0.
    remote->OnTap({0, 0}, 0);
    EXPECT_EQ(tv->currentState, 0);
    EXPECT_TRUE(tv->States[0]->activeSelf());
}

TEST_F(TvTest, WhatIsDroppedOverItLandsAtItsFootInFront)
{
    BuildHost();
    MakeTv();
    auto* cup = Add<IOSimple>("Cup", {0, 3.5f, 0}, {0.5f, 0.5f});
    Attach();
    Load();
    world.Step(); // a move's step is counted in frame time
    cup->SetPosition({0.5f, 3.5f, -45});
    // True means that the TV has taken charge of the cup and moves it itself. The move takes time,
    // so the landing place is checked only after 2 s.
    EXPECT_TRUE(tv->OnObstructInteractee(cup));
    Steps(40);
    EXPECT_NEAR(cup->Bottom(), tv->Bottom(), 1e-4f);
    EXPECT_NEAR(cup->transform().position().z, 3, 1e-4f) << "one unit in front of the TV";

    // The cup is 0.5 high, so at y 1.5 its bottom is at 1.25, below the TV's at 3 - 1 = 2. At y
    // 3.5 it was at 3.25 and was accepted.
    cup->SetPosition({0.5f, 1.5f, -45});
    EXPECT_FALSE(tv->OnObstructInteractee(cup)) << "its bottom is below the TV's";
    tv->handleObstruct = false;
    // Back at the height that was accepted before, so the refusal can only come from the
    // switched-off flag.
    cup->SetPosition({0.5f, 3.5f, -45});
    EXPECT_FALSE(tv->OnObstructInteractee(cup));
}

TEST_F(TapGadgetTest, AButterflyStaysWhereItIsLetGoAtItsOwnDepth)
{
    BuildHost();
    auto* butterfly = Add<IOButterfly>("Butterfly", {2, 4, 3}, {0.6f, 0.4f});
    auto* shelf = Add<IEGroundSurface>("Shelf", {-3, 2, 1}, {3, 0.2f});
    Attach();
    Load();
    EXPECT_EQ(butterfly->id, ID::BUTTERFLY);
    EXPECT_TRUE(butterfly->onReleaseFilter.IsEmpty());
    // The depth is remembered at load. Dragging changes z, so this is the value the release has to
    // go back to.
    EXPECT_EQ(butterfly->origZ, 3);

    Down(0, {2, 4});
    // The shelf's top is at 2.1, and this point lies just above it, where an object that shelves
    // accept could be taken. The butterfly's empty filter must prevent that.
    Drag(0, {-3, 2.4f});
    Steps(10);
    // The held position is read before the release, so x and y are compared with where the drag
    // really left the butterfly.
    Vector3 held = butterfly->transform().position();
    EXPECT_EQ(held.z, InteractiveSystem::DRAG_Z_ORDER);
    Up(0, {-3, 2.4f});
    Steps(10);
    EXPECT_EQ(butterfly->transform().position(), (Vector3{held.x, held.y, 3}));
    EXPECT_NE(butterfly->transform().parent(), &shelf->transform()) << "nothing takes it";
}

// ---------------------------------------------------------------- clock

TEST_F(TapGadgetTest, TheClockShowsTwelveHourTimeFromASecondAfterItStartsEveryPointSevenSeconds)
{
    BuildHost();
    SceneObject* face = Child(hostObject, "Clock", {6, 5, 10});
    auto* label = Child(face, "Label", {0, 0, 0})->AddComponent<engine::Text>();
    auto* clock = face->AddComponent<BedTimeClock>();
    clock->label = label;
    Attach();
    Load();

    struct Case {
        int hour, minute;
        const char* text;
    };
    // The cases cover the turns of the twelve-hour clock: hour 0 shows as 12 am, 12 stays 12 but
    // pm, and 13 becomes 01. Single digits are padded with a zero.
    const Case cases[] = {{0, 5, "12 05 am"}, {12, 30, "12 30 pm"}, {13, 7, "01 07 pm"}, {9, 45, "09 45 am"}};
    LocalClock::Set(LocalDateTime{2024, 6, 1, cases[0].hour, cases[0].minute});
    // Eighteen steps are 0.9 s, and three more pass the first second at 1.05 s. From then on 0.75
    // s per case is longer than the 0.7 s between refreshes, so each new time is sure to be shown.
    Steps(18);
    EXPECT_EQ(label->text, "") << "not before a second";
    Steps(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LocalClock::Set(LocalDateTime{2024, 6, 1, c.hour, c.minute});
        Steps(15); // 0.75 s: one refresh at least
        EXPECT_EQ(label->text, c.text);
    }
    // The set time is held statically and would otherwise carry over into later tests.
    LocalClock::Reset();
    EXPECT_EQ(BedTimeClock::dualNumber(7), "07");
    EXPECT_EQ(BedTimeClock::dualNumber(42), "42");
}

// ---------------------------------------------------------------- state behaviours

// The travel module's switch, as its link sees it.
class SwitchDouble : public engine::Component, public IDayNightSwitchLink {
public:
    void SetCanTap(bool value) override { calls.push_back(value); }
    std::vector<bool> calls;
};

TEST_F(TapGadgetTest, TheDayNightSwitchTakesNoTapWhileItsStatePlays)
{
    BuildHost();
    Attach();
    Animator* withSwitch = AnimatorWith(hostObject, {"idle", "turn"}, 0.3f, "DayNightSwitchBehaviour");
    auto* link = withSwitch->object()->AddComponent<SwitchDouble>();
    // This second animator has no link beside it. Playing the same states on it checks that the
    // behaviour copes with finding none.
    Animator* without = AnimatorWith(hostObject, {"idle", "turn"}, 0.3f, "DayNightSwitchBehaviour");
    world.Step();
    withSwitch->Play("turn");
    without->Play("turn");
    world.Step();
    // Entering "turn" sends false, and leaving it below sends true. The list holds a single entry
    // here, so the "idle" state at the start sent nothing.
    EXPECT_EQ(link->calls, (std::vector<bool>{false}));
    withSwitch->Play("idle");
    without->Play("idle");
    world.Step();
    EXPECT_EQ(link->calls, (std::vector<bool>{false, true}));
}

} // namespace
