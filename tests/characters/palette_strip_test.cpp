// The paged strip: pages cut by the camera's width, one loaded at a time, pulled from, scrolled,
// swiped, dropped on and tapped; the placeholders and the creator slots that were never saved.
#include "palette_support.h"

#include "characters/palette/creator_host_link.h"
#include "core/framework/sound_manager.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/io_scrolling_object.h"
#include "engine/core/time.h"

using engine::JsonNode;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using palettetest::ADULT;
using palettetest::BABY;
using palettetest::KID;
using palettetest::NAKED;
using palettetest::PaletteTest;
using palettetest::SLOT_0;
using palettetest::World;

namespace {

// Ids that resolve to no character, so a page made from them shows placeholders such as "~guid-10"
// and paging can be checked without real characters. Guids(3) gives guid-0, guid-1 and guid-2.
std::vector<std::string> Guids(int n, int from = 0)
{
    std::vector<std::string> out;
    for (int i = from; i < from + n; ++i)
        out.push_back("guid-" + std::to_string(i));
    return out;
}

// Page size follows from the camera's width, so a test that depends on it either sets the screen
// first or asserts BatchSize before it counts pages.
class PaletteStripTest : public PaletteTest {
protected:
    // The strip shown, with `tab` as its tab and its first page loaded.
    void Show(std::vector<std::string> tab)
    {
        auto t = std::make_shared<PaletteTab>();
        t->AddAll(tab);
        palette->SetCurrentTab(t);
        // TogglePalette flips the state. A second Show in the same test must skip it, or it would
        // hide the strip it is about to refill.
        if (!palette->IsShowing())
            palette->TogglePalette();
        // Characters arrive one a frame, so twelve frames cover the longest page used here, which
        // has eight entries.
        Steps(12);
    }
    // Stands a palette object in the scene as the handler keeps it.
    PaletteObject* InScene(const std::string& guid)
    {
        engine::SceneObject* o = Child(host->object(), guid, {0, -4, 0});
        o->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
        auto* p = o->AddComponent<PaletteObject>();
        p->SetGUID(guid);
        // Pages leave out whatever is listed here, so tests call InScene before Show cuts the tab
        // into pages.
        host->gameplay.paletteObjects.emplace_back(p);
        return p;
    }
    // The middle of the collider's box in world space, which is where a press has to land to hit
    // the object.
    static Vector2 CentreOf(PaletteObject* o)
    {
        engine::Bounds b = o->MainCollider()->bounds();
        return {b.center.x, b.center.y};
    }
    int LivePages() const
    {
        // Counts pages, not characters: the first real entry settles a page and the break moves on
        // to the next. A page with one character and four placeholders counts as one, a page of
        // placeholders as none, and empty references are passed over.
        int n = 0;
        for (auto& page : Strip().Batches())
            for (auto& o : page->paletteObjects)
                if (o && !dynamic_cast<PalettePlaceHolder*>(o.Get())) {
                    ++n;
                    break;
                }
        return n;
    }
};

} // namespace

TEST_F(PaletteStripTest, ACameraWidthOf17Point8AndAGapOf2GivePagesOf8OpeningOnTheLastOfTwo)
{
    // 1780 by 1000 is an aspect of 1.78, which gives 17.8 units across when the view is 10 units
    // high. It has to be set before Enter builds the host and the camera is measured.
    engine::Screen::SetSize(1780, 1000);
    MakePalette({World("Gorvan", IslandNames::Gorvan, {})});
    Enter("Room");
    ASSERT_NEAR(host->cameraSize.x, 17.8f, 1e-4f);
    // 17.8 / 2 = 8.9, and the part of a slot left over is dropped, so eight fit and not nine.
    EXPECT_EQ(Strip().BatchSize, 8);
    // With 3 and 7 out in the scene, ten of the twelve ids are left: 0, 1, 2, 4, 5, 6, 8 and 9
    // fill page 0, and 10 and 11 make up page 1.
    InScene("guid-3");
    InScene("guid-7");
    Show(Guids(12));
    ASSERT_EQ(Strip().Batches().size(), 2u);
    EXPECT_EQ(Strip().Batches()[0]->paletteObjects.size(), 8u);
    EXPECT_EQ(PageEntries(*Strip().Batches()[1]), (std::vector<std::string>{"~guid-10", "~guid-11"}));
    EXPECT_EQ(Strip().BatchIndex(), 1);
    EXPECT_NEAR(Strip().LeftLimit(), -17.8f, 1e-4f);
    Steps(40);
    // Page 1 stands half a camera width (17.8 / 2 = 8.9) to the right of the strip's origin, so
    // the strip itself has to come to rest at -8.9 to bring that page to the middle.
    EXPECT_NEAR(Strip().Batches()[1]->transform().localPosition().x, 8.9f, 1e-4f);
    EXPECT_NEAR(Strip().transform().localPosition().x, -8.9f, 1e-3f) << "the shown page centred";
}

TEST_F(PaletteStripTest, ATabWhoseCharactersAllStandInTheSceneMakesNoPageAndRefusesDropsAndSwipes)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {})});
    Enter("Room");
    auto* a = InScene("guid-0");
    InScene("guid-1");
    Show(Guids(2));
    EXPECT_TRUE(Strip().Batches().empty());
    // -1 stands for "no page"; code that indexes Batches() with it must check first.
    EXPECT_EQ(Strip().BatchIndex(), -1);
    EXPECT_FALSE(Strip().OnCharacterDropped(a));
    EXPECT_EQ(host->gameplay.paletteObjects.size(), 2u) << "refused before anything moved";
    palette->OnPointerDown({0, 0}, 1);
    // Nine units is well over the five a swipe needs, so it is the lack of a page that stops the
    // turn and not the distance.
    palette->OnPointerUp({-9, 0}, 1);
    EXPECT_EQ(Strip().NextBatchIndex(), -1) << "a swipe with no page is ignored";
}

TEST_F(PaletteStripTest, APressedCharacterScrollsTheStripUntilTheFingerRisesHalfAUnit)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT, NAKED})});
    Enter("Room");
    Show({ADULT, NAKED});
    Batch* page = Strip().LoadedBatch();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(PageEntries(*page), (std::vector<std::string>{ADULT, NAKED}));
    PaletteObject* adult = page->paletteObjects[0].Get();
    const Vector2 at = CentreOf(adult);
    ASSERT_EQ(Strip().GetDragCharacter(at), adult);

    EXPECT_EQ(palette->OnPointerDown(at, 1), palette);
    EXPECT_EQ(palette->OnPointerDown(at, 2), nullptr) << "one finger at a time";
    // A rise of 0.4 is under the half unit that pulls a character out, so the three units sideways
    // scroll the strip and the page keeps both entries.
    EXPECT_EQ(palette->OnPointerDrag(at + Vector2{3, 0.4f}, 1), palette);
    EXPECT_EQ(PageEntries(*page), (std::vector<std::string>{ADULT, NAKED}));
    // No frame has run since the press, so the strip has not moved yet. The drag only sets a
    // target three units from where it stands.
    EXPECT_NEAR(Strip().TargetPosition(), Strip().transform().localPosition().x + 3, 1e-3f) << "scrolled";
    EXPECT_EQ(palette->OnPointerDrag(at + Vector2{3, -2}, 1), palette) << "down never pulls";

    // The rise is measured from the press point and exactly 0.5 is enough. Returning the character
    // instead of the palette hands the finger over, which is why the palette's own OnPointerUp
    // gives null below.
    EXPECT_EQ(palette->OnPointerDrag(at + Vector2{3, 0.5f}, 1), adult);
    EXPECT_EQ(PageEntries(*page), (std::vector<std::string>{NAKED}));
    // Strip entries are kept at half scale, so a pulled character has to be put back to full size
    // for the scene.
    EXPECT_EQ(adult->transform().localScale(), (Vector3{1, 1, 1}));
    EXPECT_FALSE(adult->inPalette);
    EXPECT_EQ(host->gameplay.paletteObjects.size(), 1u);
    // The guid moves from the shown tab to the room's system tab, so the character is not listed
    // in both at once.
    EXPECT_EQ(palette->CurrentTab()->characters, (std::vector<std::string>{NAKED}));
    EXPECT_EQ(ISystemTab::GetSystemTab("Room")->characters.Keys(), (std::vector<std::string>{ADULT}));
    EXPECT_EQ(palette->OnPointerUp(at, 1), nullptr) << "the finger is the character's now";
}

TEST_F(PaletteStripTest, ASwipeOfMoreThanFiveUnitsTurnsThePageAndTheLastPageStays)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {})});
    Enter("Room");
    // Eleven ids at five a page make pages of 5, 5 and 1, and the strip opens on the middle one.
    ASSERT_EQ(Strip().BatchSize, 5);
    Show(Guids(11));
    ASSERT_EQ(Strip().Batches().size(), 3u);
    ASSERT_EQ(Strip().BatchIndex(), 1);
    // The moves build on each other, starting from page 1. -5 is not more than five, so it stays;
    // -5.01 turns to 2; -6 finds no page after 2; 5.01 goes back to 1; 4.99 is too short; 7
    // reaches 0, and another 7 stays there. Reordering the cases changes the pages expected.
    struct Case {
        float move;
        int page;
    } cases[] = {{-5, 1}, {-5.01f, 2}, {-6, 2}, {5.01f, 1}, {4.99f, 1}, {7, 0}, {7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        palette->OnPointerDown({0, -3}, 1);
        palette->OnPointerUp({c.move, -3}, 1);
        // A few frames let BatchIndex catch up with NextBatchIndex; both are compared so that a
        // turn asked for but never carried out would show.
        Steps(3);
        EXPECT_EQ(Strip().NextBatchIndex(), c.page);
        EXPECT_EQ(Strip().BatchIndex(), c.page);
        Steps(40);
        // The strip moves the opposite way to the page's own offset, so the two cancel out when
        // the page is centred.
        EXPECT_NEAR(Strip().transform().localPosition().x, -Strip().Batches()[c.page]->transform().localPosition().x, 0.01f);
    }
    // The cases end on page 0, where there is nothing further left to scroll to.
    EXPECT_TRUE(Strip().leftScroll->activeSelf() == false && Strip().rightScroll->activeSelf());
}

// New tabs and swipes let a stale page routine run on: it indexed the new page list and a second
// page loaded beside the first.
TEST_F(PaletteStripTest, ANewTabOrASwipeStopsThePageBeingLoadedSoOnlyOnePageIsEverLive)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {})});
    Enter("Room");
    ASSERT_EQ(Strip().BatchSize, 5);
    // Two tabs in one frame: the first one's routine must not load a page of the second.
    auto first = std::make_shared<PaletteTab>();
    // Seven characters at five a page make two pages, opening on page 1. The tab that follows has
    // page 0 alone, so a routine still running for this one would index past the end of the new
    // list.
    first->AddAll({ADULT, NAKED, KID, BABY, "characters-a", "characters-b", "characters-c"});
    palette->SetCurrentTab(first);
    Show({KID});
    ASSERT_EQ(Strip().Batches().size(), 1u);
    EXPECT_EQ(PageEntries(*Strip().Batches()[0]), (std::vector<std::string>{KID}));
    // Counting under the whole palette also catches a character that was loaded but never reached
    // a page, which PageEntries would miss.
    EXPECT_EQ(palette->transform().GetComponentsInChildren<CharacterBehaviour>().size(), 1u);

    // Two pages of real characters; two swipes before the first one's page is loaded.
    Show({ADULT, "characters-a", "characters-b", "characters-c", "characters-d", NAKED, KID, BABY});
    ASSERT_EQ(Strip().Batches().size(), 2u);
    ASSERT_EQ(Strip().BatchIndex(), 1);
    palette->OnPointerDown({0, -3}, 1);
    palette->OnPointerUp({6, -3}, 1); // back to page 0
    world.Step();
    world.Step(); // page 0 is loading, one character a frame
    palette->OnPointerDown({0, -3}, 1);
    palette->OnPointerUp({-6, -3}, 1); // and on to page 1 again before it is done
    Steps(12);
    EXPECT_EQ(Strip().BatchIndex(), 1);
    EXPECT_EQ(LivePages(), 1);
    // Page 0 had begun to load, so its first entry being a placeholder again shows that the
    // interrupted page was undone and not just abandoned.
    EXPECT_EQ(PageEntries(*Strip().Batches()[0])[0], "~" + ADULT);
    EXPECT_EQ(PageEntries(*Strip().Batches()[1]), (std::vector<std::string>{NAKED, KID, BABY}));
    EXPECT_EQ(palette->transform().GetComponentsInChildren<CharacterBehaviour>().size(), 3u);
}

TEST_F(PaletteStripTest, ACharacterDroppedOnTheStripJoinsTheLoadedPageWhereItWasReleased)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {})});
    Enter("Room");
    Show({ADULT, NAKED});
    Batch* page = Strip().LoadedBatch();
    ASSERT_NE(page, nullptr);
    auto* kid = palette->Database()->GetCharacterByGuid<CharacterBehaviour>(KID);
    auto* baby = palette->Database()->GetCharacterByGuid<CharacterBehaviour>(BABY);
    for (PaletteObject* o : {static_cast<PaletteObject*>(kid), static_cast<PaletteObject*>(baby)}) {
        // Keeps the world position while leaving the palette, so both characters stand in the
        // scene as pulled ones do before they are dropped back.
        o->transform().SetParent(&host->transform(), true);
        o->object()->SetActive(true);
        host->gameplay.paletteObjects.emplace_back(o);
    }
    // Read before the first drop, since a page that takes in a character may lay its entries out
    // again.
    const Vector3 left = page->paletteObjects[0]->transform().position();
    const Vector3 right = page->paletteObjects[1]->transform().position();
    // Halfway between the two entries, so the kid must land between them; the baby, five units
    // right of the last one, must go to the end.
    kid->transform().SetPosition({(left.x + right.x) / 2, left.y, left.z});
    EXPECT_TRUE(Strip().OnCharacterDropped(kid));
    baby->transform().SetPosition({right.x + 5, right.y, right.z});
    EXPECT_TRUE(Strip().OnCharacterDropped(baby));
    EXPECT_EQ(PageEntries(*page), (std::vector<std::string>{ADULT, KID, NAKED, BABY}));
    EXPECT_TRUE(host->gameplay.paletteObjects.empty());
    EXPECT_TRUE(kid->inPalette);
    EXPECT_EQ(kid->transform().localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
    // The page is ordered by where things were released, but the tab appends: KID follows NAKED
    // here although it stands before it on the page.
    EXPECT_EQ(palette->CurrentTab()->characters, (std::vector<std::string>{ADULT, NAKED, KID, BABY}));
    EXPECT_FALSE(Strip().OnCharacterDropped(nullptr));

    // Unloading keeps the order: each character gives way to a placeholder in its place.
    Ref<CharacterBehaviour> kidRef = kid;
    page->Unload(false);
    EXPECT_EQ(PageEntries(*page), (std::vector<std::string>{"~" + ADULT, "~" + KID, "~" + NAKED, "~" + BABY}));
    EXPECT_FALSE(page->IsLoaded);
    // Destruction takes effect with the frame, so the reference is checked only after a step.
    world.Step();
    EXPECT_FALSE(kidRef) << "destroyed, its state in the store";
    EXPECT_TRUE(palette->Database()->characterStatesData.HasKey(KID));
}

TEST_F(PaletteStripTest, ACreatorSlotNeverSavedGetsAnEmptyCharacterButOneWhoseFileIsThereIsNeverOverwritten)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {})});
    const std::string broken = "CharacterBehaviour/SLOT_1";
    const std::string text = R"({"PrefabGuid": "characters-from-a-bundle-that-failed", "wearables": {"shirt": "x"}})";
    // Gives the second slot a file whose PrefabGuid resolves to nothing. It must be on disk before
    // the strip asks for the slot, since an existing file is what tells it apart from a slot never
    // saved.
    Store(broken, text);
    Enter("Room");
    Show({SLOT_0, broken});
    Batch* page = Strip().LoadedBatch();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageEntries(*page), (std::vector<std::string>{SLOT_0, "~" + broken}));
    EXPECT_TRUE(IsStored(SLOT_0));
    EXPECT_EQ(JsonNode::Parse(Stored(SLOT_0)).node["PrefabGuid"].AsString(), "characters-custom");
    EXPECT_EQ(Stored(broken), text) << "the player's character is kept for a start where its bundle opens";
}

TEST_F(PaletteStripTest, ATapOnACharacterIsItsOwnAndATapOnEmptyStripGoesOnToTheScrollerWhichCloses)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {})});
    BuildHost();
    auto* scroller = Add<coretest::TestScroller>("Scroller", {0, 0, 100}, {40, 20});
    engine::FieldContext ctx;
    // Whatever id is asked for resolves to the scroller, so the reference read below needs no
    // scene file behind it. The host must exist by then, hence BuildHost here and Enter told not
    // to build another.
    ctx.resolveId = [scroller](int) -> engine::Object* { return scroller; };
    engine::ComponentRegistry::Of(*host)->FindField("scrollingListner")->read(*host, JsonNode::Object().Set("ref", 1), ctx);
    palette->paletteShowPosition = -3;
    Enter("Room", "Gorvan", false);
    Show({ADULT});
    Steps(40);
    PaletteObject* adult = Strip().LoadedBatch()->paletteObjects[0].Get();
    EXPECT_TRUE(palette->OnTap(CentreOf(adult), 1));
    // The page holds a single character, so three units to its side is bare strip. False lets the
    // tap go on to whatever lies behind.
    EXPECT_FALSE(palette->OnTap(CentreOf(adult) + Vector2{3, 0}, 1));

    // Through the dispatcher: the palette keeps the press, no character takes the tap, the scroller does.
    coretest::Journal().clear();
    const Vector2 empty = CentreOf(adult) + Vector2{3, 0};
    Down(1, empty);
    Up(1, empty);
    EXPECT_EQ(coretest::NotesOf("Scroller"), (std::vector<std::string>{"tap"}));
    EXPECT_FALSE(palette->IsShowing());
}

namespace {
// The creator's scene host as the palette sees it: it journals what the palette asks of it.
class CreatorHost : public InteractiveSystem, public ICharacterCreatorHost {
public:
    bool IsCreatorMode() const override { return creatorMode; }
    void SetCharacterPalette(CharacterPalette* p) override { given = p; }
    // Notes each request before answering, so a refused character is listed as well. The " saving"
    // suffix records that the palette asked for the previous one to be saved.
    bool SetCharacter(CharacterBehaviour* character, bool savePrevious) override
    {
        stood.push_back(character->PreferredGuid() + (savePrevious ? " saving" : ""));
        return takes;
    }
    bool creatorMode = true;
    bool takes = true;
    CharacterPalette* given = nullptr;
    std::vector<std::string> stood;
};
} // namespace

TEST_F(PaletteStripTest, TheCreatorsSceneShowsTheSlotsAndATappedSlotGoesToTheCreatorsStand)
{
    engine::ComponentRegistry::Register<CreatorHost>("CreatorHost");
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    root = std::make_unique<engine::SceneObject>("Creator");
    hostObject = root.get();
    hostObject->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
    Child(hostObject, "Camera", {0, 0, -50})->AddComponent<engine::Camera>()->orthographicSize = 5;
    auto* creator = hostObject->AddComponent<CreatorHost>();
    // The rest repeats Enter's steps by hand, because BuildHost would not make a CreatorHost.
    host = creator;
    Attach();
    JsonNode config = JsonNode::Parse(R"({"sceneId": "Creator", "playMode": true, "CharacterCreator": true})").node;
    Load(config);
    loader->sceneDelegate.SetInteractiveSystem(host);
    loader->StartCoroutine(palette->OnSceneLoaded(&loader->sceneDelegate, config));
    // Show is not used, as it would replace the tab that the palette chose for this scene, which
    // is what is being checked.
    palette->TogglePalette();
    Steps(12);

    EXPECT_EQ(creator->given, palette);
    EXPECT_TRUE(host->gameplay.paletteObjects.empty()) << "nothing placed in the creator's scene";
    EXPECT_EQ(palette->CurrentTab()->characters, CustomSlotIds());
    EXPECT_TRUE(palette->IsCharacterCreatorMode());
    Batch* page = Strip().LoadedBatch();
    ASSERT_NE(page, nullptr);
    PaletteObject* slot = page->paletteObjects[0].Get();
    ASSERT_EQ(slot->PreferredGuid(), SLOT_0);

    creator->takes = false;
    // The tap counts as handled even when the stand refuses, so it does not pass through to what
    // is behind the strip.
    EXPECT_TRUE(palette->OnTap(CentreOf(slot), 1));
    EXPECT_EQ(PageEntries(*page)[0], SLOT_0) << "refused by the stand: stays";
    creator->takes = true;
    EXPECT_TRUE(palette->OnTap(CentreOf(slot), 1));
    EXPECT_EQ(creator->stood, (std::vector<std::string>{SLOT_0 + " saving", SLOT_0 + " saving"}));
    EXPECT_NE(PageEntries(*page)[0], SLOT_0) << "on the stand now";

    // The mode is asked of the host each time and not remembered from the scene's load.
    creator->creatorMode = false;
    EXPECT_FALSE(palette->IsCharacterCreatorMode());
}

TEST_F(PaletteStripTest, APlaceholderGivingWayHidesItsLookPuffsAndIsGoneThreeSecondsLater)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {})});
    Enter("Room");
    Show({"characters-nobody"});
    Batch* page = Strip().LoadedBatch();
    ASSERT_NE(page, nullptr);
    auto* ph = dynamic_cast<PalettePlaceHolder*>(page->paletteObjects[0].Get());
    ASSERT_NE(ph, nullptr) << "a guid that resolves to nothing keeps its placeholder";
    ASSERT_TRUE(ph->poof);
    EXPECT_FALSE(ph->poof->activeSelf());
    EXPECT_EQ(ph->OnPointerDown({0, 0}, 1), nullptr) << "never held";
    Ref<PalettePlaceHolder> gone = ph;
    ph->UnloadObject();
    EXPECT_TRUE(ph->poof->activeSelf());
    EXPECT_FALSE(ph->transform().Find("Look")->object()->GetComponent<engine::SpriteRenderer>()->enabled());
    // A step is 0.05 s: 50 of them make 2.5 s, with the placeholder still there, and 15 more make
    // 3.25 s, past the three-second limit.
    Steps(50); // 2.5 s
    EXPECT_TRUE(gone);
    Steps(15);
    EXPECT_FALSE(gone);
}
