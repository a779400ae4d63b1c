// The palette's animation selector: set up at every scene load with one window for the whole run,
// the window coming back from a character the palette takes out of the scene, and the puff a hand
// finds through the loader's palette.
#include "characters/palette/animation_selector.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "palette_support.h"

using engine::Vector3;
using palettetest::ADULT;
using palettetest::PaletteTest;
using palettetest::World;

namespace {

// GiveSelector hangs the selector on the palette's own object, so MakePalette has to come first.
class PaletteSelectorTest : public PaletteTest {
protected:
    // The palette with a selector child: a bare window, no items, a puff.
    AnimationSelector* GiveSelector()
    {
        engine::SceneObject* o = world.CreateObject("AnimationSelector", palette->object());
        auto* selector = o->AddComponent<AnimationSelector>();
        // The window and the puff are built as loose objects and moved into templates, not created
        // in the world. Windows() therefore counts the copies made from the template and not the
        // template itself.
        auto window = std::make_unique<engine::SceneObject>("AnimationSelectorWindow");
        auto* ui = window->AddComponent<AnimationSelectorUI>();
        engine::SceneObject* canvas = window->AdoptChild(std::make_unique<engine::SceneObject>("Canvas"));
        ui->canvas = canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        selector->animationSelectorUI = std::make_shared<engine::Template>(std::move(window));
        auto puff = std::make_unique<engine::SceneObject>("Puff");
        puff->AddComponent<engine::ParticleSystem>();
        selector->poofEffect = std::make_shared<engine::Template>(std::move(puff));
        palette->animationSelector = selector;
        return selector;
    }
    // Inactive objects are included so that a closed duplicate is counted too.
    std::size_t Windows() const { return world.FindObjectsOfType<AnimationSelectorUI>(engine::Inactive::Include).size(); }
};

TEST_F(PaletteSelectorTest, EverySceneLoadSetsTheSelectorUpWithTheOneWindowUnderThePalette)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    AnimationSelector* selector = GiveSelector();
    Enter("Room");
    ASSERT_NE(selector->selector.Get(), nullptr);
    engine::Ref<AnimationSelectorUI> window = selector->selector;
    EXPECT_EQ(window->transform().parent(), &palette->transform());
    EXPECT_FALSE(window->IsOpen());
    Leave();
    Enter("Shop");
    Leave();
    Enter("Room");
    // The same pointer alone would not rule out a second, stray window; the count of 1 does.
    EXPECT_EQ(selector->selector.Get(), window.Get()) << "reused";
    EXPECT_EQ(Windows(), 1u);
}

TEST_F(PaletteSelectorTest, TheWindowBesideAPaletteCharacterComesBackWhenTheSceneIsLeft)
{
    // Stored before the palette is made. This entry is what puts the adult into the Room, and the
    // at(0) below relies on it.
    Store("SystemTabs.json", R"({"Room": {"characters": {"characters-adult": {"pos": [2, -4, 0]}}}})");
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    AnimationSelector* selector = GiveSelector();
    Enter("Room");
    auto* adult = dynamic_cast<CharacterBehaviour*>(host->gameplay.paletteObjects.at(0).Get());
    ASSERT_NE(adult, nullptr);
    // Showing the window moves it under the adult's transform. From then on, destroying the adult
    // would take the window with it unless it is moved away first.
    selector->ShowSelectorWindow(&adult->transform(), host->Camera(), host, nullptr);
    engine::Ref<AnimationSelectorUI> window = selector->selector;
    ASSERT_TRUE(window->IsOpen());
    ASSERT_EQ(window->transform().parent(), &adult->transform());
    Leave(); // the palette unloads and destroys the adult
    ASSERT_TRUE(window) << "the window did not go with the adult";
    EXPECT_EQ(window->transform().parent(), &palette->transform());
    EXPECT_FALSE(window->IsOpen());
    EXPECT_FALSE(selector->IsListening());
    Enter("Room");
    EXPECT_EQ(selector->selector.Get(), window.Get());
}

TEST_F(PaletteSelectorTest, AHandHidingWhatItHoldsPuffsWithThePalettesPuff)
{
    MakePalette({World("Gorvan", IslandNames::Gorvan, {ADULT})});
    EXPECT_EQ(palette->PoofEffect(), nullptr) << "no selector: no puff";
    AnimationSelector* selector = GiveSelector();
    // The palette hands out the root of the selector's template itself, not a copy, so the
    // addresses must be equal.
    EXPECT_EQ(palette->PoofEffect(), &selector->poofEffect->root());
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* rattle = Toy("Rattle", {8, -4, 0});
    Enter("Room", "Gorvan", false);
    CharacterHand* hand = HandOf(*adult, true);
    ASSERT_TRUE(hand->OnHandleInteractee(rattle));
    // The dance makes the hand hide the rattle, and the puff is expected at once at the hand's
    // position, before any further step.
    adult->CurrentState()->SetAnimation("Dance");
    // The strip's placeholders have particles of their own.
    auto puffs = [&] {
        std::vector<engine::ParticleSystem*> out;
        // Filtering by the start of the name still matches if an instance's name carries a suffix.
        for (auto* p : world.FindObjectsOfType<engine::ParticleSystem>())
            if (p->object()->name().starts_with("Puff"))
                out.push_back(p);
        return out;
    };
    auto made = puffs();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->transform().position(), hand->transform().position());
    EXPECT_FALSE(rattle->object()->activeSelf());
    Steps(21);
    EXPECT_TRUE(puffs().empty()) << "gone after a second";
    // Idle shows the rattle again. It was hidden but never let go, so it is still the hand's
    // child.
    adult->CurrentState()->SetAnimation("Idle");
    EXPECT_TRUE(rattle->object()->activeSelf());
    EXPECT_EQ(hand->Child(), rattle);
}

} // namespace
