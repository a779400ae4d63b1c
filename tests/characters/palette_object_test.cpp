// What the palette relies on: the preferred guid, the customised data, unloading through the
// store, the strip's touch switch; the baby; the animation events; and that no palette object
// comes back from a scene's own files.
#include "character_support.h"
#include "core/framework/scene_builder.h"
#include "core/scene/ie_ground_surface.h"

using chartest::CharacterTest;
using chartest::Receiver;
using chartest::WearSlot;
using engine::JsonNode;
using engine::Vector3;

namespace {

// The palette's store as the loader's palette offers it.
class StoreDouble : public engine::Component, public IPaletteStoreLink {
public:
    // Everything is copied during the call, because the object is destroyed soon afterwards.
    // Anything looked up a step later could no longer be read from it.
    void SaveCharacterState(IObject* paletteObject) override
    {
        saved.push_back(paletteObject->ToJSON());
        activeWhenSaved = paletteObject->object()->activeSelf();
    }
    std::vector<JsonNode> saved;
    bool activeWhenSaved = false;
};

// Journals the animation events that reach its object.
class EventEar : public engine::Component {
public:
    EventEar()
    {
        // The handler is registered as "AE_Step" while the tests send "Step", so the sender has to
        // put "AE_" in front of the name. If either side changes that prefix, the journal stays
        // empty.
        RegisterMethod("AE_Step", [this] {
            // The name goes in before the throw, so a receiver that breaks still leaves its mark,
            // and the order of the names is the order of delivery.
            heard.push_back(object()->name());
            if (throws)
                throw std::runtime_error("the receiver broke");
        });
    }
    // Shared by all the ears, so that receivers on different objects write into one list and their
    // order can be compared. It outlives a single sending, and therefore has to be cleared before
    // the next one is measured.
    static inline std::vector<std::string> heard;
    bool throws = false;
};

TEST_F(CharacterTest, ThePreferredGuidIsTheCustomisedOneWhenThereIsOne)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    Attach();
    EXPECT_EQ(adult->PreferredGuid(), "guid-Adult");
    // Five slots, 0 to 4. Each new customised guid replaces the one before it, and none of them
    // falls back to "guid-Adult".
    for (int slot = 0; slot < 5; ++slot) {
        adult->SetCustomizedGuid("CharacterBehaviour/SLOT_" + std::to_string(slot));
        EXPECT_EQ(adult->PreferredGuid(), "CharacterBehaviour/SLOT_" + std::to_string(slot));
    }
}

TEST_F(CharacterTest, TheCustomisedGuidIsMadeOnceAndASlotGuidKept)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* slot = MakeCharacter("Slot", {4, -4, 0});
    slot->SetCustomizedGuid("CharacterBehaviour/SLOT_2");
    Attach();
    Load();
    // This getter has a side effect: for a character without a customised guid it makes one and
    // keeps it. That is why the second call below returns the same file name, and why the
    // preferred guid is no longer "guid-Adult" afterwards. The character that already has SLOT_2
    // keeps that name instead.
    ICustomizable::CustomizableData first = adult->GetCustomizableData();
    ASSERT_TRUE(first.fileName.starts_with(CharacterBehaviour::CUSTOMIZED_FOLDER));
    // Without the folder prefix the bare uuid remains: 32 hexadecimal digits and 4 hyphens make
    // the 36 characters. The search below also rejects upper-case digits.
    const std::string uuid = first.fileName.substr(std::string(CharacterBehaviour::CUSTOMIZED_FOLDER).size());
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef-"), std::string::npos) << uuid;
    // The data still names the template, although the character itself now goes by its customised
    // guid.
    EXPECT_EQ(first.templateGuid, "guid-Adult");
    EXPECT_EQ(first.data.ToString(), R"({"wearables":{},"skin":{}})");
    EXPECT_EQ(adult->GetCustomizableData().fileName, first.fileName);
    EXPECT_EQ(adult->PreferredGuid(), first.fileName);
    EXPECT_EQ(slot->GetCustomizableData().fileName, "CharacterBehaviour/SLOT_2");

    // A fresh instance takes a file back under its name, its touch area at unit scale.
    adult->TouchCollider()->transform().SetLocalScale({3, 3, 1});
    adult->SetCustomizableData("CharacterBehaviour/SLOT_4", first.data);
    EXPECT_EQ(adult->CustomizedGuid(), "CharacterBehaviour/SLOT_4");
    EXPECT_EQ(adult->TouchCollider()->transform().localScale(), (Vector3{1, 1, 1}));
}

TEST_F(CharacterTest, UnloadingHandsTheEntryToThePalettesStoreAndDestroysTheObject)
{
    // The round with a store runs first, so the cleanup at the end of the loop matters: a loader
    // left over from it would still offer its store in the round that is meant to have none.
    for (bool withStore : {true, false}) {
        SCOPED_TRACE(withStore ? "the loader's palette has a store" : "no loader");
        BuildHost();
        auto* adult = MakeCharacter("Adult", {0, -4, 0});
        Attach();
        Load();
        Steps(1);
        StoreDouble* store = nullptr;
        engine::SceneObject* loader = nullptr;
        if (withStore) {
            // The adult is given no pointer to the store. It has to find it through the scene
            // builder's characterPalette, so that field must be filled before the unloading.
            loader = world.CreateObject("SceneBuilder");
            auto* builder = loader->AddComponent<Core::Systems::SceneBuilder>();
            store = loader->AddComponent<StoreDouble>();
            builder->characterPalette = store;
        }
        // The Ref turns empty when its object is destroyed, which a raw pointer cannot show. After
        // the step below, adult must not be dereferenced any more.
        engine::Ref<CharacterBehaviour> alive = adult;
        EXPECT_FALSE(adult->IsReadyToUnload());
        // The host has dropped the registration by the time the call returns, whereas the
        // destruction is looked for only after a step. The store must get its entry while the
        // object is still whole and active.
        adult->UnloadObject();
        EXPECT_FALSE(host->IsRegistered(adult));
        Steps(1);
        EXPECT_FALSE(alive);
        if (store) {
            ASSERT_EQ(store->saved.size(), 1u);
            EXPECT_EQ(store->saved[0]["name"].AsString(), "Characters/Adult");
            EXPECT_TRUE(store->activeWhenSaved) << "stored before it goes";
        }
        world.DestroyImmediate(hostObject);
        if (loader)
            world.DestroyImmediate(loader);
    }
}

TEST_F(CharacterTest, InTheStripAPaletteObjectIsNotTouchedAndTakesNothing)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* loose = MakeCharacter("Loose", {8, -4, 0});
    auto* cap = Toy("Cap", {-8, -4, 0});
    cap->kind = ID::HEAD_WEAR;
    auto head = std::make_shared<WearSlot>("head");
    adult->wearablesData.headWearHandler = head;
    Attach();
    Load();
    // The host keys its touch colliders by instance id, so the id is taken once and looked up
    // after each switch.
    const int touchId = adult->TouchCollider()->GetInstanceID();
    ASSERT_TRUE(host->TouchColliders().contains(touchId));

    // One switch does two things: it takes the collider out of the host's map and sets inPalette.
    // The flag is what makes the character refuse the cap, since the same cap goes to the same
    // head slot once the switch is turned back on.
    adult->EnableTouchCollider(false);
    EXPECT_TRUE(adult->inPalette);
    EXPECT_FALSE(host->TouchColliders().contains(touchId));
    EXPECT_FALSE(adult->OnHandleInteractee(cap));
    EXPECT_FALSE(adult->OnObstructInteractee(cap));
    adult->EnableTouchCollider(true);
    EXPECT_FALSE(adult->inPalette);
    EXPECT_TRUE(host->TouchColliders().contains(touchId));
    EXPECT_TRUE(adult->OnHandleInteractee(cap));

    // Without a host nothing changes.
    loose->SetISystem(nullptr);
    // With its system taken away the character ignores the switch altogether, so inPalette stays
    // false rather than being set with no host to match it.
    loose->EnableTouchCollider(false);
    EXPECT_FALSE(loose->inPalette);
}

TEST_F(CharacterTest, WearGoesToTheHandlerOfItsKindAndANakedCharacterRefusesOutfits)
{
    struct Case {
        int kind;
        const char* adult;  // the handler that took it, or "" for refused
        const char* naked;
    };
    // Both head kinds share the head handler. Body wear is where the two characters differ, and
    // baby clothes and simple things are refused by both.
    const Case cases[] = {
        {ID::HEAD_WEAR, "head", "head"},
        {ID::HEAD_WEAR_SPECIAL, "head", "head"},
        {ID::EYE_WEAR, "eye", "eye"},
        {ID::BODY_WEAR, "body", ""},
        {ID::BABY_BODY_WEAR, "", ""},
        {ID::SIMPLE, "", ""},
    };
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* naked = MakeCharacter<NakedCharacterBehaviour>("Naked", {6, -4, 0});
    auto* plain = MakeCharacter("Plain", {-6, -4, 0});
    std::map<std::string, std::shared_ptr<WearSlot>> slots;
    for (CharacterBehaviour* c : {static_cast<CharacterBehaviour*>(adult), static_cast<CharacterBehaviour*>(naked)}) {
        const std::string who = c == adult ? "adult " : "naked ";
        for (const char* s : {"head", "eye", "body"})
            slots[who + s] = std::make_shared<WearSlot>(s);
        // The naked character is given a body slot too, so its refusal of outfits comes from its
        // own rule and not from a missing handler.
        c->wearablesData = {slots[who + "head"], slots[who + "eye"], slots[who + "body"]};
    }
    auto* item = Toy("Item", {-12, -4, 0});
    Attach();
    Load();
    // Init set up every slot but the naked character's outfit.
    EXPECT_EQ(slots["naked body"]->journal, std::vector<std::string>{});
    EXPECT_EQ(slots["adult body"]->journal, std::vector<std::string>{"body init"});
    // The entries from Init have to go, because the loop below counts one journal entry for each
    // accepted offer.
    for (auto& [name, slot] : slots)
        slot->journal.clear();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        item->id = c.kind;
        for (auto [character, expected] : {std::pair<CharacterBehaviour*, const char*>{adult, c.adult}, {naked, c.naked}}) {
            const std::string who = character == adult ? "adult " : "naked ";
            // An empty string stands for refused: its first character is the terminating zero, so
            // the expectation becomes false. For "body" it is 'b', so the expectation becomes
            // true.
            EXPECT_EQ(character->OnHandleInteractee(item), *expected != 0) << who;
            for (const char* s : {"head", "eye", "body"}) {
                auto& journal = slots[who + s]->journal;
                // For BODY_WEAR the adult's body slot must hold 1 entry and its head and eye slots
                // 0, while all three of the naked character's slots hold 0. This catches an item
                // that reaches a second handler as well as one that reaches the wrong one.
                EXPECT_EQ(journal.size(), std::string(expected) == s ? 1u : 0u) << who << s;
                journal.clear();
            }
        }
        // Without a look everything is refused.
        EXPECT_FALSE(plain->OnHandleInteractee(item));
    }

    // The look's entry follows "parts"; a naked character writes no outfit.
    EXPECT_EQ(adult->ToJSON().Keys().back(), "wearables");
    EXPECT_EQ(adult->ToJSON()["wearables"].ToString(), R"({"headWear":"head","eyeWear":"eye","bodyWear":"body"})");
    EXPECT_EQ(naked->ToJSON()["wearables"].ToString(), R"({"headWear":"head","eyeWear":"eye"})");
    EXPECT_FALSE(plain->ToJSON().HasKey("wearables"));
    // A null shirt is still passed on to the body handler, which journals it. The journals were
    // emptied in the loop, so the single entry expected below also shows that writing the JSON
    // left no trace in them.
    adult->ApplyShirt(nullptr);
    adult->ApplyHair(nullptr); // no skin handler: nothing
    EXPECT_EQ(slots["adult body"]->journal, std::vector<std::string>{"body asset Shirt"});
}

TEST_F(CharacterTest, ABabyHasNoPartsAndIsHeldInAHandThatDoesNotWriteIt)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* baby = MakeCharacter<BabyCharacterBehaviour>("Baby", {8, -4, 0});
    // A part under a baby's template is not one of its working parts.
    Add<CharacterHand>(baby->object(), "L_Hand", {0, 1, 0}, {0.5f, 0.5f});
    Attach();
    Load();
    Steps(2);
    EXPECT_EQ(baby->id, ID::BABY_CHARACTER);
    EXPECT_TRUE(baby->parts.empty());
    EXPECT_EQ(StateOf(*baby), "Stand");
    EXPECT_EQ(baby->animator.Get(), baby->transform().Find("Rig")->object()->GetComponent<engine::Animator>());
    // The baby can be released onto a hand and the adult cannot: the two kinds differ in their
    // release filter.
    EXPECT_TRUE(baby->onReleaseFilter.IsMatch(ID::CHARACTER_HAND));
    EXPECT_FALSE(adult->onReleaseFilter.IsMatch(ID::CHARACTER_HAND));
    EXPECT_EQ(baby->ToJSON()["parts"].ToString(), "{}");

    CharacterHand* hand = HandOf(*adult, true);
    ASSERT_TRUE(hand->OnHandleInteractee(baby));
    EXPECT_EQ(baby->transform().parent(), &hand->transform());
    // The baby is a child of the hand in the scene, yet the hand writes nothing for it. The
    // adult's "parts" therefore stays empty instead of naming the baby.
    EXPECT_FALSE(hand->ToJSON().Exists());
    EXPECT_EQ(adult->ToJSON()["parts"].ToString(), "{}");
}

TEST_F(CharacterTest, AnimationEventsGoUpOrDownAsNamedMessagesAndAThrowingReceiverIsOnlyLogged)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    engine::SceneObject* rig = adult->transform().Find("Rig")->object();
    adult->object()->AddComponent<EventEar>();
    // The thrower sits on the rig, where both directions start. Any name heard after "Rig" proves
    // that the exception did not stop the delivery.
    rig->AddComponent<EventEar>()->throws = true;
    Child(rig, "Below", {0, 0, 0})->AddComponent<EventEar>();
    Attach();
    Load();
    Steps(2); // the standing trigger has been taken
    auto* events = rig->GetComponent<AnimationEventsDelegate>();

    EventEar::heard.clear();
    // The capture starts before the sending, and the count is taken before the second one, so the
    // single line belongs to the upward message alone.
    engine::LogCapture log;
    events->SendEventUpwards("Step");
    EXPECT_EQ(EventEar::heard, (std::vector<std::string>{"Rig", "Adult"}));
    EXPECT_EQ(log.Count("the receiver broke"), 1);
    EventEar::heard.clear();
    // Downwards the message starts at the rig again and goes on to its child. The adult above the
    // rig hears nothing.
    events->SendEvent("Step");
    EXPECT_EQ(EventEar::heard, (std::vector<std::string>{"Rig", "Below"}));

    // From the clip: "Dance" raises "Step" half-way; the animation goes on past the thrower.
    EventEar::heard.clear();
    adult->CurrentState()->SetAnimation("Dance");
    // Fifteen steps carry the clip beyond its half-way event. A normalised time above 0.7 shows
    // that it kept playing after the throw, and the one pair of names shows that the event was
    // raised once.
    Steps(15);
    EXPECT_EQ(EventEar::heard, (std::vector<std::string>{"Rig", "Adult"}));
    EXPECT_EQ(AnimatorOf(*adult).GetCurrentStateName(), "Dance");
    EXPECT_GT(AnimatorOf(*adult).GetCurrentNormalizedTime(), 0.7f);
}

// A scene's own files never hold a palette object: it would come back from its template beside the
// palette's copy at every visit.
TEST_F(CharacterTest, NoPaletteObjectIsWrittenIntoTheArrangementASurfaceOrAHand)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* baby = MakeCharacter<BabyCharacterBehaviour>("Baby", {8, -4, 0});
    auto* shelf = Add<IEGroundSurface>("Shelf", {-8, 0, 0}, {6, 1});
    // The kitten is a plain PaletteObject and no character, so the rule is tested for the base
    // kind as well as for babies.
    auto* kitten = Add<PaletteObject>(shelf->object(), "Kitten", {0, 1, 0});
    kitten->SetGUID("guid-Kitten");
    auto* cup = Toy("Cup", {0, 1, 0}, shelf->object());
    auto* ball = Toy("Ball", {12, -4, 0});
    auto* twin = MakeCharacter<BabyCharacterBehaviour>("Twin", {1, 1, 0}, shelf->object());
    Attach();
    Load();
    Steps(2);
    ASSERT_TRUE(HandOf(*adult, false)->OnHandleInteractee(baby));
    // SetParent is called although the three were created under the shelf: it is the game's own
    // parenting that is under test here, not just their place in the transform tree.
    kitten->SetParent(shelf);
    cup->SetParent(shelf);
    twin->SetParent(shelf);

    std::vector<std::string> saved;
    for (const JsonNode& item : host->ExportJSON()["items"].Children())
        saved.push_back(item["name"].AsString());
    EXPECT_EQ(saved, (std::vector<std::string>{"Ball"})) << "the shelf has no guid: its children are not saved here";
    EXPECT_EQ(ball->transform().parent(), &hostObject->transform());

    std::vector<std::string> onShelf;
    // The cup is the counter-check: it is written, so the missing kitten and twin were left out as
    // palette objects and not because the shelf writes no children.
    for (const JsonNode& item : shelf->ToJSON()["children"].Children())
        onShelf.push_back(item["name"].AsString());
    EXPECT_EQ(onShelf, (std::vector<std::string>{"Cup"}));
    EXPECT_EQ(adult->ToJSON()["parts"].ToString(), "{}");

    // The baby let go under the host is no item of the arrangement either.
    baby->SetParent(nullptr);
    kitten->SetParent(nullptr);
    // Without this the Ball of the first export would still be in the list and the result would be
    // two entries.
    saved.clear();
    for (const JsonNode& item : host->ExportJSON()["items"].Children())
        saved.push_back(item["name"].AsString());
    EXPECT_EQ(saved, (std::vector<std::string>{"Ball"}));
}

// Registered again, a character starts standing: the bed it lay in must not keep it from eating.
TEST_F(CharacterTest, ACharacterRegisteredAgainAsleepForgetsItsBed)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    Receiver* bed = MakeReceiver("Bed", ID::BED, {10, -4, 0});
    auto* apple = Add<chartest::Snack>("Apple", {-10, -4, 0});
    Attach();
    Load();
    Steps(2);
    // The two assertions that follow make sure there is a sleeping state and a bed to forget.
    // Without them the test could pass on a character that never lay down.
    adult->SimulateInteractionWith(bed);
    ASSERT_EQ(StateOf(*adult), "Sleep");
    ASSERT_EQ(adult->currentBed(), bed);

    // Switching the object off and on is what brings about the second registration. The character
    // object survives it, so whatever is not reset then would be carried along.
    adult->object()->SetActive(false);
    adult->object()->SetActive(true);
    ASSERT_TRUE(host->IsRegistered(adult));
    EXPECT_EQ(StateOf(*adult), "Stand");
    EXPECT_EQ(adult->currentBed(), nullptr);
    EXPECT_TRUE(MouthOf(*adult)->OnHandleInteractee(apple));
}

} // namespace
