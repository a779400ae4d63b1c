// Wear released on characters: which handler takes what, the orders wear draws at on and off a
// character, the special head wear's fades, the outfit on its mannequin, and the outfit's parts
// and file.
#include "look_support.h"

using chartest::LookTest;
using chartest::MakeEntry;
using engine::JsonNode;
using engine::Vector3;

namespace {

// Passed to Start where a test needs play mode; the dragged outfit test compares it with an empty
// config.
JsonNode PlayMode() { return JsonNode::Object().Set("playMode", true); }

// Two things decide whether wear is taken: the kind in its id and its class. The table varies one
// at a time, so an outfit with a baby's kind and a toy with a hat's kind are both refused. The
// character without clothes takes head and eye wear but no outfit.
TEST_F(LookTest, EachWearKindGoesToItsHandlerOnlyAsItsOwnClass)
{
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    auto* naked = Dressed<NakedCharacterBehaviour>("Naked", {8, -4, 0}, nullptr);
    Start();
    struct Case {
        const char* what;
        // A function and not an object, because each case needs three fresh items: one for the
        // adult, one for the other character and one to be refused in the strip.
        std::function<IObject*()> make;
        bool adultTakes;
        bool nakedTakes;
        const char* slot; // where the adult wears it
    };
    const Case cases[] = {
        {"head wear 10", [&] { return Place<HeadWear>("hat", {-6, -4, 0}); }, true, true, "head"},
        {"special head wear 1011", [&] { return Place<HeadWear>("crown", {-6, -4, 0}); }, true, true, "head"},
        {"eye wear 11", [&] { return Place<EyeWear>("glasses", {-6, -4, 0}); }, true, true, "eye"},
        {"outfit 13", [&] { return Place<BodyWear>("outfit-green", {-6, -4, 0}); }, true, false, "body"},
        {"a baby's outfit 14",
         [&] {
             // The class stays BodyWear and the id alone changes, so this refusal rests on the
             // kind.
             auto* o = Place<BodyWear>("outfit-green", {-6, -4, 0});
             o->id = ID::BABY_BODY_WEAR;
             return o;
         },
         false, false, ""},
        {"kind 10 of another class",
         [&] {
             auto* toy = Toy("NotAHat", {-6, -4, 0});
             toy->SetISystem(host);
             // The reverse of the case before: the right kind on an object that is not a HeadWear.
             toy->id = ID::HEAD_WEAR;
             return toy;
         },
         false, false, ""},
        {"kind 13 of another class",
         [&] {
             auto* o = Toy("Paint", {-6, -4, 0});
             o->SetISystem(host);
             o->id = ID::BODY_WEAR;
             return o;
         },
         false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IObject* item = c.make();
        ASSERT_NE(item, nullptr);
        // Nothing is taken off between cases, so the crown goes on over the hat of the first case
        // and must become the current head wear all the same.
        EXPECT_EQ(adult->OnHandleInteractee(item), c.adultTakes);
        const std::string slot = c.slot;
        // Each slot is compared with the item both ways. An item in the wrong slot fails, and so
        // does a refused one, whose slot name is empty and so matches none of the three.
        EXPECT_EQ(Head(*adult).Current() == item, slot == "head");
        EXPECT_EQ(Eye(*adult).Current() == item, slot == "eye");
        EXPECT_EQ(Body(*adult).Current() == item, slot == "body");
        IObject* other = c.make();
        EXPECT_EQ(naked->OnHandleInteractee(other), c.nakedTakes);
        // In the strip nothing is taken.
        IObject* third = c.make();
        adult->inPalette = naked->inPalette = true;
        EXPECT_FALSE(adult->OnHandleInteractee(third));
        EXPECT_FALSE(naked->OnHandleInteractee(third));
        // Put back for the next case, where both characters have to be able to take things again.
        adult->inPalette = naked->inPalette = false;
    }
}

TEST_F(LookTest, OffACharacterHeadWearDrawsAtZeroAndEyeWearAtItsOwnOrderAndAWornHatIsNotDropped)
{
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    Start();
    auto* hat = Place<HeadWear>("hat", {-6, -4, 0});
    auto* glasses = Place<EyeWear>("glasses", {-7, -4, 0});
    // The hat still draws at 3 here although the order it will go back to is already 0; for the
    // glasses that order is the template's own 3. The checks after the drop depend on this
    // difference.
    ASSERT_EQ(hat->_renderer->sortingOrder, 3) << "the template's order";
    EXPECT_EQ(hat->_originalSortingOrder, 0);
    EXPECT_EQ(glasses->_originalSortingOrder, 3);
    // A hat released over a hand is not offered to it, while glasses may be.
    EXPECT_EQ(hat->onReleaseFilter.IsMatch(ID::CHARACTER_HAND), false);
    EXPECT_EQ(glasses->onReleaseFilter.IsMatch(ID::CHARACTER_HAND), true);

    ASSERT_TRUE(adult->OnHandleInteractee(hat));
    ASSERT_TRUE(adult->OnHandleInteractee(glasses));
    // The order changes at once, before the flight to the head has ended; the position is checked
    // only after 40 frames.
    EXPECT_EQ(hat->_renderer->sortingOrder, HEAD_ORDER);
    EXPECT_EQ(glasses->_renderer->sortingOrder, EYE_ORDER);
    EXPECT_EQ(Eye(*adult).eyeWear->sprite, nullptr) << "the placeholder makes way";
    Steps(40);
    EXPECT_EQ(hat->LocalPosition(), Vector3::Zero());
    EXPECT_EQ(hat->transform().parent(), &Head(*adult).headWear->transform());

    // Let go of while still on its wearer: no drop resolution runs.
    engine::LogCapture log;
    hat->OnReleased();
    // That log line is the trace of a search for a receiver, so its absence shows the release
    // stopped before one began.
    EXPECT_FALSE(log.Contains("Trying with"));
    EXPECT_EQ(Head(*adult).Current(), hat);

    // Taken off (picked up: re-parented to the host) and dropped on the floor away from its wearer.
    for (IObject* item : {static_cast<IObject*>(hat), static_cast<IObject*>(glasses)}) {
        // The parent has to go first: as the hat has just shown, a release while still worn does
        // nothing.
        item->SetParent(nullptr);
        item->SetPosition({-8, -4, 0});
        item->OnReleased();
    }
    Steps(40);
    EXPECT_EQ(hat->_renderer->sortingOrder, 0);
    EXPECT_EQ(glasses->_renderer->sortingOrder, 3);
    // The slots are empty because the items left their parents; nobody told the character
    // directly.
    EXPECT_EQ(Head(*adult).Current(), nullptr);
    EXPECT_EQ(Eye(*adult).Current(), nullptr);
    EXPECT_EQ(hat->transform().parent(), &hostObject->transform());
}

// Putting on the second hat is the only action here. The character itself has to let the first one
// go, drop it and give it back its order off a character.
TEST_F(LookTest, ANewHatDropsTheWornOneAtTheWearersFeet)
{
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    Start();
    auto* hat = Place<HeadWear>("hat", {-6, -4, 0});
    auto* cap = Place<HeadWear>("cap", {-7, -4, 0});
    ASSERT_TRUE(adult->OnHandleInteractee(hat));
    Steps(40);
    ASSERT_TRUE(adult->OnHandleInteractee(cap));
    Steps(60);
    EXPECT_EQ(Head(*adult).Current(), cap);
    // No IObject parent means the hat lies loose in the scene again and was not left under the
    // head.
    EXPECT_EQ(hat->Parent(), nullptr);
    // The hat comes to rest with its lower edge 0.1 below that of the wearer, which puts it in
    // front of the feet.
    EXPECT_NEAR(hat->Bottom(), adult->Bottom() - 0.1f, 1e-3f);
    EXPECT_EQ(hat->_renderer->sortingOrder, 0);
}

// Shares a dressed adult and a crown not yet put on. The tests follow one renderer of the body
// through the fade and check the others once it has ended.
class CrownTest : public LookTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as BuildHost and Dressed rely on what it prepares.
        LookTest::SetUp();
        BuildHost();
        adult = Dressed("Adult", {0, -4, 0});
        Start();
        Steps(2);
        crown = Place<HeadWear>("crown", {-6, -4, 0});
        // The crown is still off, so the first renderer found belongs to the body. The name is
        // asserted because a changed rig order would make the fade tests watch another part.
        body = adult->GetComponentsInChildren<engine::SpriteRenderer>().front();
        ASSERT_EQ(body->object()->name(), "LGLOVE_Switchable") << "the first renderer of the rig";
    }
    // Looks through inactive parts too. An unknown name is reported as a failure and a default
    // colour returned, so the test goes on to its other checks.
    engine::Color Of(const char* name)
    {
        for (auto* r : adult->GetComponentsInChildren<engine::SpriteRenderer>(engine::Inactive::Include))
            if (r->object()->name() == name)
                return r->color;
        ADD_FAILURE() << name;
        return {};
    }
    std::string CrownState(IObject* item) { return item->GetComponentInChildren<engine::Animator>(engine::Inactive::Include)->GetCurrentStateName(); }
    // Compares the whole colour and not just alpha, since the fade changes red, green and blue as
    // well. Whatever is worn at the time is included.
    bool AllSeen()
    {
        for (auto* r : adult->GetComponentsInChildren<engine::SpriteRenderer>(engine::Inactive::Include))
            if (!(r->color == engine::Color::White()))
                return false;
        return true;
    }

    CharacterBehaviour* adult = nullptr;
    IObject* crown = nullptr;
    engine::SpriteRenderer* body = nullptr;
};

TEST_F(CrownTest, PutOnItFadesTheWearerOutInElevenFramesButItselfAndTheEyesThenPlaysAnim1)
{
    ASSERT_TRUE(adult->OnHandleInteractee(crown));
    for (auto* r : crown->GetComponentsInChildren<engine::SpriteRenderer>())
        EXPECT_EQ(r->sortingOrder, HEAD_ORDER);
    // Half a second untouched, then one step a frame: (1 - a, 1 - a, 1 - a, a) for a = 1.0 ... 0.0.
    std::vector<engine::Color> frames;
    // Thirty frames are enough: a wait of at most 11 and 11 fade steps make 22, and the rest show
    // the last value being held.
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        frames.push_back(body->color);
    }
    // The first step of the fade is already not white: for a = 1 the colour is (0, 0, 0, 1), which
    // is black and opaque. The scan therefore stops exactly at step 0.
    size_t first = 0;
    while (first < frames.size() && frames[first] == engine::Color::White())
        ++first;
    // Half a second is 10 frames of 0.05 s; the bounds leave a little room on both sides.
    EXPECT_GE(first, 8u) << "the wait";
    EXPECT_LE(first, 11u) << "the wait";
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        // Guards the read two lines below, which would run past the end if the fade began too
        // late.
        ASSERT_LT(first + i, frames.size());
        // At i = 3, for instance, alpha is 0.7 and red is 0.3.
        const float a = 1 - i * 0.1f;
        const engine::Color got = frames[first + i];
        EXPECT_NEAR(got.a, a, 1e-4f);
        EXPECT_NEAR(got.r, 1 - a, 1e-4f);
    }
    // The formula ends at white with alpha 0, so the wearer is invisible while its colour is white
    // again.
    EXPECT_EQ(frames.back(), (engine::Color{1, 1, 1, 0})) << "held once done";
    EXPECT_EQ(body->color, (engine::Color{1, 1, 1, 0}));
    EXPECT_EQ(Of("HeadWearPlaceholder"), (engine::Color{1, 1, 1, 0}));
    // The eyes are left out of the fade and stay visible under the crown.
    EXPECT_EQ(Of("eyeball_anim"), engine::Color::White());
    EXPECT_EQ(Of("eyelid_anim"), engine::Color::White());
    for (auto* r : crown->GetComponentsInChildren<engine::SpriteRenderer>())
        EXPECT_EQ(r->color, engine::Color::White()) << "every renderer under the crown, not a run counted from the first";
    EXPECT_EQ(CrownState(crown), "anim1");
}

TEST_F(CrownTest, EveryWayOffEndsFullyVisible)
{
    struct Case {
        const char* what;
        std::function<void()> takeOff;
        // 40 frames lie well past the end of the fade. 14 lie inside it: about 10 of waiting and
        // some 4 steps, so the wearer is half faded when the crown comes off.
        int framesWorn; // how long it was worn before
        bool notified;  // taken off with a removal notice: its renderers go back to order 0
    };
    const Case cases[] = {
        {"picked up after the fade", [this] { crown->SetParent(nullptr); }, 40, true},
        {"picked up during the fade", [this] { crown->SetParent(nullptr); }, 14, true},
        {"another hat put on", [this] { adult->OnHandleInteractee(Place<HeadWear>("hat", {-8, -4, 0})); }, 40, true},
        {"the creator's entry for a hat",
         [this] { adult->ApplyHeadWear(MakeEntry({{"headWearGuid", "hat"}})); }, 40, false},
        {"the creator's entry for nothing",
         [this] { adult->ApplyHeadWear(MakeEntry({{"headWearGuid", "none"}})); }, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IObject* worn = Place<HeadWear>("crown", {-6, -4, 0});
        ASSERT_TRUE(adult->OnHandleInteractee(worn));
        // The functions in the table read this member when they are called, so it has to point to
        // the new crown before takeOff runs.
        crown = worn;
        Steps(c.framesWorn);
        c.takeOff();
        Steps(40);
        // Being cut short must not leave the wearer part way: whichever fade was running, the end
        // is plain white everywhere.
        EXPECT_TRUE(AllSeen());
        EXPECT_EQ(CrownState(worn), "anim0");
        if (c.notified) {
            for (auto* r : worn->GetComponentsInChildren<engine::SpriteRenderer>(engine::Inactive::Include))
                EXPECT_EQ(r->sortingOrder, 0);
        }
        // Some cases leave a hat on. It is removed so that the next crown goes on a bare head.
        if (IObject* left = Head(*adult).Current())
            left->SetParent(nullptr);
        Steps(40);
    }
}

TEST_F(CrownTest, ACrownOverACrownLeavesOneFadeAndTheWearerFadedUnderTheNewOne)
{
    auto* tiara = Place<HeadWear>("tiara", {-8, -4, 0});
    ASSERT_TRUE(adult->OnHandleInteractee(crown));
    // Lets the first fade finish, so the wearer is invisible when the tiara replaces the crown.
    Steps(40);
    ASSERT_TRUE(adult->OnHandleInteractee(tiara));
    // Were the fade-in of the first still running beside the second's fade-out, the frames would
    // alternate between the two.
    Steps(10);
    std::vector<float> alphas;
    for (int i = 0; i < 13; ++i) {
        // Sampling starts after 10 frames and covers 13 more, which takes in the end of the new
        // wait and the 11 steps of the fade-out.
        Steps(1);
        alphas.push_back(body->color.a);
    }
    // Within one fade-out alpha can only fall or stay. A single rise would mean that a second
    // routine is writing the same colours.
    for (size_t i = 1; i < alphas.size(); ++i)
        EXPECT_LE(alphas[i], alphas[i - 1] + 1e-4f) << "frame " << i;
    EXPECT_EQ(body->color.a, 0);
    // The crown taken off is back in its resting state while the new one has gone on to anim1, so
    // the two do not share a state.
    EXPECT_EQ(CrownState(crown), "anim0");
    EXPECT_EQ(CrownState(tiara), "anim1");
    for (auto* r : tiara->GetComponentsInChildren<engine::SpriteRenderer>())
        EXPECT_EQ(r->color, engine::Color::White());
}

TEST_F(LookTest, ADraggedOutfitShowsOnAMannequinThatFollowsItAndFoldsWhenLetGo)
{
    struct Case {
        const char* what;
        JsonNode config;
        bool mannequin;
    };
    const Case cases[] = {{"play mode", PlayMode(), true}, {"create mode: no mannequin loaded", JsonNode::Object(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildHost();
        Start(c.config);
        auto* outfit = Place<BodyWear>("outfit-green", {-6, -4, 0});
        // Lying about, an outfit shows its folded picture; the picture goes when it is picked up,
        // in both modes.
        ASSERT_EQ(outfit->renderer->sprite, outfit->folded);
        EXPECT_EQ(outfit->id, ID::BODY_WEAR);
        EXPECT_FALSE(outfit->onReleaseFilter.IsMatch(ID::CHARACTER_HAND));
        EXPECT_TRUE(outfit->onReleaseFilter.IsMatch(ID::IECLOTHS_HOLDER));

        Down(0, {-6, -4});
        EXPECT_EQ(outfit->renderer->sprite, nullptr);
        ASSERT_EQ(outfit->mannequin.Get() != nullptr, c.mannequin);
        Drag(0, {-3, -3});
        Steps(5);
        if (c.mannequin) {
            Mannequin* figure = outfit->mannequin.Get();
            EXPECT_EQ(figure->current.Get(), outfit);
            EXPECT_EQ(figure->shirt->sprite, outfit->shirt);
            EXPECT_EQ(figure->lowerBody->sprite, outfit->lowerBody);
            // Read after a drag and some frames, so the figure must have followed the outfit and
            // not stayed where it was first shown.
            EXPECT_EQ(figure->transform().position(), outfit->transform().position());
        }
        // Kept apart because the outfit clears its own reference on release. This copy turning
        // false shows that the figure itself is gone and not merely unlinked.
        engine::Ref<Mannequin> figure = outfit->mannequin;
        Up(0, {-3, -3});
        Steps(1);
        EXPECT_EQ(outfit->renderer->sprite, outfit->folded);
        EXPECT_EQ(outfit->mannequin.Get(), nullptr);
        EXPECT_FALSE(figure);
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(LookTest, APartSetToNoneIsTransparentAndRecordedAndAnEmptyGuidChangesNothing)
{
    BuildHost();
    Start();
    auto* outfit = Place<BodyWear>("outfit-blue", {-6, -4, 0});
    // Taken before any change: the first case expects this very sprite back.
    const auto blue = outfit->shirt;
    struct Case {
        const char* key;
        const char* guid;
        std::shared_ptr<engine::Sprite> answer; // also the part's sprite after
        bool recorded;
    };
    const Case cases[] = {
        {"shirt", "", blue, false},
        {"shirt", "none", TransparentParts::sprite, true},
        {"RUHand", "sprite-red", SpriteOf("sprite-red"), true},
        {"folded", "sprite-green", SpriteOf("sprite-green"), true},
        {"LFoot", "no-such-sprite", nullptr, true},
        {"Shirt", "sprite-red", nullptr, false}, // keys match exactly
        {"cape", "sprite-red", nullptr, false},  // a mesh key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " <- '" + c.guid + "'");
        // The answer is the part's sprite after the call, not a sign of success: an unknown sprite
        // guid gives null and still counts as a change.
        EXPECT_EQ(outfit->UpdateSprite(c.key, c.guid), c.answer);
        // Keys that name no sprite part, such as "Shirt" or "cape", have no field to compare.
        if (auto* part = outfit->SpriteField(c.key)) {
            EXPECT_EQ(*part, c.answer);
        }
        // An unknown sprite is recorded by its guid even though nothing is shown for it. An empty
        // guid and an unknown key leave no trace in the record.
        EXPECT_EQ(outfit->CustomizedData().HasKey(c.key) && outfit->CustomizedData()[c.key].AsString() == c.guid, c.recorded);
    }
    // Apart from the leading entry the keys stand in the order they were first set, and the
    // rejected ones have added nothing.
    EXPECT_EQ(outfit->CustomizedData().Keys(), (std::vector<std::string>{"PrefferedGuid", "shirt", "RUHand", "folded", "LFoot"}));
    EXPECT_EQ(outfit->UpdateSpriteMesh("drape", "none"), nullptr) << "the transparent mesh is never supplied";
    auto cape = outfit->UpdateSpriteMesh("cape", "mesh-cape");
    ASSERT_NE(cape, nullptr);
    EXPECT_EQ(cape->sprite, SpriteOf("sprite-red"));
    // Sprites and meshes have separate keys: the mesh method refuses a sprite's key just as the
    // sprite method refused "cape".
    EXPECT_EQ(outfit->UpdateSpriteMesh("shirt", "mesh-cape"), nullptr);
}

TEST_F(LookTest, AnOutfitFileNamesItsTemplateFirstAndItsOwnGuidOnceReadBack)
{
    BuildHost();
    Start();
    auto* outfit = Place<BodyWear>("outfit-blue", {-6, -4, 0});
    // One part replaced, one made transparent and one mesh removed, so the file has to carry all
    // three kinds of change.
    outfit->UpdateSprite("shirt", "sprite-red");
    outfit->UpdateSprite("RGlove", "none");
    outfit->UpdateSpriteMesh("cape", "none");
    ASSERT_TRUE(store->SaveCustomizable(outfit));
    const std::string guid = outfit->CustomizedGuid();
    ASSERT_TRUE(guid.starts_with("BodyWear/"));
    // The guid is new, so only its prefix and length can be checked: 36 characters follow the
    // slash.
    EXPECT_EQ(guid.size(), std::string("BodyWear/").size() + 36);
    JsonNode file = JsonNode::Parse(*StorageManager::ReadNow(guid)).node;
    // Before reading back, the keys follow the order of the calls above, with shirt ahead of
    // RGlove.
    EXPECT_EQ(file.ToString(), R"({"PrefferedGuid":"outfit-blue","shirt":"sprite-red","RGlove":"none","cape":"none","PrefabGuid":"outfit-blue"})");

    engine::Ref<BodyWear> back = loader->LoadAssetByGUID<BodyWear>(guid);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shirt, SpriteOf("sprite-red"));
    // "none" comes back as the transparent sprite for a part, but as null for the mesh below.
    EXPECT_EQ(back->RGlove, TransparentParts::sprite);
    EXPECT_EQ(back->cape, nullptr);
    EXPECT_EQ(back->LFoot, SpriteOf("sprite-blue")) << "an absent key keeps the template's part";
    ASSERT_TRUE(store->SaveCustomizable(back.Get()));
    // Saving a copy that was read back keeps its guid, so the same file is overwritten and no
    // second outfit appears.
    EXPECT_EQ(back->CustomizedGuid(), guid);
    // Read back, the parts come in the fixed order and the record names the outfit itself.
    EXPECT_EQ(StorageManager::ReadNow(guid).value_or(""),
              "{\"PrefferedGuid\":\"" + guid + R"(","RGlove":"none","shirt":"sprite-red","cape":"none","PrefabGuid":"outfit-blue"})");
}

} // namespace
