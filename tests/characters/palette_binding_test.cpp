// The palette bound to each scene: what it places and shows, how it lets go when the scene goes
// (every step, whatever one of them throws), and the scenes it stays out of.
#include "palette_support.h"

using engine::JsonNode;
using engine::Vector2;
using engine::Vector3;
using palettetest::ADULT;
using palettetest::KID;
using palettetest::NAKED;
using palettetest::PaletteTest;
using palettetest::World;

namespace {

// A palette object whose unload or placement breaks, as one read from a damaged file may.
class Brittle : public PaletteObject {
public:
    // Both switches start off, so a Brittle behaves as a plain PaletteObject until a test turns
    // one on.
    bool throwOnUnload = false;
    bool throwOnPlace = false;
    void UnloadObject() override
    {
        // Throws before the base class has done any of its unloading, so the object is left
        // exactly as it was.
        if (throwOnUnload)
            throw std::runtime_error("the brittle one broke");
        PaletteObject::UnloadObject();
    }
    void PlaceInsideScene(JsonNode node) override
    {
        // Likewise before the base call: an object that fails here has not been placed at all.
        if (throwOnPlace)
            throw std::runtime_error("the brittle one cannot stand");
        PaletteObject::PlaceInsideScene(node);
    }
};

class PaletteBindingTest : public PaletteTest {
protected:
    // The fixture is constructed before its SetUp runs, so the type is known by name before any
    // world is filled.
    PaletteBindingTest() { engine::ComponentRegistry::Register<Brittle>("Brittle"); }

    // Puts an object straight into the database's cache, so a lookup by this guid finds it
    // although no bundle has such an asset. Call it after MakePalette, which provides the
    // database.
    Brittle* CachedBrittle(const std::string& guid)
    {
        engine::SceneObject* o = world.CreateObject("Brittle");
        o->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
        auto* b = o->AddComponent<Brittle>();
        b->SetGUID(guid);
        // Kept inactive like a character that waits in the cache; a test that wants it in the
        // scene parents and activates it itself.
        o->SetActive(false);
        palette->Database()->PutCharacterInCache(guid, b);
        return b;
    }
    GameSystemHandler& Handler() const { return host->gameplay; }
    // Lists the scene's palette objects in their stored order. A reference whose object has been
    // destroyed shows as "<gone>", so a comparison fails readably instead of following a dead
    // reference.
    std::vector<std::string> SceneGuids() const
    {
        std::vector<std::string> out;
        for (auto& o : host->gameplay.paletteObjects)
            out.push_back(o ? dynamic_cast<PaletteObject*>(o.Get())->PreferredGuid() : "<gone>");
        return out;
    }
};

} // namespace

TEST_F(PaletteBindingTest, APlaySceneGetsItsRecordedCharactersAndTheWorldsAdultsInTheStrip)
{
    Store("SystemTabs.json", R"({"Room": {"characters": {"characters-adult": {"pos": [2, -4, 0]}}}})");
    // Gorvan comes second, so the index of 1 expected below shows that the world was found by name
    // and not left at the first.
    MakePalette({World("Tembril", IslandNames::Tembril, {KID}), World("Gorvan", IslandNames::Gorvan, {ADULT, NAKED})});
    Enter("Room", "Gorvan");

    EXPECT_TRUE(palette->object()->activeSelf());
    // Hung under the camera, so it moves with the view.
    EXPECT_EQ(palette->transform().parent(), &host->Camera()->transform());
    EXPECT_EQ(palette->GetISystem(), host);
    EXPECT_EQ(palette->CurrentGameSystem(), &Handler());
    EXPECT_EQ(Handler().Palette(), palette);
    // Asserted, because the next line takes the first element.
    ASSERT_EQ(SceneGuids(), (std::vector<std::string>{ADULT}));
    auto* adult = dynamic_cast<CharacterBehaviour*>(Handler().paletteObjects[0].Get());
    EXPECT_EQ(adult->transform().position(), (Vector3{2, -4, 0}));
    EXPECT_TRUE(adult->object()->activeInHierarchy());
    EXPECT_TRUE(host->IsRegistered(adult));
    EXPECT_EQ(palette->Database()->currentIndex, 1);
    // The tab goes on listing a character that stands in the scene; the strip is what leaves it
    // out.
    EXPECT_EQ(palette->CurrentTab()->characters, (std::vector<std::string>{ADULT, NAKED}));
    ASSERT_EQ(Strip().Batches().size(), 1u) << "the one in the scene is not in the strip";
    EXPECT_EQ(PageEntries(*Strip().Batches()[0]), (std::vector<std::string>{NAKED}));
    EXPECT_EQ(Strip().BatchIndex(), 0);
}

TEST_F(PaletteBindingTest, AnUnknownWorldKeepsThePreviousOneAndStillShowsTheAdults)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT}, {KID}), World("Tembril", IslandNames::Tembril, {NAKED})});
    // World and type are both set away from their first values, so the test can tell them apart:
    // the world stays at index 1, while the type goes back to ADULT.
    palette->Database()->SetWorld("Tembril");
    palette->Database()->currentType = CharacterType::KID;
    Enter("Room", "Atlantis");
    EXPECT_EQ(palette->Database()->currentIndex, 1);
    EXPECT_EQ(palette->Database()->currentType, CharacterType::ADULT);
    EXPECT_EQ(palette->CurrentTab()->characters, (std::vector<std::string>{NAKED}));
}

// The unload wrote the files before the characters had stored what they held and wore: leaving the
// game from the menu then lost that scene's looks and objects.
TEST_F(PaletteBindingTest, LeavingWritesTheStatesTheUnloadedCharactersStoredAndTheirPlaces)
{
    Store("SystemTabs.json", R"({"Room": {"characters": {"characters-adult": {"pos": [2, -4, 0]}}}})");
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT, NAKED})});
    Enter("Room");
    // Moved from x 2 to x 3, so the position in the file must come from the scene and cannot be
    // the one that was read.
    Handler().paletteObjects[0]->transform().SetPosition({3, -4, 0});
    // Opened so that leaving has something to close.
    palette->TogglePalette();
    Leave();

    JsonNode states = JsonNode::Parse(Stored("CharacterPalette.json")).node;
    EXPECT_EQ(states.Keys(), (std::vector<std::string>{NAKED, ADULT})) << "the strip's first, then the scene's";
    // The strip's character and the scene's one both have a state; this looks inside the one that
    // was placed.
    EXPECT_EQ(states[ADULT]["guid"].AsString(), ADULT);
    JsonNode tabs = JsonNode::Parse(Stored("SystemTabs.json")).node;
    // The place is written for the character in the scene alone. The one in the strip has no place
    // to keep.
    EXPECT_EQ(tabs["Room"]["characters"].Keys(), (std::vector<std::string>{ADULT}));
    EXPECT_EQ(tabs["Room"]["characters"][ADULT]["pos"].ToString(), "[3,-4,0]");
    EXPECT_FALSE(palette->IsShowing()) << "closed on the way out";
    // Back under the loader's object and inactive, so it outlives the scene and is ready for the
    // next.
    EXPECT_EQ(palette->transform().parent(), &loaderObject->transform());
    EXPECT_FALSE(palette->object()->activeSelf());
    EXPECT_EQ(palette->GetISystem(), nullptr);
    EXPECT_EQ(palette->CurrentGameSystem(), nullptr);
    EXPECT_TRUE(Strip().Batches().empty());
}

// One guard round the whole unload: a throw skipped the return to the loader, and the palette died
// with the scene.
TEST_F(PaletteBindingTest, AStepOfTheUnloadThatThrowsStillLetsThePaletteGoBackToTheLoader)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    Store("SystemTabs.json", "{}");
    Enter("Room");
    Brittle* brittle = CachedBrittle("test-brittle");
    brittle->throwOnUnload = true;
    brittle->transform().SetParent(&host->transform(), true);
    brittle->object()->SetActive(true);
    // Put at the front, so its throw comes before the adult's turn. Appended, it would leave
    // nothing after it to show that the unload goes on.
    Handler().paletteObjects.insert(Handler().paletteObjects.begin(), engine::Ref<IObject>(brittle));
    auto* adult = palette->Database()->GetCharacterByGuid(ADULT);
    ASSERT_NE(adult, nullptr);
    // The room has no record of characters here, so the test places the adult by hand.
    adult->transform().SetParent(&host->transform(), true);
    adult->object()->SetActive(true);
    Handler().paletteObjects.emplace_back(adult);

    engine::LogCapture log;
    Leave();
    EXPECT_TRUE(log.Contains("the brittle one broke"));
    // Checked first: a palette still under the scene's camera would have been destroyed along with
    // it.
    EXPECT_TRUE(palette->object()->isLive());
    EXPECT_EQ(palette->transform().parent(), &loaderObject->transform());
    EXPECT_FALSE(palette->object()->activeSelf());
    EXPECT_EQ(palette->GetISystem(), nullptr);
    EXPECT_TRUE(JsonNode::Parse(Stored("CharacterPalette.json")).node.HasKey(ADULT)) << "the one after it was unloaded";
}

// A character whose placement threw left the scene loader waiting on the palette for ever.
TEST_F(PaletteBindingTest, ACharacterThatCannotBePlacedIsSkippedAndTheRestOfTheSceneBinds)
{
    // The brittle one is recorded first, so its failure comes before the adult is placed.
    Store("SystemTabs.json", R"({"Room": {"characters": {"test-brittle": {}, "characters-adult": {"pos": [2, -4, 0]}}}})");
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT, NAKED})});
    CachedBrittle("test-brittle")->throwOnPlace = true;
    engine::LogCapture log;
    // Done step by step and not through Enter, so the test holds the handle of the coroutine and
    // can ask whether it finished.
    BuildHost();
    Attach();
    JsonNode config = JsonNode::Parse(R"({"sceneId": "Room", "playMode": true, "worldName": "Gorvan"})").node;
    Load(config);
    loader->sceneDelegate.SetInteractiveSystem(host);
    engine::RoutineHandle bound = loader->StartCoroutine(palette->OnSceneLoaded(&loader->sceneDelegate, config));
    Steps(3);
    // The scene loader waits for this coroutine, so it has to end even when a character could not
    // be placed.
    EXPECT_FALSE(world.IsRoutineRunning(bound));
    EXPECT_TRUE(log.Contains("placing test-brittle failed"));
    // The failed one is not in the scene's list, and its failure did not stop the next.
    EXPECT_EQ(SceneGuids(), (std::vector<std::string>{ADULT}));
    EXPECT_TRUE(ISystemTab::GetSystemTab("Room")->characters.HasKey("test-brittle")) << "kept for a later start";
}

TEST_F(PaletteBindingTest, TheFirstSceneWaitsFrameByFrameUntilTheStoreHasLoaded)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    palette->IsLoading = true; // as while the store's files are still being read
    BuildHost();
    Attach();
    JsonNode config = JsonNode::Parse(R"({"sceneId": "Room", "playMode": true})").node;
    Load(config);
    loader->sceneDelegate.SetInteractiveSystem(host);
    engine::RoutineHandle bound = loader->StartCoroutine(palette->OnSceneLoaded(&loader->sceneDelegate, config));
    // Several frames with the flag still set: the coroutine must keep waiting, neither giving up
    // nor binding early.
    Steps(5);
    EXPECT_TRUE(world.IsRoutineRunning(bound));
    EXPECT_FALSE(palette->object()->activeSelf());
    // Clearing the flag is the single change; the coroutine has to notice it by itself within the
    // next two frames.
    palette->IsLoading = false;
    Steps(2);
    EXPECT_FALSE(world.IsRoutineRunning(bound));
    EXPECT_TRUE(palette->object()->activeSelf());
    EXPECT_EQ(palette->CurrentGameSystem(), &Handler());
}

TEST_F(PaletteBindingTest, CreateModeAndMenuScenesLeaveThePaletteIdleAndTheirUnloadWritesTheFilesUnchanged)
{
    // Written without spaces, because the test compares the file's exact text at the end.
    Store("SystemTabs.json", R"({"Room":{"characters":{"characters-adult":{"pos":[2,-4,0]}}}})");
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});

    // A menu: no host at all.
    loader->sceneDelegate.SetInteractiveSystem(nullptr);
    engine::RoutineHandle menu = loader->StartCoroutine(palette->OnSceneLoaded(&loader->sceneDelegate, JsonNode::Object()));
    Steps(2);
    EXPECT_FALSE(world.IsRoutineRunning(menu));
    EXPECT_FALSE(palette->object()->activeSelf());
    // An unload with no scene bound still has to work, since nothing was attached to undo.
    palette->OnSceneUnload();

    // Create mode: a host, but not its play-mode handler.
    BuildHost();
    Attach();
    // The config has createMode and no playMode, which is what keeps the palette out although
    // there is a host.
    JsonNode config = JsonNode::Parse(R"({"sceneId": "Room", "createMode": true})").node;
    Load(config);
    loader->sceneDelegate.SetInteractiveSystem(host);
    loader->StartCoroutine(palette->OnSceneLoaded(&loader->sceneDelegate, config));
    Steps(3);
    EXPECT_FALSE(palette->object()->activeSelf());
    EXPECT_EQ(palette->transform().parent(), &loaderObject->transform());
    // The recorded adult is not placed either, though the scene id matches its record.
    EXPECT_TRUE(Handler().paletteObjects.empty());
    EXPECT_EQ(palette->CurrentGameSystem(), nullptr);
    host->OnSceneUnload();
    palette->OnSceneUnload();
    EXPECT_EQ(Stored("SystemTabs.json"), R"({"Room":{"characters":{"characters-adult":{"pos":[2,-4,0]}}}})");
    // This file did not exist before. With no character loaded the unload writes an empty object.
    EXPECT_EQ(Stored("CharacterPalette.json"), "{}");
}

TEST_F(PaletteBindingTest, OnlyAnOpenPaletteTakesACharacterBackAndNeverAPet)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT, NAKED})});
    Enter("Room");
    auto* kid = palette->Database()->GetCharacterByGuid<CharacterBehaviour>(KID);
    ASSERT_NE(kid, nullptr);
    // Placed by hand: the kid is not among this world's characters, so nothing else would bring it
    // into the scene.
    kid->transform().SetParent(&host->transform(), true);
    kid->object()->SetActive(true);
    Handler().paletteObjects.emplace_back(kid);
    // A PaletteObject that is no character, which is what the palette has to refuse.
    Brittle* pet = CachedBrittle("test-pet");

    // Even a character is refused while the palette is closed, so dropping one there does not take
    // it out of the scene.
    EXPECT_FALSE(palette->OnHandleInteractee(kid)) << "closed";
    palette->TogglePalette();
    EXPECT_FALSE(palette->OnHandleInteractee(pet));
    EXPECT_FALSE(palette->OnHandleInteractee(nullptr));
    // The refusals above must not have changed the scene's list.
    EXPECT_EQ(SceneGuids(), (std::vector<std::string>{KID}));
    EXPECT_TRUE(palette->OnHandleInteractee(kid));
    EXPECT_TRUE(SceneGuids().empty());
    // Taken back, the kid goes to the end of the open tab, even though the tab shows adults.
    EXPECT_EQ(palette->CurrentTab()->characters, (std::vector<std::string>{ADULT, NAKED, KID}));
}

TEST_F(PaletteBindingTest, OpeningEasesThePaletteUpAndTheCameraWithIt)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    // Set before the scene is entered, so the palette starts from the hidden position. It travels
    // 8 units up and the camera 2 down.
    palette->paletteHidePosition = -12;
    palette->paletteShowPosition = -4;
    palette->cameraHidePosition = 0;
    palette->cameraShowPosition = -2;
    Enter("Room");
    EXPECT_NEAR(palette->transform().localPosition().y, -12, 1e-3f);
    palette->TogglePalette();
    // The button's two pictures swap at once, before a frame has run; the movement follows over
    // the next frames.
    EXPECT_TRUE(palette->toggleButton->transform().Find("on")->object()->activeSelf());
    EXPECT_FALSE(palette->toggleButton->transform().Find("off")->object()->activeSelf());
    world.Step(); // 0.05 s: visibility 0.4 of the way
    EXPECT_NEAR(palette->PaletteVisibility(), 0.4f, 1e-4f);
    // One visibility value drives both: at 0.4 the palette is at -12 + 8 * 0.4 = -8.8 and the
    // camera offset is -0.8.
    EXPECT_NEAR(palette->transform().localPosition().y, -12 + 8 * 0.4f, 1e-3f);
    EXPECT_NEAR(palette->CamOffsetY(), -2 * 0.4f, 1e-4f);
    // Long enough for both to arrive and stay: they must end at the shown positions without going
    // past them.
    Steps(60);
    EXPECT_NEAR(palette->transform().localPosition().y, -4, 1e-3f);
    EXPECT_NEAR(palette->CamOffsetY(), -2, 1e-3f);
}

TEST_F(PaletteBindingTest, TheCharacterButtonKeepsTheTypeWhileFavouritesAreOn)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT}, {KID})});
    Enter("Room");
    // Switched on directly and not through ToggleFavourites, so the tab still shows the world's
    // adults when the character button is pressed.
    palette->favouritesEnabled->SetActive(true);
    palette->ToggleCharacters();
    EXPECT_EQ(palette->Database()->currentType, CharacterType::ADULT);
    EXPECT_EQ(palette->CurrentTab()->characters, (std::vector<std::string>{ADULT}));
    palette->favouritesEnabled->SetActive(false);
    // With favourites off the same button moves from adults to kids, and the tab follows.
    palette->ToggleCharacters();
    EXPECT_EQ(palette->Database()->currentType, CharacterType::KID);
    EXPECT_EQ(palette->CurrentTab()->characters, (std::vector<std::string>{KID}));
    // Favourites show the slots for custom characters in place of the world's own list.
    palette->ToggleFavourites();
    EXPECT_EQ(palette->CurrentTab()->characters, CustomSlotIds());
    EXPECT_FALSE(palette->IsCharacterCreatorMode()) << "no creator host in a play scene";
}

TEST_F(PaletteBindingTest, AResetDropsTheStoreAndWritesNothing)
{
    Store("SystemTabs.json", R"({"Room":{"characters":{"characters-adult":{}}}})");
    Store("CharacterPalette.json", R"({"characters-adult":{"parts":{}}})");
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    // Erased before the reset, so a file that is there afterwards can only have been written by
    // the reset.
    StorageManager::EraseEverything();
    palette->ResetToDefaults();
    EXPECT_FALSE(IsStored("SystemTabs.json"));
    // The states and the tabs held in memory are emptied too; otherwise the next save would bring
    // the old ones back.
    EXPECT_EQ(palette->Database()->characterStatesData.ToString(), "{}");
    EXPECT_EQ(ISystemTab::ToFileJSON().ToString(), "{}");
    // The world's own list comes from the palette's setup and not from the store, so it survives
    // the reset.
    EXPECT_EQ(palette->Database()->GetTab()->characters, (std::vector<std::string>{ADULT}));
    // The room had a recorded adult before the reset. Entering it now places nobody, so the old
    // record is really gone.
    Enter("Room");
    EXPECT_TRUE(Handler().paletteObjects.empty());
}
