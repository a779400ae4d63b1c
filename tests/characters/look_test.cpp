// The character's look records: "wearables" and "skin" written and read back, the creator's entries
// on the outfit and the skin, a custom character saved with its outfit, and what a missing or lost
// outfit does.
#include "look_support.h"

using chartest::LookTest;
using chartest::MakeEntry;
using engine::JsonNode;
using engine::Vector3;

namespace {

// Takes just the node of the parse result, so a text that does not parse shows up in the
// expectations that follow and not here.
JsonNode Parse(const char* text) { return JsonNode::Parse(text).node; }

TEST_F(LookTest, WearIsWrittenByGuidAndANakedHeadReadsBackBare)
{
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    auto* naked = Dressed<NakedCharacterBehaviour>("Naked", {6, -4, 0}, nullptr);
    Start();
    // An empty head or eye slot is written as "none", while the outfit is written by the guid its
    // prefab carries.
    EXPECT_EQ(adult->ToJSON()["wearables"].ToString(),
              R"({"headWear":{"guid":"none"},"eyeWear":{"guid":"none"},"bodyWear":{"guid":"outfit-blue"}})");
    // Without an outfit the bodyWear key is left out altogether, unlike the two slots before it.
    EXPECT_EQ(naked->ToJSON()["wearables"].ToString(), R"({"headWear":{"guid":"none"},"eyeWear":{"guid":"none"}})");
    // Asserted, since the record read below means nothing if the hat or the glasses were refused.
    ASSERT_TRUE(adult->OnHandleInteractee(Place<HeadWear>("hat", {-6, -4, 0})));
    ASSERT_TRUE(adult->OnHandleInteractee(Place<EyeWear>("glasses", {-6, -4, 0})));
    JsonNode wear = adult->ToJSON()["wearables"];
    EXPECT_EQ(wear.ToString(), R"({"headWear":{"guid":"hat"},"eyeWear":{"guid":"glasses"},"bodyWear":{"guid":"outfit-blue"}})");

    // A fresh character reads it before its Init and wears it after.
    auto* again = Dressed("Again", {-6, -4, 0});
    // This one is made after Start, so the test connects it by hand: parent first, then the
    // record, and SetISystem last. The hat must be on by the time SetISystem returns.
    engine::SceneObject* o = again->object();
    o->transform().SetParent(&hostObject->transform());
    again->FromJSON(JsonNode::Object().Set("wearables", Parse(R"({"headWear":{"guid":"hat"},"eyeWear":{"guid":"none"}})")));
    again->SetISystem(host);
    ASSERT_NE(Head(*again).Current(), nullptr);
    EXPECT_EQ(Head(*again).Current()->PrefabGuid(), "hat");
    EXPECT_TRUE(Head(*again).Current()->object()->isLive());
    // The hat's holder is the character itself, not the host it stands in.
    EXPECT_EQ(Head(*again).Current()->Parent(), again);
    EXPECT_EQ(Eye(*again).Current(), nullptr);
    EXPECT_EQ(Head(*again).headWear->sprite, nullptr) << "the placeholder makes way";

    // Reading what it wears changes nothing and loads nothing; "none" takes nothing off the record.
    IObject* hat = Head(*again).Current();
    // Started after the first read, whose load of the hat would otherwise be found in the log.
    engine::LogCapture log;
    again->FromJSON(JsonNode::Object().Set("wearables", Parse(R"({"headWear":{"guid":"hat"}})")));
    EXPECT_EQ(Head(*again).Current(), hat);
    EXPECT_FALSE(log.Contains("Loading"));
}

TEST_F(LookTest, ACustomOutfitIsNamedByItsOwnGuidAndComesBackWithItsParts)
{
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    Start();
    // The entry names the shirt alone. Its other fields read as empty and leave their parts as
    // they were, which the blue foot further down relies on.
    adult->ApplyShirt(MakeEntry({{"shirtGuid", "sprite-red"}}));
    BodyWear* outfit = Body(*adult).Outfit();
    // Saving is what gives the outfit a guid of its own, so it has to come before the guid is read
    // on the next line.
    ASSERT_TRUE(store->SaveCustomizable(outfit));
    const std::string guid = outfit->CustomizedGuid();
    // From here on the character names the saved outfit and no longer "outfit-blue", the prefab it
    // was made from.
    EXPECT_EQ(adult->ToJSON()["wearables"]["bodyWear"].ToString(), "{\"guid\":\"" + guid + "\"}");

    auto* again = Dressed("Again", {-6, -4, 0});
    again->object()->transform().SetParent(&hostObject->transform());
    // Begins after Dressed has put on the template's outfit, so the count covers the two reads and
    // nothing earlier.
    engine::LogCapture log;
    again->FromJSON(JsonNode::Object().Set("wearables", JsonNode::Object().Set("bodyWear", JsonNode::Object().Set("guid", guid))));
    // Read twice (custom file, then palette entry): the customised outfit is made once.
    again->FromJSON(JsonNode::Object().Set("wearables", JsonNode::Object().Set("bodyWear", JsonNode::Object().Set("guid", guid))));
    EXPECT_EQ(log.Count("Loading looks >> Assets/BlueOutfit.prefab"), 1);
    again->SetISystem(host);
    BodyWear* back = Body(*again).Outfit();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->CustomizedGuid(), guid);
    // The red shirt comes from the saved changes and the blue foot from the prefab: a custom
    // outfit is its prefab with the recorded parts laid over it.
    EXPECT_EQ(Body(*again).shirt->sprite, SpriteOf("sprite-red"));
    EXPECT_EQ(Body(*again).RFoot->sprite, SpriteOf("sprite-blue"));
    EXPECT_EQ(back->Parent(), again);
    EXPECT_FALSE(back->object()->activeSelf()) << "kept hidden inside";
}

TEST_F(LookTest, EachCreatorEntrySetsItsRenderersThroughTheOutfit)
{
    struct Case {
        // The text before the first comma picks the method to call; the whole text labels a
        // failure.
        const char* entry;
        std::map<std::string, std::string> fields;
        std::vector<const char*> renderers; // set to sprite-red
        std::vector<std::string> recorded;  // keys the outfit records, in order
    };
    // The recorded order comes from the apply method, not from the entry: the map sorts foldedGuid
    // first, yet "folded" is recorded last. It is missing from the renderers of the first case
    // because the outfit's own renderer shows it, once the outfit lies on the ground.
    const Case cases[] = {
        {"Shirt",
         {{"rightUpperHandGuid", "sprite-red"}, {"rightLowerHandGuid", "sprite-red"}, {"leftUpperHandGuid", "sprite-red"},
          {"leftLowerHandGuid", "sprite-red"}, {"rightShoulderBladeGuid", "sprite-red"}, {"leftShoulderBladeGuid", "sprite-red"},
          {"shirtGuid", "sprite-red"}, {"foldedGuid", "sprite-red"}},
         {"RUHand", "RLHand", "LUHand", "LLHand", "RSBlade", "LSBlade", "shirt"},
         {"RUHand", "RLHand", "LUHand", "LLHand", "RSBlade", "LSBlade", "shirt", "folded"}},
        {"Pant",
         {{"rightUpperLegGuid", "sprite-red"}, {"rightLowerLegGuid", "sprite-red"}, {"leftUpperLegGuid", "sprite-red"},
          {"leftLowerLegGuid", "sprite-red"}, {"lowerBodyGuid", "sprite-red"}},
         {"RULeg", "RLLeg", "LULeg", "LLLeg", "lowerBody"},
         {"RULeg", "RLLeg", "LULeg", "LLLeg", "lowerBody"}},
        {"Shoes", {{"rightShoeGuid", "sprite-red"}, {"leftShoeGuid", "sprite-red"}}, {"RFoot", "LFoot"}, {"RFoot", "LFoot"}},
        {"Shoes, one left as it is", {{"rightShoeGuid", "sprite-red"}, {"leftShoeGuid", ""}}, {"RFoot"}, {"RFoot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case gets a fresh host and character, destroyed at the end of the turn, so recorded
        // keys do not carry over from the case before.
        BuildHost();
        auto* adult = Dressed("Adult", {0, -4, 0});
        Start();
        auto entry = MakeEntry(c.fields);
        // "Shoes, one left as it is" gives "Shoes". Without a comma find() returns npos and the
        // whole text is taken.
        const std::string which = std::string(c.entry).substr(0, std::string(c.entry).find(','));
        if (which == "Shirt")
            adult->ApplyShirt(entry);
        else if (which == "Pant")
            adult->ApplyPant(entry);
        else
            adult->ApplyShoes(entry);
        BodyWearHandler& body = Body(*adult);
        // Walks the full table, so a part the entry should have left alone is checked too: it must
        // still be the outfit's blue.
        for (auto [key, member] : BodyWearHandler::Renderers()) {
            // Compared as strings, since two equal literals need not share an address.
            const bool changed = std::find_if(c.renderers.begin(), c.renderers.end(),
                                              [&](const char* k) { return std::string(k) == key; }) != c.renderers.end();
            EXPECT_EQ((body.*member)->sprite, changed ? SpriteOf("sprite-red") : SpriteOf("sprite-blue")) << key;
        }
        std::vector<std::string> keys = body.Outfit()->CustomizedData().Keys();
        keys.erase(keys.begin()); // "PrefferedGuid"
        EXPECT_EQ(keys, c.recorded);
        world.DestroyImmediate(hostObject);
    }

    // The meshes; and without a lower-body renderer the pants leave that part alone.
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    // Cleared before Start, so the character already lacks this renderer when its Init puts the
    // outfit on.
    Body(*adult).lowerBody = nullptr;
    Start();
    // The starting point: the outfit's own cape is on, so the null after "none" below is a real
    // change.
    EXPECT_EQ(Body(*adult).cape->GetSpriteMesh(), Body(*adult).Outfit()->cape);
    adult->ApplyCape(MakeEntry({{"capeMeshGuid", "none"}}));
    // The bundle's outfits have no drape, so this one comes from the entry alone. The mesh brings
    // its own sprite, red, to the renderer.
    adult->ApplyDrape(MakeEntry({{"drapeMeshGuid", "mesh-cape"}}));
    EXPECT_EQ(Body(*adult).cape->GetSpriteMesh(), nullptr);
    EXPECT_EQ(Body(*adult).cape->sprite, nullptr);
    ASSERT_NE(Body(*adult).drape->GetSpriteMesh(), nullptr);
    EXPECT_EQ(Body(*adult).drape->sprite, SpriteOf("sprite-red"));
    adult->ApplyPant(MakeEntry({{"lowerBodyGuid", "sprite-red"}}));
    // With no renderer to set, the choice is not recorded either, though the entry named a valid
    // sprite.
    EXPECT_FALSE(Body(*adult).Outfit()->CustomizedData().HasKey("lowerBody"));
    // The cape stays in the record although it was taken off: "none" is a choice that has to be
    // remembered.
    EXPECT_EQ(Body(*adult).Outfit()->CustomizedData().Keys(), (std::vector<std::string>{"PrefferedGuid", "cape", "drape"}));
}

TEST_F(LookTest, ANewOutfitDropsTheOldOneAtTheFeetExceptInEditModeAndTakesOverEveryPart)
{
    for (bool editMode : {false, true}) {
        SCOPED_TRACE(editMode ? "edit mode" : "play");
        BuildHost();
        auto* adult = Dressed("Adult", {0, -4, 0});
        // Set before Start, so the character is in this mode from its Init on.
        adult->isEditMode = editMode;
        Start();
        BodyWear* old = Body(*adult).Outfit();
        auto* green = Place<BodyWear>("outfit-green", {-6, -3, 0});
        ASSERT_TRUE(adult->OnHandleInteractee(green));
        // Gives the new outfit time to be put on and the old one time to reach the ground.
        Steps(60);
        EXPECT_EQ(Body(*adult).Outfit(), green);
        // A worn outfit is hidden; what shows is its sprites on the character's own renderers,
        // checked next.
        EXPECT_FALSE(green->object()->activeSelf());
        for (auto [key, member] : BodyWearHandler::Renderers())
            EXPECT_EQ((Body(*adult).*member)->sprite, SpriteOf("sprite-green")) << key;
        // In edit mode the old outfit is hidden instead of being left in the scene, so the checks
        // on where it lies apply to play mode alone.
        EXPECT_EQ(old->object()->activeSelf(), !editMode);
        if (!editMode) {
            // Two different parents: no character holds the outfit any more, while its transform
            // now hangs under the host.
            EXPECT_EQ(old->Parent(), nullptr);
            EXPECT_EQ(old->transform().parent(), &hostObject->transform());
            EXPECT_EQ(old->LocalScale(), (Vector3{1, 1, 1}));
            EXPECT_NEAR(old->Position().x, adult->Position().x, 1e-3f) << "at its wearer's feet";
            EXPECT_LE(old->Bottom(), adult->Bottom());
            // On the ground it shows its folded sprite and not the red one its prefab starts with.
            EXPECT_EQ(old->renderer->sprite, old->folded);
        }
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(LookTest, TheCreatorsHeadWearEntryKeepsTheSameHatAndTakesItOffForAnUnknownGuid)
{
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    Start();
    adult->ApplyHeadWear(MakeEntry({{"headWearGuid", "hat"}}));
    IObject* hat = Head(*adult).Current();
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->LocalPosition(), Vector3::Zero()) << "placed at once";
    EXPECT_EQ(static_cast<HeadWear*>(hat)->_renderer->sortingOrder, HEAD_ORDER);
    // Applying the guid it already wears must neither swap the hat for a new copy nor toggle it
    // off.
    adult->ApplyHeadWear(MakeEntry({{"headWearGuid", "hat"}}));
    EXPECT_EQ(Head(*adult).Current(), hat);
    EXPECT_TRUE(hat->object()->activeSelf());
    // A guid the bundle does not know works like "none". The hat is hidden and not destroyed,
    // which is why it can still be asked for its state two lines on.
    adult->ApplyHeadWear(MakeEntry({{"headWearGuid", "no-such-hat"}}));
    EXPECT_EQ(Head(*adult).Current(), nullptr);
    EXPECT_FALSE(hat->object()->activeSelf());
    // The record says "none" and not the unknown guid. The skin does the opposite and keeps an
    // unknown guid as it was read.
    EXPECT_EQ(adult->ToJSON()["wearables"]["headWear"].ToString(), R"({"guid":"none"})");

    adult->ApplyEyeWear(MakeEntry({{"eyeWearGuid", "glasses"}}));
    ASSERT_NE(Eye(*adult).Current(), nullptr);
    adult->ApplyEyeWear(MakeEntry({{"eyeWearGuid", "none"}}));
    EXPECT_EQ(Eye(*adult).Current(), nullptr);
}

TEST_F(LookTest, SkinIsNullUntilAppliedAndReadsNoneAsTheCreatorMeantIt)
{
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    Start();
    // A handler writes null until something is applied to it, which keeps "untouched" apart from
    // an applied "none" or "". The keys follow the slot order.
    EXPECT_EQ(adult->GetCustomizableData().data["skin"].ToString(),
              R"({"hairHandler":null,"bodyColorHandler":null,"mouthHandler":null,"eyeHandler":null,"noseHandler":null,"eyebrowHandler":null,"beardHandler":null})");

    adult->ApplyHair(MakeEntry({{"backHairGuid", "none"}, {"foreHairGuid", "sprite-red"}}));
    adult->ApplyBeard(MakeEntry({{"beardGuid", "none"}}));
    adult->ApplyMouth(MakeEntry({{"mouthGuid", "sprite-green"}}));
    // The empty lid guid changes no sprite but is still recorded, as "" and not null, because the
    // eyes were applied.
    adult->ApplyEyes(MakeEntry({{"eyeBallGuid", "sprite-blue"}, {"eyeLidGuid", ""}}));
    auto& hair = Skin<HairHandler>(*adult, SkinData::HAIR);
    auto& beard = Skin<BeardHandler>(*adult, SkinData::BEARD);
    auto& mouth = Skin<MouthHandler>(*adult, SkinData::MOUTH);
    EXPECT_FALSE(hair.hairWearBack->object()->activeSelf());
    EXPECT_TRUE(hair.hairWear->object()->activeSelf());
    EXPECT_FALSE(beard.beard->object()->activeSelf());
    EXPECT_EQ(mouth.appliedSprite, SpriteOf("sprite-green"));
    mouth.mouth->sprite = nullptr; // the animator's frame
    // Puts the applied sprite back over whatever an animation left in the renderer, which is why
    // the handler keeps it in appliedSprite.
    mouth.UpdateMouth();
    EXPECT_EQ(mouth.mouth->sprite, SpriteOf("sprite-green"));
    JsonNode skin = adult->GetCustomizableData().data["skin"];
    EXPECT_EQ(skin["hairHandler"].ToString(), R"({"backHair":"none","foreHair":"sprite-red"})");
    EXPECT_EQ(skin["beardHandler"].ToString(), R"({"beard":"none"})");
    EXPECT_EQ(skin["eyeHandler"].ToString(), R"({"eyeBall":"sprite-blue","eyeLid":""})");
    EXPECT_TRUE(skin["noseHandler"].IsNull());

    // Read by a fresh character: "none" hides as it did, "" and unknown guids keep the template's.
    auto* again = Dressed("Again", {-6, -4, 0});
    auto& hair2 = Skin<HairHandler>(*again, SkinData::HAIR);
    auto& beard2 = Skin<BeardHandler>(*again, SkinData::BEARD);
    auto& eyes2 = Skin<EyeHandler>(*again, SkinData::EYE);
    auto& nose2 = Skin<NoseHandler>(*again, SkinData::NOSE);
    // Taken before the read. These are the white rectangles Dressed made, one per renderer, so
    // equality later means the sprite was not touched.
    const auto templateLid = eyes2.eyeLid->sprite;
    const auto templateNose = nose2.nose->sprite;
    // Replaces the null written above with a guid that resolves to nothing. Other handlers, such
    // as bodyColorHandler, stay null, so the read meets nulls as well.
    skin.Set("noseHandler", Parse(R"({"nose":"no-such-sprite"})"));
    again->SetCustomizableData("CharacterBehaviour/SLOT_1", JsonNode::Object().Set("skin", skin));
    // Reading "none" clears the sprite as well as hiding the object.
    EXPECT_EQ(hair2.hairWearBack->sprite, nullptr);
    EXPECT_FALSE(hair2.hairWearBack->object()->activeSelf());
    EXPECT_EQ(hair2.hairWear->sprite, SpriteOf("sprite-red"));
    EXPECT_FALSE(beard2.beard->object()->activeSelf());
    EXPECT_EQ(eyes2.eyeBall->sprite, SpriteOf("sprite-blue"));
    EXPECT_EQ(eyes2.eyeLid->sprite, templateLid);
    EXPECT_EQ(nose2.nose->sprite, templateNose);
    EXPECT_EQ(again->GetCustomizableData().data["skin"]["noseHandler"].ToString(), R"({"nose":"no-such-sprite"})")
        << "kept as read";
}

TEST_F(LookTest, ACustomCharacterInANewOutfitWritesTheOutfitFileFirstAndNamesIt)
{
    BuildHost();
    auto* adult = Dressed("Adult", {0, -4, 0});
    Start();
    ASSERT_TRUE(adult->OnHandleInteractee(Place<BodyWear>("outfit-green", {-6, -4, 0})));
    ASSERT_TRUE(store->SaveCustomizable(adult));
    // Fetched after the save, because saving the character is what gives its outfit a guid.
    BodyWear* outfit = Body(*adult).Outfit();
    ASSERT_TRUE(outfit->CustomizedGuid().starts_with("BodyWear/"));
    auto outfitFile = StorageManager::ReadNow(outfit->CustomizedGuid());
    ASSERT_TRUE(outfitFile.has_value()) << "written before the character names it";
    // Never customised: its record is made once it has its guid, and names it.
    EXPECT_EQ(*outfitFile, "{\"PrefferedGuid\":\"" + outfit->CustomizedGuid() + R"(","PrefabGuid":"outfit-green"})");
    // value_or lets a missing file fail the expectations below instead of reading an empty
    // optional. The temporary string lives until Parse has returned.
    JsonNode file = Parse(StorageManager::ReadNow(adult->CustomizedGuid()).value_or("").c_str());
    EXPECT_EQ(file.Keys(), (std::vector<std::string>{"wearables", "skin", "PrefabGuid"}));
    // The guid in the character's file must be that of the outfit file read above, so the two can
    // be joined again on loading.
    EXPECT_EQ(file["wearables"]["bodyWear"]["guid"].AsString(), outfit->CustomizedGuid());
}

TEST_F(LookTest, AMissingOrLostOutfitIsLoggedAndNeverRaised)
{
    BuildHost();
    auto* bare = Dressed("Bare", {0, -4, 0}, nullptr);
    auto* adult = Dressed("Adult", {6, -4, 0});
    // Stays open over the reads and Start, so it catches what both of them log.
    engine::LogCapture log;
    // Read before Init without an outfit: logged, the rest of the read goes on.
    EXPECT_NO_THROW(bare->FromJSON(JsonNode::Object().Set(
        "wearables", Parse(R"({"headWear":{"guid":"hat"},"bodyWear":{"guid":"outfit-green"}})"))));
    EXPECT_TRUE(log.HasLine("BodyWear is missing in Bare"));
    // Shaped like the guid of a saved outfit, but no such file was written.
    adult->FromJSON(JsonNode::Object().Set("wearables", Parse(R"({"bodyWear":{"guid":"BodyWear/gone"}})")));
    Start();
    EXPECT_FALSE(log.Contains("Handled Exception"));
    EXPECT_EQ(log.Count("BodyWear is missing in Bare"), 2) << "read and Init";
    ASSERT_NE(Head(*bare).Current(), nullptr) << "the rest of its Init ran";
    // Declared outside the macro, whose statement has a scope of its own, so the value can be
    // checked afterwards.
    JsonNode wear;
    EXPECT_NO_THROW(wear = bare->ToJSON()["wearables"]);
    // An outfit that is missing is written like that of a naked character: no key at all, rather
    // than "none".
    EXPECT_FALSE(wear.HasKey("bodyWear"));
    EXPECT_EQ(bare->GetCustomizableData().data["wearables"].ToString(), R"({"headWear":{"guid":"hat"},"eyeWear":{"guid":"none"}})");

    // A saved outfit that resolves to nothing keeps the one it had on.
    ASSERT_NE(Body(*adult).Outfit(), nullptr);
    EXPECT_EQ(Body(*adult).Outfit()->PrefabGuid(), "outfit-blue");
    EXPECT_EQ(Body(*adult).shirt->sprite, SpriteOf("sprite-blue"));
}

} // namespace
