// The palette's store and its three files: the first run, the scene tabs, the worlds and types, the
// cache of live characters, the custom slots and every damaged or hostile file.
#include "palette_support.h"

using engine::JsonNode;
using engine::Vector3;
using palettetest::ADULT;
using palettetest::KID;
using palettetest::NAKED;
using palettetest::PaletteTest;
using palettetest::SLOT_0;
using palettetest::World;

TEST_F(PaletteTest, AFirstRunShowsTheTemplatesAndWritesOnlyTheTabsThatWereFetched)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT, NAKED}, {KID})});
    CharacterDatabase& store = *palette->Database();
    // The tab lists the adults of the world alone; the kid belongs to another list and does not
    // appear.
    EXPECT_EQ(store.GetTab()->characters, (std::vector<std::string>{ADULT, NAKED}));
    EXPECT_EQ(store.GetCustomCharactersTab()->characters, CustomSlotIds());

    // Fetching a tab creates it, which is why "Room" is written although it holds no characters.
    ISystemTab::GetSystemTab("Room");
    ISystemTab::GetSystemTab(""); // never kept, never written
    store.SaveAll();
    // Showing a template in the tab does not record a state for it, so the file of states stays an
    // empty object.
    EXPECT_EQ(Stored("CharacterPalette.json"), "{}");
    EXPECT_EQ(Stored("SystemTabs.json"), R"({"Room":{"characters":{}}})");
    EXPECT_EQ(Stored("FavouritesTab.json"),
              R"(["CharacterBehaviour/SLOT_0","CharacterBehaviour/SLOT_1","CharacterBehaviour/SLOT_2","CharacterBehaviour/SLOT_3","CharacterBehaviour/SLOT_4"])");
}

TEST_F(PaletteTest, AGuidInTwoSceneTabsLeavesOnlyTheFirstOtherTabWhenAThirdTakesIt)
{
    Store("SystemTabs.json", R"({"Room": {"characters": {"characters-adult": {"pos": [1, 2, 3]}}},
                                 "Garden": {"characters": {"characters-adult": {"pos": [4, 5, 6]}}}})");
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    auto* adult = palette->Database()->GetCharacterByGuid(ADULT);
    ASSERT_NE(adult, nullptr);
    engine::LogCapture log;
    // The other tabs are searched in file order and the search ends at the first one that holds
    // the guid. Room loses the adult, Garden keeps it, and Kitchen gets an empty entry: the old
    // position [1,2,3] is not carried over.
    ISystemTab::AddObjectTo(adult, ISystemTab::GetSystemTab("Kitchen"));
    EXPECT_EQ(ISystemTab::ToFileJSON().ToString(),
              R"({"Room":{"characters":{}},"Garden":{"characters":{"characters-adult":{"pos":[4,5,6]}}},"Kitchen":{"characters":{"characters-adult":{}}}})");
    EXPECT_EQ(log.Count("Removed character "), 1);
    EXPECT_TRUE(log.HasLine("Removed character " + adult->object()->name() + " from Room"));

    ISystemTab::RemoveObjectFrom(adult, ISystemTab::GetSystemTab("Kitchen"));
    // A null tab is ignored in both directions, so after these calls Kitchen is still as empty as
    // the first removal left it.
    ISystemTab::RemoveObjectFrom(adult, nullptr);
    ISystemTab::AddObjectTo(adult, nullptr);
    EXPECT_EQ(ISystemTab::GetSystemTab("Kitchen")->characters.ToString(), "{}");
}

TEST_F(PaletteTest, ATabHoldsEachGuidOnceInTheOrderAdded)
{
    PaletteTab tab;
    EXPECT_TRUE(tab.Add("a"));
    EXPECT_FALSE(tab.Add("a")) << "held already";
    // The answer is true although "a" was already held, because "b" and "c" were new. The
    // duplicate keeps its first place, which gives a, b, c.
    EXPECT_TRUE(tab.AddAll({"b", "a", "c"}));
    EXPECT_EQ(tab.characters, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(tab.Remove("b"));
    EXPECT_FALSE(tab.Remove("b"));
    // "x" is not in the tab and is passed over without disturbing the rest.
    tab.RemoveAll({"a", "x"});
    EXPECT_EQ(tab.characters, (std::vector<std::string>{"c"}));
}

// The cycle runs adult, kid, baby, pet and back to adult. From KID in Gorvan the empty baby and
// pet lists are skipped, which leads to ADULT. Harrowin has no characters at all and still ends at
// ADULT, so the search stops there even when that list is empty.
TEST_F(PaletteTest, TheCharacterTypeSkipsEmptyListsButNeverTheAdults)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT}, {KID}),
                 World("Tembril", IslandNames::Tembril, {ADULT}, {KID}, {"characters-baby"}, {"a-pet"}),
                 World("Harrowin", IslandNames::Harrowin, {})});
    CharacterDatabase& store = *palette->Database();
    struct Case {
        const char* world;
        CharacterType from;
        CharacterType to;
    } cases[] = {
        {"Gorvan", CharacterType::ADULT, CharacterType::KID},
        {"Gorvan", CharacterType::KID, CharacterType::ADULT},
        {"Tembril", CharacterType::KID, CharacterType::BABY},
        {"Tembril", CharacterType::BABY, CharacterType::PET},
        {"Tembril", CharacterType::PET, CharacterType::ADULT},
        {"Harrowin", CharacterType::ADULT, CharacterType::ADULT},
        {"Harrowin", CharacterType::PET, CharacterType::ADULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.world) + " from " + std::to_string(static_cast<int>(c.from)));
        store.SetWorld(c.world);
        // Set after the world, so that the case's own starting type is the one in force when the
        // toggle runs.
        store.currentType = c.from;
        store.ToggleCharacterType();
        EXPECT_EQ(store.currentType, c.to);
    }
}

TEST_F(PaletteTest, AWorldNoEntryHasKeepsThePreviousWorld)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT}), World("Tembril", IslandNames::Tembril, {KID})});
    CharacterDatabase& store = *palette->Database();
    store.SetWorld("Tembril");
    EXPECT_EQ(store.currentIndex, 1);
    // An unknown name leaves the index at 1, so the tab still shows Tembril's kid instead of
    // falling back to the first world.
    store.SetWorld("Nowhere");
    EXPECT_EQ(store.currentIndex, 1);
    EXPECT_EQ(store.GetTab()->characters, (std::vector<std::string>{KID}));
    store.SetWorld("Gorvan");
    EXPECT_EQ(store.currentIndex, 0);
}

TEST_F(PaletteTest, TheCacheGivesTheLiveCharacterAndRebuildsAGoneOneWithItsSavedState)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    CharacterDatabase& store = *palette->Database();
    auto* first = store.GetCharacterByGuid<CharacterBehaviour>(ADULT);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->object()->activeSelf()) << "buffered: inactive";
    EXPECT_EQ(first->transform().parent(), nullptr);
    // The second request returns the same live object; no further copy is built while the first
    // one exists.
    EXPECT_EQ(store.GetCharacterByGuid(ADULT), first);

    // The state must be in place before the next request, because the rebuilt character reads its
    // parts from here.
    store.characterStatesData.Set(ADULT, JsonNode::Parse(R"({"parts": {"R_Hand": {"child": "room-ball"}}})").node);
    // Destroyed directly in the world, without telling the store. The cache has to notice by
    // itself that its entry is gone and build a new character.
    world.DestroyImmediate(first->object());
    auto* second = store.GetCharacterByGuid<CharacterBehaviour>(ADULT);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->partsData.ToString(), R"({"R_Hand":{"child":"room-ball"}})");

    engine::LogCapture log;
    EXPECT_EQ(store.GetCharacterByGuid("characters-nobody"), nullptr);
    EXPECT_TRUE(log.HasLine("characters-nobody Not found"));
    // The guid is known and its character is alive, but the type asked for does not fit, so the
    // result is null and not a wrongly cast pointer.
    EXPECT_EQ(store.GetCharacterByGuid<BabyCharacterBehaviour>(ADULT), nullptr) << "not of the kind asked for";
}

TEST_F(PaletteTest, ResettingACustomCharacterLeavesTheSlotWithAnUndressedFileOfItsName)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    CharacterDatabase& store = *palette->Database();
    engine::SceneObject* shelf = world.CreateObject("Shelf");
    CharacterBehaviour* slot = store.GetEmptyCustomCharacter(SLOT_0, &shelf->transform());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->CustomizedGuid(), SLOT_0);
    ASSERT_TRUE(IsStored(SLOT_0));
    // The slot's file is replaced by a dressed one, so that the reset has something to undo.
    Store(SLOT_0, R"({"PrefabGuid": "characters-custom", "wearables": {"shirt": "a-shirt"}})");

    CharacterBehaviour* reset = slot;
    // The pointer is passed by reference and comes back aimed at the new character. The old
    // address stays in slot for the comparison. The call is given a position and a scale but no
    // parent, so the shelf must be taken over from the character being replaced.
    store.ResetCustomCharacter(reset, {3, 1, 0}, {0.5f, 0.5f, 0.5f});
    ASSERT_NE(reset, nullptr);
    EXPECT_NE(reset, slot);
    EXPECT_EQ(reset->transform().parent(), &shelf->transform());
    EXPECT_EQ(reset->transform().localPosition(), (Vector3{3, 1, 0}));
    EXPECT_EQ(reset->transform().localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(reset->CustomizedGuid(), SLOT_0);
    JsonNode file = JsonNode::Parse(Stored(SLOT_0)).node;
    EXPECT_EQ(file["PrefabGuid"].AsString(), "characters-custom");
    EXPECT_EQ(file["wearables"].ToString(), "{}") << Stored(SLOT_0);
    EXPECT_EQ(store.GetCharacterByGuid(SLOT_0), reset);
    // The slot was listed from the start; the reset must not add it a second time.
    EXPECT_EQ(std::count(store.allCustomCharacters.begin(), store.allCustomCharacters.end(), SLOT_0), 1);
}

// Saved before its customisable, a newly customised character was recorded under its template guid:
// the next start rebuilt the template in its place and its own file was orphaned.
TEST_F(PaletteTest, SavingACustomCharacterRecordsItUnderTheGuidItsSaveGaveIt)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    CharacterDatabase& store = *palette->Database();
    auto* adult = store.GetCharacterByGuid<CharacterBehaviour>(ADULT);
    ASSERT_NE(adult, nullptr);
    ASSERT_TRUE(adult->CustomizedGuid().empty());
    // The adult has no customised guid until this call. Saving gives it one, and the state has to
    // be filed under that new guid.
    store.SaveCustomCharacter(adult);
    const std::string guid = adult->CustomizedGuid();
    ASSERT_TRUE(IsCustomisedGuid(guid)) << guid;
    EXPECT_TRUE(store.characterStatesData.HasKey(guid));
    EXPECT_FALSE(store.characterStatesData.HasKey(ADULT));
    EXPECT_TRUE(IsStored(guid));
    // A new customised guid is appended behind those already listed.
    EXPECT_EQ(store.allCustomCharacters.back(), guid);
}

// Accepted is a known class folder followed by a lower-case uuid with its hyphens, or one of the
// slots 0 to 4. SLOT_5 is one too many, HeadWear is not among the folders, and a path leading out
// of the folder is refused.
TEST_F(PaletteTest, OnlySlotsAndClassFoldersWithALowerCaseUuidAreCustomisedGuids)
{
    struct Case {
        const char* guid;
        bool accepted;
    } cases[] = {
        {"CharacterBehaviour/SLOT_0", true},
        {"CharacterBehaviour/SLOT_4", true},
        {"CharacterBehaviour/SLOT_5", false},
        {"CharacterBehaviour/3f2b8c1e-9a4d-4e7f-8b1a-0c5d6e7f8a9b", true},
        {"BodyWear/3f2b8c1e-9a4d-4e7f-8b1a-0c5d6e7f8a9b", true},
        {"BodyWear/3F2B8C1E-9A4D-4E7F-8B1A-0C5D6E7F8A9B", false},
        {"CharacterBehaviour/3f2b8c1e9a4d4e7f8b1a0c5d6e7f8a9b", false},
        {"CharacterBehaviour/../../Room", false},
        {"HeadWear/3f2b8c1e-9a4d-4e7f-8b1a-0c5d6e7f8a9b", false},
        {"Room.json", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid);
        EXPECT_EQ(IsCustomisedGuid(c.guid), c.accepted);
    }
}

// The palette files name the files the store writes and deletes.
TEST_F(PaletteTest, GuidsOfThePaletteFilesThatNameNoPaletteObjectAreDroppedWithALine)
{
    // "../Room" and SLOT_9 are dropped here and "Room.json" from the tabs below, which makes the
    // three lines counted.
    Store("CharacterPalette.json", R"({"characters-adult": {}, "../Room": {}, "CharacterBehaviour/SLOT_9": {},
                                       "CharacterBehaviour/SLOT_1": {"parts": {}}})");
    Store("SystemTabs.json", R"({"Room": {"characters": {"Room.json": {}, "characters-kid": {"pos": [0, 0, 0]}}}})");
    // The capture has to exist before the palette is made, because the lines are written while it
    // loads.
    engine::LogCapture log;
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    EXPECT_EQ(palette->Database()->characterStatesData.Keys(),
              (std::vector<std::string>{ADULT, "CharacterBehaviour/SLOT_1"}));
    // The kid stays although the only world lists just the adult: a guid need not be in a world to
    // be kept.
    EXPECT_EQ(ISystemTab::GetSystemTab("Room")->characters.Keys(), (std::vector<std::string>{KID}));
    EXPECT_EQ(log.Count("is no palette guid"), 3);
    // Nothing the tables lack reaches the customised-asset store unless it is a customised guid.
    Store("Room", R"({"PrefabGuid": "characters-adult"})");
    // The file named "Room" is well formed and names a real template, yet its name is no
    // customised guid, so it is never turned into a character.
    EXPECT_EQ(palette->Database()->GetCharacterByGuid("Room"), nullptr);
}

TEST_F(PaletteTest, APaletteFileThatIsEmptyOrNoObjectIsLoggedAndReadAsEmpty)
{
    // An empty text, an array, an object that breaks off and a bare string. The array and the
    // string are valid JSON and are still refused, because an object is needed.
    for (const char* text : {"", "[1, 2]", "{\"characters-adult\": ", "\"text\""}) {
        SCOPED_TRACE(text);
        Store("CharacterPalette.json", text);
        Store("SystemTabs.json", text);
        // The scene tabs are shared by the whole program and not held by the store, so they are
        // emptied before each round.
        ISystemTab::Clear();
        engine::LogCapture log;
        CharacterDatabase store(nullptr);
        engine::RoutineHandle h = loaderObject->GetComponent<AssetLoader>()->StartCoroutine(store.Load({}));
        // At most five steps: a load that never ends fails the check below instead of hanging the
        // test.
        for (int i = 0; i < 5 && world.IsRoutineRunning(h); ++i)
            world.Step();
        EXPECT_FALSE(world.IsRoutineRunning(h));
        EXPECT_EQ(store.characterStatesData.ToString(), "{}");
        EXPECT_EQ(ISystemTab::ToFileJSON().ToString(), "{}");
        EXPECT_EQ(log.Count("CharacterPalette.json"), 1);
        EXPECT_EQ(log.Count("SystemTabs.json"), 1);
        // The custom slots are there even when the files gave nothing.
        EXPECT_EQ(store.allCustomCharacters, CustomSlotIds());
    }
}

TEST_F(PaletteTest, AStoreThatCannotReadItsFileStillEndsItsLoad)
{
    // A folder under the file's name makes the path exist but impossible to read as a file, which
    // is a different failure from a missing or damaged one.
    std::filesystem::create_directories(folder / "data/Storage/CharacterPalette.json");
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})}, false);
    Ready();
    EXPECT_TRUE(palette->IsInitialized());
    // The tab is filled from the worlds, so it is complete even though the file of states could
    // not be read.
    EXPECT_EQ(palette->Database()->GetTab()->characters, (std::vector<std::string>{ADULT}));
}
