// The character creator and its scene: the chamber, the category tabs and items, saving and
// resetting a slot, the two views and the wardrobe switch, the drop area and the creator's touches.
#include "palette_support.h"

#include <algorithm>
#include <functional>

#include "characters/creator/character_asset_manager.h"
#include "characters/creator/character_creator.h"
#include "characters/creator/creator_scene.h"
#include "characters/creator/register_creator.h"
#include "core/framework/sound_manager.h"
#include "core/framework/transition_manager.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/io_scrolling_object.h"
#include "characters/character/wearables.h"
#include "engine/ui/graphic.h"
#include "objects/seats.h"

using Character::Creator::CharacterCreator;
using Common::Scripts::CharacterCreator::CharacterDropArea;
using Core::Entities::IECharacterSpawner;
using engine::JsonNode;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using palettetest::ADULT;
using palettetest::NAKED;
using palettetest::PaletteTest;
using palettetest::SLOT_0;
using palettetest::World;

namespace {

// Drives the character creator inside a hand-built scene with a working palette. A test makes the
// palette, builds the scene and enters it in that order, then moves the custom slots between the
// palette strip, the stand and the chamber by taps, drags or direct calls. Whether something was
// saved is judged by comparing a slot's stored files before and after; what is worn now is read
// from its outfit. View changes and the move into the chamber run over many frames, so the step
// counts decide whether a call lands during a change or after it.
const std::string SLOT_1 = "CharacterBehaviour/SLOT_1";
// The creator view's camera track.
constexpr float CREATOR_Y = 30;

// The pointers to the scene's parts are null until Build has run, and they point into the tree it
// made. The test and the helpers therefore may not touch them before that.
class CreatorTest : public PaletteTest {
protected:
    CreatorTest()
    {
        RegisterCreatorComponents();
        // The sprite is static and outlives a creator, so one left by an earlier test would be
        // taken for that of the first creator here.
        CharacterCreator::transparentSprite = nullptr;
    }
    // Cleared again at the end, so that tests of other fixtures do not meet a sprite from this
    // one.
    ~CreatorTest() override { CharacterCreator::transparentSprite = nullptr; }

    // The creator's scene, detached: the host with two camera tracks, a stand point, a wardrobe, a
    // drop area over the chamber, and the creator with thirteen tabs (and one stranger) and the
    // fade. Nothing runs until Enter.
    void Build(bool withFade = true)
    {
        root = std::make_unique<SceneObject>("CreatorScene");
        hostObject = root.get();
        hostObject->AddComponent<engine::BoxCollider2D>()->SetSize({40, 80});
        // With a half height of 5 the first track shows y -5 to 5 and the second, at 30, shows 25
        // to 35. The views share nothing, and the host's box of 40 x 80 reaches over both.
        Child(hostObject, "Camera", {0, 0, -50})->AddComponent<engine::Camera>()->orthographicSize = 5;
        creatorHost = hostObject->AddComponent<CharacterCreatorInteractiveSystem>();
        host = creatorHost;
        host->multilevelCameraTracks = {0, CREATOR_Y};
        ground = Add<IEMainGround>(hostObject, "Ground", {0, -5, 0}, {40, 10});
        ground->width = 40;
        ground->height = 10;
        host->mainGround = ground;

        stand = Add<IECharacterSpawner>(hostObject, "Stand", {6, -4, 0}, {3, 3});
        stand->randomSpawnPoint = {{-4, 0, 0}};
        // Centred on y 28 and 6 high, the area spans 25 to 31. The chamber, 4 below the creator's
        // 30, is at 26 and so lies inside it.
        dropArea = Add<CharacterDropArea>(hostObject, "DropArea", {0, CREATOR_Y - 2, 0}, {4, 6});
        wardrobe = Add<CreatorSwitch>(hostObject, "Wardrobe", {-6, -3, 0}, {2, 3});

        SceneObject* c = Child(hostObject, "Creator", {0, CREATOR_Y, 0});
        creator = c->AddComponent<CharacterCreator>();
        creator->selectedCharacter = Child(c, "Chamber", {0, -4, 0});
        creator->cache = Child(c, "Cache", {0, 0, 0});
        creator->itemContent = Child(c, "Items", {0, 0, 0});
        creator->categoryContent = Child(c, "Categories", {0, 0, 0});
        creator->characterStandPoint = {0, 0, -1};
        creator->characterScale = {1.5f, 1.5f, 1};
        // A sprite object of its own, so that a comparison of pointers tells whose sprite the
        // static one is.
        creator->_transparentSprite = std::make_shared<engine::Sprite>();
        for (const char* name : CharacterCreator::CATEGORIES)
            Tab(name);
        // This name is not among the categories; its tab is used to show that an unknown one
        // leaves the panel empty.
        Tab("Gloves");
        if (withFade) {
            // The creator and the wardrobe share one fade, so a change begun by either can be
            // noticed by the other.
            auto* fade = c->AddComponent<TransitionManager>();
            fade->interactiveSystem = creatorHost;
            creator->transitionManager = fade;
            wardrobe->transitionManager = fade;
        }
        creatorHost->characterCreator = creator;
        creatorHost->characterSpawner = stand;
        wardrobe->characterCreator = creator;
        wardrobe->characterSpawner = stand;
    }
    void Tab(const std::string& name)
    {
        SceneObject* tab = Child(creator->categoryContent.Get(), name, {0, 0, 0});
        // The tab's own image comes before the icon's when they are collected from the tab
        // downwards. The tests rely on this order: index 0 is the background and index 1 the icon.
        tab->AddComponent<engine::Image>();
        Child(tab, "Icon", {0, 0, 0})->AddComponent<engine::Image>();
    }

    // Entered as the loader enters it (with the palette's scene-loaded routine unless `bindPalette`
    // is off), the palette open and the custom slots loaded into its page.
    void Enter(bool bindPalette = true)
    {
        Attach();
        JsonNode config = JsonNode::Parse(R"({"CharacterCreator": true, "sceneId": "CharacterCreator"})").node;
        Load(config);
        if (bindPalette) {
            // The delegate needs its interactive system before the palette's routine starts, since
            // the routine is handed that delegate.
            loader->sceneDelegate.SetInteractiveSystem(host);
            loader->StartCoroutine(palette->OnSceneLoaded(&loader->sceneDelegate, config));
            palette->TogglePalette();
        }
        // The routine and the loading of the page are spread over frames; before these have
        // passed, the slots may not yet be there to fetch.
        Steps(15);
    }
    void MakeAndEnter(bool withFade = true)
    {
        // The palette has to exist first: Enter uses both it and its loader.
        MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
        Build(withFade);
        Enter();
    }

    CharacterBehaviour* Slot(const std::string& guid)
    {
        // Gives null when the cache has no such guid or holds something that is not a character,
        // so tests that need the slot assert on it.
        return dynamic_cast<CharacterBehaviour*>(palette->Database()->FetchCharacterFromCache(guid));
    }
    bool InStrip(const PaletteObject* o) const
    {
        // Without a loaded page the answer is false, the same as for an object that is not on the
        // page.
        Batch* page = Strip().LoadedBatch();
        return page && std::any_of(page->paletteObjects.begin(), page->paletteObjects.end(),
                                   [&](const engine::Ref<PaletteObject>& e) { return e.Get() == o; });
    }
    static Vector2 CentreOf(const IEntity* o)
    {
        engine::Bounds b = o->MainCollider()->bounds();
        return {b.center.x, b.center.y};
    }
    // A slot taken out of the strip and put on the stand, as the last save leaves it.
    CharacterBehaviour* OnStand(const std::string& guid)
    {
        CharacterBehaviour* c = Slot(guid);
        // Out of the strip before the stand takes it, so that the two never hold the same
        // character.
        Strip().RemoveObjectFromPalette(c);
        stand->SetCharacter(c);
        return c;
    }
    // The tab's buttons in the item panel, by the catalogue's list.
    size_t ItemsShown() const { return static_cast<size_t>(creator->itemContent->transform().childCount()); }
    void Press(const std::string& tab, size_t item)
    {
        // Choosing the tab fills the panel, which makes the item number an index into that tab's
        // list. It has to be below the number of items shown, because the child is used without a
        // check.
        creator->CallMethod("OnCategorySelected", tab);
        SceneObject* button = creator->itemContent->transform().GetChild(static_cast<int>(item))->object();
        button->GetComponent<engine::Button>()->onClick.Invoke();
    }
    // The outfit's sprites as the character wears them now.
    static std::string LookOf(CharacterBehaviour* c)
    {
        // A character without an outfit handler, or whose handler currently holds no outfit, gives
        // the placeholder text, so looks can be compared without testing for null first.
        auto* outfit = c->wearablesData.bodyWearHandler ? dynamic_cast<BodyWear*>(c->wearablesData.bodyWearHandler->Current()) : nullptr;
        return outfit ? outfit->CustomizedData().ToString() : "<no outfit>";
    }
    // The slot's file with its outfit file in place of the outfit's guid: the look as saved. Each
    // outfit file has a name of its own, so two saves of one look differ only in that name.
    std::string SlotFile(const std::string& guid) const
    {
        JsonNode slot = JsonNode::Parse(Stored(guid)).node;
        // Two saves of the same look may name different outfit files, so the guid itself must not
        // enter the comparison. The outfit's file is read through it instead.
        const std::string outfit = slot["wearables"]["bodyWear"]["guid"].AsString();
        std::string outfitFile = outfit.empty() ? std::string() : Stored(outfit);
        // The search begins again after each replacement and ends when the guid no longer occurs.
        // The test for an empty guid is needed because an empty string is found at position 0
        // every time, and the loop would not end.
        for (size_t at = outfitFile.find(outfit); !outfit.empty() && at != std::string::npos; at = outfitFile.find(outfit))
            outfitFile.replace(at, outfit.size(), "<outfit>");
        return slot["wearables"]["headWear"].ToString() + slot["wearables"]["eyeWear"].ToString() + slot["skin"].ToString() +
               outfitFile;
    }
    // The whole change of view: two fades of 20 frames and their last frames.
    void AwaitViewChange() { Steps(50); }

    // Save, then `second` a few frames into the change: only the first change runs, and the
    // stand keeps the character saved.
    void SecondChangeIgnored(const std::function<void()>& second)
    {
        MakeAndEnter();
        // The character goes the whole way first, from the stand through the wardrobe into the
        // chamber, so that the save below has someone to send back to the stand.
        CharacterBehaviour* dressed = OnStand(SLOT_0);
        wardrobe->OnTap(CentreOf(wardrobe), 0);
        AwaitViewChange();
        ASSERT_EQ(creator->character.Get(), dressed);

        creator->CallMethod("GreenButtonClicked");
        // Five frames are well inside the first fade of 20, so the second call comes while the
        // change is still running.
        Steps(5);
        second();
        // A hundred frames are enough for two whole changes of 50. Had the second call started
        // one, it would have ended by now and shown in the checks.
        Steps(100);
        EXPECT_EQ(stand->Current(), dressed) << "a second change would send it away";
        EXPECT_EQ(dressed->transform().parent(), &stand->transform());
        EXPECT_FALSE(creatorHost->IsCreatorMode());
        EXPECT_FALSE(creatorHost->IsChangingView());
    }

    CharacterCreatorInteractiveSystem* creatorHost = nullptr;
    CharacterCreator* creator = nullptr;
    IECharacterSpawner* stand = nullptr;
    CharacterDropArea* dropArea = nullptr;
    CreatorSwitch* wardrobe = nullptr;
};

// ---------------------------------------------------------------- tabs and items

TEST_F(CreatorTest, ATabShowsItsCatalogueButtonsAndTheChosenTabStandsOut)
{
    MakeAndEnter();
    CharacterAssetManager* catalogue = creator->characterAssetManager.Get();
    ASSERT_NE(catalogue, nullptr) << "the shipped catalogue, made at the first frame";
    ASSERT_FALSE(catalogue->shirts()->empty());
    ASSERT_FALSE(catalogue->hairs()->empty());
    // The images are looked up anew for each check; 0 is the tab's background and 1 its icon.
    auto images = [&](const std::string& tab) {
        return creator->categoryContent->transform().Find(tab)->object()->GetComponentsInChildren<engine::Image>();
    };

    struct Case {
        const char* tab;
        size_t shown;
    };
    const Case cases[] = {
        {"Shirt", catalogue->shirts()->size()},
        {"Shirt", catalogue->shirts()->size()}, // twice: the same buttons out and in again
        {"Hair", catalogue->hairs()->size()},
        {"Gloves", 0},                          // no such category: an empty panel
        {"Drape", catalogue->drapes()->size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        creator->CallMethod("OnCategorySelected", std::string(c.tab));
        EXPECT_EQ(ItemsShown(), c.shown);
        EXPECT_EQ(images(c.tab)[0]->sprite, catalogue->selectedCategory);
        EXPECT_EQ(images(c.tab)[1]->color, engine::Color::White());
    }
    EXPECT_EQ(images("Hair")[0]->sprite, catalogue->unselectedCategory) << "the tab chosen before fades";
    EXPECT_EQ(images("Hair")[1]->color, catalogue->faintColor);
    // All thirteen lists are summed although three of them were opened. Changing tabs therefore
    // just moves buttons between the panel and the cache, and none is lost or made twice.
    EXPECT_EQ(creator->cache->transform().childCount() + ItemsShown(),
              static_cast<int>(catalogue->shirts()->size() + catalogue->pants()->size() + catalogue->shoes()->size() +
                               catalogue->hairs()->size() + catalogue->beards()->size() + catalogue->mouths()->size() +
                               catalogue->noses()->size() + catalogue->eyes()->size() + catalogue->eyebrows()->size() +
                               catalogue->headwears()->size() + catalogue->eyewears()->size() +
                               catalogue->capes()->size() + catalogue->drapes()->size()))
        << "the buttons shown before are back under the cache";

    // The listeners are the creator's own, once per button however often the tab is pressed; a
    // call set on the button in the scene stays.
    creator->CallMethod("OnCategorySelected", std::string("Shirt"));
    auto* first = creator->itemContent->transform().GetChild(0)->object()->GetComponent<engine::Button>();
    // An empty persistent call stands for one set in the scene. Pressing the tab again must leave
    // it alone and must not add the creator's listener a second time, so both counts stay at 1.
    first->onClick.persistentCalls.push_back({});
    creator->CallMethod("OnCategorySelected", std::string("Shirt"));
    EXPECT_EQ(first->onClick.listenerCount(), 1);
    EXPECT_EQ(first->onClick.GetPersistentEventCount(), 1);
}

TEST_F(CreatorTest, TheStaticTransparentSpriteIsTheFirstCreatorsOfTheRun)
{
    MakeAndEnter();
    const auto first = creator->_transparentSprite;
    EXPECT_EQ(CharacterCreator::transparentSprite, first);

    SceneObject* later = world.CreateObject("LaterCreator", hostObject);
    auto* second = later->AddComponent<CharacterCreator>();
    // A different sprite object, so the comparison below would fail if the later creator put its
    // own in place of the first.
    second->_transparentSprite = std::make_shared<engine::Sprite>();
    second->catalogueGuid.clear();
    // The later creator needs frames to run its start-up, which is where it could overwrite the
    // static sprite.
    Steps(2);
    EXPECT_EQ(CharacterCreator::transparentSprite, first);
}

// ---------------------------------------------------------------- the chamber

TEST_F(CreatorTest, TheChamberTakesOneCharacterAtATimeWithItsMove)
{
    MakeAndEnter();
    // Switched directly, without the wardrobe and its fade, so no character has been put into the
    // chamber yet.
    creatorHost->SwitchToCreator();
    CharacterBehaviour* slot0 = Slot(SLOT_0);
    CharacterBehaviour* slot1 = Slot(SLOT_1);
    ASSERT_TRUE(slot0 && slot1);

    // Two taps on two characters in quick succession: the second is refused while the first moves.
    EXPECT_TRUE(palette->OnTap(CentreOf(slot0), 1));
    EXPECT_TRUE(creator->IsMoving());
    EXPECT_EQ(creator->character.Get(), slot0);
    EXPECT_FALSE(InStrip(slot0));
    // The result of the tap is left unchecked; what counts is that the chamber and the strip are
    // unchanged by it.
    palette->OnTap(CentreOf(slot1), 1);
    EXPECT_EQ(creator->character.Get(), slot0);
    EXPECT_TRUE(InStrip(slot1)) << "refused during the move: stays in the strip";

    // An item pressed during the move dresses the character in the chamber, the new one.
    const std::string before = LookOf(slot0);
    // The character belongs to the chamber from the moment it is accepted, not from its arrival,
    // so items already act on it while it is on its way.
    Press("Shirt", 1);
    EXPECT_NE(LookOf(slot0), before);

    // The move: up above the stand point, then onto it with the chamber's scale.
    float highest = -1e9f;
    // The limit of 60 frames turns a move that never ends into a failed check below instead of a
    // test that hangs.
    for (int i = 0; i < 60 && creator->IsMoving(); ++i) {
        world.Step();
        highest = std::max(highest, slot0->transform().localPosition().y);
    }
    EXPECT_FALSE(creator->IsMoving());
    // The final pose alone would also fit a jump straight into place. The highest point, more than
    // 100 above the stand point, shows that the way led over the top.
    EXPECT_GT(highest, creator->characterStandPoint.y + 100);
    EXPECT_EQ(slot0->transform().parent(), &creator->selectedCharacter->transform());
    EXPECT_EQ(slot0->transform().localPosition(), creator->characterStandPoint);
    EXPECT_EQ(slot0->transform().localScale(), creator->characterScale);

    // Now the second tap goes in; the first, saved, goes back into the open strip at -45.
    const std::string savedBefore = SlotFile(SLOT_0);
    EXPECT_TRUE(palette->OnTap(CentreOf(slot1), 1));
    EXPECT_EQ(creator->character.Get(), slot1);
    EXPECT_TRUE(InStrip(slot0));
    EXPECT_NE(SlotFile(SLOT_0), savedBefore) << "saved with its shirt as it left the chamber";
}

TEST_F(CreatorTest, ACharacterThatWearsNoOutfitIsRefusedAfterTheChamberIsSaved)
{
    MakeAndEnter();
    creatorHost->SwitchToCreator();
    CharacterBehaviour* slot0 = Slot(SLOT_0);
    ASSERT_TRUE(creator->SetCharacter(slot0, false, false));
    Press("Shirt", 1);
    // The shirt is worn but not yet stored, so this is still the old look.
    const std::string unsaved = SlotFile(SLOT_0);

    auto* naked = MakeCharacter<NakedCharacterBehaviour>("Naked", {-3, -4, 0});
    // The refusal does not undo the save. The call returns false and the chamber keeps its
    // character, yet that character's file has changed.
    EXPECT_FALSE(creator->SetCharacter(naked, true, true));
    EXPECT_EQ(creator->character.Get(), slot0);
    EXPECT_NE(SlotFile(SLOT_0), unsaved) << "saved first, as asked";
    EXPECT_NE(naked->transform().parent(), &creator->selectedCharacter->transform());
}

TEST_F(CreatorTest, ExitLeavesTheUndressedTemplateLookAndTheSlotInTheCustomTab)
{
    MakeAndEnter();
    // This text can be compared with one from a later outfit file, because SlotFile replaces the
    // outfit's guid in it.
    const std::string undressed = SlotFile(SLOT_0);
    ASSERT_NE(undressed, "<missing>") << "written when the page first made the slot";
    creatorHost->SwitchToCreator();
    ASSERT_TRUE(creator->SetCharacter(Slot(SLOT_0), false, false));
    Press("Shirt", 1);
    Press("Hair", 0);
    // A dressed look has to be on file first, or finding the undressed one after Exit would prove
    // nothing.
    creator->SaveData();
    ASSERT_NE(SlotFile(SLOT_0), undressed);

    creator->CallMethod("Exit");
    world.Step();
    // Read again from the creator and not kept from before: Exit resets the slot, and an older
    // pointer should not be relied on after it. The guid shows that it is still the same slot.
    CharacterBehaviour* fresh = creator->character.Get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->CustomizedGuid(), SLOT_0);
    EXPECT_EQ(fresh->transform().parent(), &creator->selectedCharacter->transform());
    EXPECT_EQ(fresh->transform().localScale(), creator->characterScale);
    EXPECT_EQ(SlotFile(SLOT_0), undressed);
    const auto tab = palette->Database()->GetCustomCharactersTab();
    EXPECT_NE(std::find(tab->characters.begin(), tab->characters.end(), SLOT_0), tab->characters.end());
}

// ---------------------------------------------------------------- the views

TEST_F(CreatorTest, TheSwitchPutsTheStandsCharacterInTheChamberAndTheOthersBackInTheStrip)
{
    MakeAndEnter();
    CharacterBehaviour* standing = OnStand(SLOT_0);
    CharacterBehaviour* walking = Slot(SLOT_1);
    // These three calls make the second slot a character loose in the scene: handed over to it,
    // out of the strip and without a parent. Opening the creator view has to gather such a
    // character in.
    palette->TransferObjectToCurrentScene(walking);
    Strip().RemoveObjectFromPalette(walking);
    walking->SetParent(nullptr);
    // Put on directly instead of through the item panel, because the chamber is still empty and an
    // item pressed there would have no one to dress.
    standing->ApplyShirt(creator->characterAssetManager->GetWearableAsset(
        (*creator->characterAssetManager->shirts())[1].Get(), creator->characterAssetManager->shirts()));
    // The shirt is not in this text. If going into the chamber saved the character, the file would
    // differ afterwards.
    const std::string file = SlotFile(SLOT_0);

    EXPECT_TRUE(wardrobe->OnTap(CentreOf(wardrobe), 0));
    AwaitViewChange();
    EXPECT_TRUE(creatorHost->IsCreatorMode());
    EXPECT_EQ(host->ScrollingListner()->MultiTrackIndex(), 1);
    EXPECT_TRUE(host->ScrollingListner()->lockX);
    EXPECT_EQ(creator->character.Get(), standing);
    EXPECT_FALSE(creator->IsMoving()) << "in at once, without the move";
    EXPECT_EQ(standing->transform().localPosition(), creator->characterStandPoint);
    EXPECT_EQ(stand->Current(), nullptr);
    EXPECT_EQ(SlotFile(SLOT_0), file) << "not saved as it goes in";
    EXPECT_TRUE(InStrip(walking));
    EXPECT_TRUE(host->gameplay.paletteObjects.empty() ||
                std::none_of(host->gameplay.paletteObjects.begin(), host->gameplay.paletteObjects.end(),
                             [&](const engine::Ref<IObject>& o) { return o.Get() == walking; }));
}

TEST_F(CreatorTest, TheSwitchWithAnEmptyStandMovesARandomCustomCharacterIn)
{
    MakeAndEnter();
    wardrobe->OnTap(CentreOf(wardrobe), 0);
    // 42 frames carry the test past the first fade but stop short of the full 50. The view has
    // changed by then and the move into the chamber is still running, which the checks below need.
    Steps(42);
    CharacterBehaviour* chosen = creator->character.Get();
    ASSERT_NE(chosen, nullptr);
    // The choice is random, so the guid is checked for its beginning alone; a search bounded at
    // position 0 finds the prefix there or not at all.
    EXPECT_EQ(chosen->CustomizedGuid().rfind("CharacterBehaviour/SLOT_", 0), 0u);
    EXPECT_TRUE(creator->IsMoving());
    EXPECT_FALSE(InStrip(chosen));
    Steps(60);
    EXPECT_EQ(chosen->transform().localPosition(), creator->characterStandPoint);
}

TEST_F(CreatorTest, InTheCreatorViewOnlyThePaletteTakesTouches)
{
    MakeAndEnter();
    auto candidates = [&](Vector2 at) {
        std::vector<std::string> out;
        // Returning false refuses the touch, so the next listener is asked as well. The list then
        // holds every listener at the point in the order they were offered it, not just the one
        // that would win.
        host->InputSystem()->OverlappingListeners(at, [&](IObject* o) {
            out.push_back(o->object()->name());
            return false;
        });
        return out;
    };
    const Vector2 atWardrobe = CentreOf(wardrobe);
    EXPECT_EQ(candidates(atWardrobe), (std::vector<std::string>{"Wardrobe", "ScrollingObject"}));

    creatorHost->SwitchToCreator();
    Steps(2);
    // The point is the same as before, and the wardrobe still stands there; it is the mode that
    // takes it and the scroller off the list.
    EXPECT_TRUE(candidates(atWardrobe).empty()) << "not the wardrobe, not even the scroller";
    const Vector2 atSlot = CentreOf(Slot(SLOT_0));
    EXPECT_EQ(candidates(atSlot), (std::vector<std::string>{"CharacterPalette"}));
}

TEST_F(CreatorTest, ACharacterPulledOutOfTheStripAndDroppedOnTheAreaGoesIn)
{
    MakeAndEnter();
    creatorHost->SwitchToCreator();
    CharacterBehaviour* slot0 = Slot(SLOT_0);
    CharacterBehaviour* slot1 = Slot(SLOT_1);
    ASSERT_TRUE(creator->SetCharacter(slot0, false, false));
    Press("Shirt", 1);
    const std::string unsaved = SlotFile(SLOT_0);
    Steps(2);

    const Vector2 from = CentreOf(slot1);
    // The touch goes to the palette and not to the character under the finger: the strip owns the
    // gesture until the character has been pulled out.
    EXPECT_EQ(Down(1, from), palette);
    // A short drag upwards first pulls the character out of the strip; the next one carries it to
    // the drop area.
    Drag(1, from + Vector2{0, 1});
    Drag(1, CentreOf(dropArea));
    Steps(2);
    Up(1, CentreOf(dropArea));
    // The change is left a few frames after the release before the chamber, the strip and the file
    // are checked.
    Steps(3);
    EXPECT_EQ(creator->character.Get(), slot1);
    EXPECT_EQ(slot1->transform().parent(), &creator->selectedCharacter->transform());
    EXPECT_TRUE(InStrip(slot0)) << "the one before, back in the strip";
    EXPECT_NE(SlotFile(SLOT_0), unsaved) << "and saved";
}

TEST_F(CreatorTest, InTheSceneViewTheDropAreaRefusesAndTheDropGoesOn)
{
    MakeAndEnter();
    CharacterBehaviour* slot0 = Slot(SLOT_0);
    // The creator view was never opened here, so the area must refuse even a character it would
    // otherwise take. Null is refused too, without a crash.
    EXPECT_FALSE(dropArea->OnHandleInteractee(slot0));
    EXPECT_FALSE(dropArea->OnHandleInteractee(nullptr));
    EXPECT_EQ(dropArea->id, ID::CHARACTER_SPAWNER);
    EXPECT_EQ(creator->character.Get(), nullptr);
    // Over the drop area and the stand at once: the stand takes it.
    dropArea->transform().SetPosition(stand->transform().position());
    Strip().RemoveObjectFromPalette(slot0);
    slot0->SetParent(nullptr);
    slot0->SetPosition(stand->transform().position());
    // Letting go offers the character to what lies beneath it. The area's refusal must not end
    // that offer, or the stand would never be asked.
    slot0->OnReleased();
    EXPECT_EQ(stand->Current(), slot0);
}

TEST_F(CreatorTest, BackInTheCreatorViewSavesAndReturnsASecondBackLeavesTheScene)
{
    MakeAndEnter();
    OnStand(SLOT_0);
    wardrobe->OnTap(CentreOf(wardrobe), 0);
    AwaitViewChange();
    CharacterBehaviour* dressed = creator->character.Get();
    ASSERT_NE(dressed, nullptr);
    Press("Shirt", 1);
    const std::string unsaved = SlotFile(SLOT_0);

    EXPECT_TRUE(host->OnBackButton());
    // Checked before any frame has passed, so the save belongs to the back press itself and not to
    // the end of the fade.
    EXPECT_NE(SlotFile(SLOT_0), unsaved);
    AwaitViewChange();
    EXPECT_FALSE(creatorHost->IsCreatorMode());
    EXPECT_EQ(host->ScrollingListner()->MultiTrackIndex(), 0);
    EXPECT_EQ(stand->Current(), dressed);
    EXPECT_EQ(creator->character.Get(), nullptr);
    // The chamber had scaled it to 1.5; the stand must get it back at its normal size.
    EXPECT_EQ(dressed->transform().localScale(), Vector3(1, 1, 1));

    // False leaves the press to the caller, while the first press was consumed with true.
    EXPECT_FALSE(host->OnBackButton()) << "the navigator's: the scene is left";
}

// ---------------------------------------------------------------- mended faults

TEST_F(CreatorTest, SavingDuringTheChamberMoveLeavesTheCharacterOnTheStand)
{
    MakeAndEnter();
    wardrobe->OnTap(CentreOf(wardrobe), 0);
    Steps(42); // the random slot is on its way in
    CharacterBehaviour* moving = creator->character.Get();
    ASSERT_NE(moving, nullptr);
    ASSERT_TRUE(creator->IsMoving());

    creator->CallMethod("GreenButtonClicked");
    // The fade out takes 20 frames, so after 25 the handover to the stand has happened.
    Steps(25); // the fade out, then the stand takes it
    EXPECT_FALSE(creator->IsMoving());
    EXPECT_EQ(stand->Current(), moving);
    // 80 more frames would be enough for a chamber move to end. One that had not been stopped
    // would by now have pulled the character to the chamber's pose and scale.
    Steps(80);
    EXPECT_EQ(moving->transform().parent(), &stand->transform());
    EXPECT_EQ(moving->transform().localPosition(), stand->characterStandPoint) << "not dragged to the chamber pose";
    EXPECT_EQ(moving->transform().localScale(), Vector3(1, 1, 1));
}

// Save, then `second` a few frames into the change: only the first change runs.
TEST_F(CreatorTest, ASecondSaveWhileTheViewChangesIsIgnored)
{
    SecondChangeIgnored([this] { creator->CallMethod("GreenButtonClicked"); });
}

TEST_F(CreatorTest, BackAfterSaveWhileTheViewChangesIsIgnored)
{
    // The press still has to return true. With false it would pass to the navigator, and the scene
    // would be left in the middle of the change.
    SecondChangeIgnored([this] { EXPECT_TRUE(host->OnBackButton()) << "consumed, and ignored"; });
}

TEST_F(CreatorTest, TwoTapsOnTheSwitchOpenTheCreatorViewOnce)
{
    MakeAndEnter();
    CharacterBehaviour* dressed = OnStand(SLOT_0);
    wardrobe->OnTap(CentreOf(wardrobe), 0);
    Steps(5);
    // The second tap is consumed but starts nothing. Had it opened the view again after the first
    // emptied the stand, a random slot would have been moved in over the dressed one.
    EXPECT_TRUE(wardrobe->OnTap(CentreOf(wardrobe), 0));
    AwaitViewChange();
    EXPECT_EQ(creator->character.Get(), dressed);
    EXPECT_FALSE(creator->IsMoving()) << "no random character pulled over it";
    // Further frames give a late move the time to show; the other slot must still be in the strip
    // after them.
    Steps(60);
    EXPECT_EQ(creator->character.Get(), dressed);
    EXPECT_TRUE(InStrip(Slot(SLOT_1)));
}

TEST_F(CreatorTest, BackInTheSceneViewIsTheNavigatorsEvenOnTheSecondTrack)
{
    MakeAndEnter();
    OnStand(SLOT_0);
    // The second track is set without entering creator mode. Back has to go by the mode, because
    // the track alone looks the same as in the creator view.
    host->ScrollingListner()->SetMultilevelIndex(1, true); // a vertical drag in the scene view
    EXPECT_FALSE(host->OnBackButton());
    // Waiting the length of a whole change exposes one that was wrongly started, as it would have
    // disturbed the stand by then.
    AwaitViewChange();
    EXPECT_NE(stand->Current(), nullptr);
}

TEST_F(CreatorTest, WithoutABoundPaletteTheCreatorLogsOnceAndDoesNothing)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    Build();
    // Capturing begins before the scene is entered, so a message logged during start-up counts
    // towards the total too.
    engine::LogCapture log;
    Enter(false);
    // The tap is still answered with true although the view cannot change: the wardrobe consumes
    // the touch either way.
    EXPECT_TRUE(wardrobe->OnTap(CentreOf(wardrobe), 0));
    AwaitViewChange();
    EXPECT_FALSE(creatorHost->IsCreatorMode());
    creator->CallMethod("GreenButtonClicked");
    creator->CallMethod("Exit");
    EXPECT_FALSE(host->OnBackButton());
    AwaitViewChange();
    // The tap, the save, the exit and the back press all ran without a palette, and together they
    // may leave this one line, not one each.
    EXPECT_EQ(log.Count("no character palette is bound"), 1);
    EXPECT_EQ(creator->character.Get(), nullptr);
}

} // namespace
