// The hands (holding, the arm layer, the saved entry) and the mouth.

#include "character_support.h"
#include "characters/character/palette_links.h"
#include "core/framework/asset_loader.h"
#include "core/framework/scene_builder.h"
#include "engine/render/particle_system.h"

using chartest::CharacterTest;
using chartest::Receiver;
using chartest::Snack;
using engine::JsonNode;
using engine::Vector3;

namespace {

// The weight rises by a fixed 0.2 a frame while something is held, so 0 becomes 1 after five
// frames, but it falls back to 0 in a single frame. The value is read twice each time, from the
// hand's own field and from the animator layer it drives, since either could lag behind the other.
TEST_F(CharacterTest, TheArmBlendsIntoHoldingOverFiveFramesAndDropsOutOfItAtOnce)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* rattle = Toy("Rattle", {8, -4, 0});
    Attach();
    Load();
    Steps(2);
    CharacterHand* hand = HandOf(*adult, true);
    ASSERT_EQ(hand->layerWeight, 0);
    ASSERT_TRUE(hand->OnHandleInteractee(rattle));
    // The sixth entry repeats 1.0 to show that the weight stops there; one more step of 0.2 would
    // otherwise give 1.2.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float w : expected) {
        world.Step();
        EXPECT_NEAR(hand->layerWeight, w, 1e-5f);
        EXPECT_NEAR(AnimatorOf(*adult).GetLayerWeight(CharacterBehaviour::LEFT_HAND_ANIM_LAYER), w, 1e-5f);
    }
    EXPECT_EQ(AnimatorOf(*adult).GetLayerWeight(CharacterBehaviour::RIGHT_HAND_ANIM_LAYER), 0) << "the other arm";

    rattle->SetParent(nullptr); // taken out by a finger
    // The child is gone as soon as its parent changes, before a frame has run; the layer weight
    // follows on the next step.
    EXPECT_EQ(hand->Child(), nullptr);
    world.Step();
    EXPECT_EQ(hand->layerWeight, 0);
    EXPECT_EQ(AnimatorOf(*adult).GetLayerWeight(CharacterBehaviour::LEFT_HAND_ANIM_LAYER), 0);
}

TEST_F(CharacterTest, AHandFollowsItsFistAndHoldsOneObjectAtATime)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* rattle = Toy("Rattle", {8, -4, 0});
    auto* cup = Toy("Cup", {10, -4, 0});
    Attach();
    Load();
    Steps(2);
    CharacterHand* hand = HandOf(*adult, false);
    engine::Transform* fist = adult->transform().Find(CharacterHand::RIGHT_FIST_PATH);
    // The rest of the test moves this transform and expects the hand to come along, so the link
    // itself is asserted first.
    ASSERT_EQ(hand->followHand.Get(), fist);
    // Bound to its character, the hand clears its glove: the fist shows until the wear puts one on.
    EXPECT_EQ(adult->transform().Find(CharacterHand::RIGHT_GLOVE_PATH)->object()->GetComponent<engine::SpriteRenderer>()->sprite, nullptr);
    // The pose is set on the fist alone and compared in world space after one step. The z of -0.2
    // counts too, as it is part of the position the hand has to take over.
    fist->SetLocalPosition({2, 3.5f, -0.2f});
    fist->SetLocalRotation(engine::Quaternion::Euler(0, 0, 20));
    world.Step();
    EXPECT_EQ(hand->transform().position(), fist->position());
    EXPECT_NEAR(hand->transform().eulerAngles().z, 20, 1e-3f);

    ASSERT_TRUE(hand->OnHandleInteractee(rattle));
    // A full hand refuses, and a refusal must leave the object where it was: the cup still hangs
    // under the host and goes in once the rattle is out.
    EXPECT_FALSE(hand->OnHandleInteractee(cup));
    EXPECT_EQ(cup->transform().parent(), &hostObject->transform());
    rattle->SetParent(nullptr);
    EXPECT_TRUE(hand->OnHandleInteractee(cup));
    EXPECT_EQ(hand->Child(), cup);

    // A character whose sensing is off takes nothing in its hands.
    cup->SetParent(nullptr);
    // The hand was emptied just before and took this same rattle earlier, so the refusal can come
    // only from the disabled collider.
    adult->InteracteeCollider()->SetEnabled(false);
    EXPECT_FALSE(hand->OnHandleInteractee(rattle));
}

TEST_F(CharacterTest, AHeldObjectRestsOnItsRestPointTurnedAgainstTheHandsSide)
{
    // The sign of the turn depends on the hand: a rest point of 30 degrees gives -30 in the left
    // hand and +30 in the right. The rest point's offset is negated for both, so (0.5, 0.25) puts
    // the cup at (-0.5, -0.25).
    struct Case {
        bool left;
        float degrees; // its local turn in the hand
    };
    for (const Case c : {Case{true, -30}, Case{false, 30}}) {
        SCOPED_TRACE(c.left ? "left hand" : "right hand");
        BuildHost();
        auto* adult = MakeCharacter("Adult", {0, -4, 0});
        auto* cup = Toy("Cup", {8, -4, 0});
        auto* rest = cup->object()->AddComponent<Core::RestPoint>();
        rest->restPoint = {0.5f, 0.25f};
        rest->rotationInDegrees = 30;
        auto* plain = Toy("Ball", {12, -4, 0});
        Attach();
        Load();
        Steps(2);
        CharacterHand* hand = HandOf(*adult, c.left);
        // Enlarged before it is handed over, so that the scale of 1 expected below shows the hand
        // resets it.
        cup->SetLocalScale({2, 2, 1});
        AnalyticsCapture events;
        ASSERT_TRUE(hand->OnHandleInteractee(cup));
        // Placing an object moves it over time. Twenty frames of 0.05 s give that move a full
        // second to end before the pose is compared.
        Steps(20);
        EXPECT_EQ(cup->transform().parent(), &hand->transform());
        EXPECT_NEAR(cup->LocalPosition().x, -0.5f, 1e-4f);
        EXPECT_NEAR(cup->LocalPosition().y, -0.25f, 1e-4f);
        // This compares the z component of the quaternion and not an angle: for 30 degrees it is
        // sin(15), about 0.259, and for -30 about -0.259.
        EXPECT_NEAR(cup->LocalRotation().z, engine::Quaternion::Euler(0, 0, c.degrees).z, 1e-5f);
        EXPECT_EQ(cup->LocalScale(), (Vector3{1, 1, 1}));
        // The whole list is compared, so a second event for the same placing would fail as well.
        // Name and Entity both carry the hand's name.
        EXPECT_EQ(events.Named("Placed_On_Character"),
                  (std::vector<AnalyticsEvent>{{"Placed_On_Character",
                                                {"Name", c.left ? "L_Hand" : "R_Hand", "Entity", c.left ? "L_Hand" : "R_Hand", "Object", "Cup"}}}));

        // Let go, it loses the turn; one without a rest point sits at the fist unturned.
        cup->SetParent(nullptr);
        EXPECT_EQ(cup->LocalRotation(), engine::Quaternion::Identity());
        ASSERT_TRUE(hand->OnHandleInteractee(plain));
        Steps(20);
        EXPECT_NEAR(plain->LocalPosition().x, 0, 1e-4f);
        EXPECT_EQ(plain->LocalRotation(), engine::Quaternion::Identity());
        // The next pass builds a host again and must not find this one's objects in the world.
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CharacterTest, AToyReleasedOverAHandGoesIntoIt)
{
    BuildHost();
    // A scene as wide as the view: a finger near its edge scrolls nothing.
    hostObject->GetComponent<engine::BoxCollider2D>()->SetSize({10, 20});
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* rattle = Toy("Rattle", {-3.5f, -4, 0});
    Attach();
    Load();
    Steps(5);
    CharacterHand* hand = HandOf(*adult, true);
    // Read after a few frames, because the hand takes its place from the fist while the world
    // steps.
    const Vector3 fist = hand->transform().position();
    Down(0, {-3.5f, -4});
    // The finger stays below the fist by the lift a held object gets above it.
    Drag(0, {fist.x, fist.y - 1.5f});
    Steps(30);
    // The position is asserted before the finger lifts, so a toy that never reached the fist fails
    // here and not as a hand that refused it.
    ASSERT_NEAR(rattle->Position().x, fist.x, 0.05f);
    ASSERT_NEAR(rattle->Position().y, fist.y, 0.05f);
    Up(0, {fist.x, fist.y - 1.5f});
    EXPECT_EQ(hand->Child(), rattle);
    EXPECT_EQ(rattle->transform().parent(), &hand->transform());
}

TEST_F(CharacterTest, ASavedHandGuidThatResolvesToNothingLeavesTheHandEmpty)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    Attach();
    Load();
    engine::LogCapture log;
    CharacterHand* hand = HandOf(*adult, true);
    // Three ways to have nothing to hold: a guid no template answers to, an empty guid, and no
    // entry at all. None may leave a child or a half-made object under the hand.
    hand->FromJSON(JsonNode::Parse(R"({"child":"no-such-toy"})").node);
    hand->FromJSON(JsonNode::Parse(R"({"child":""})").node);
    hand->FromJSON({});
    EXPECT_EQ(hand->Child(), nullptr);
    EXPECT_EQ(hand->transform().childCount(), 0);
    EXPECT_TRUE(log.HasLine("no-such-toy Not found"));
    EXPECT_FALSE(hand->ToJSON().Exists()) << "an empty hand writes nothing";
}

// The shipped room bundle: a saved hand takes its toy back from the template.
class HandWithContent : public chartest::WithShippedContent<CharacterTest> {};

TEST_F(HandWithContent, ASavedHandHoldsItsToyAgainAtOnceUnderTheTemplatesName)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    Attach();
    // The bundle has to be open before the character's Init runs, since that is when the saved
    // guid is turned into an object.
    auto* loader = world.CreateObject("Loader")->AddComponent<AssetLoader>();
    loader->requiredAssetBundles = {"room"};
    loader->Init();
    JsonNode entry = JsonNode::Parse(R"({"parts":{"R_Hand":{"child":"room-ball"},"Mouth":{"child":"room-cup"}}})").node;
    adult->FromJSON(entry);
    Load(); // the character's Init applies what was read
    CharacterHand* hand = HandOf(*adult, false);
    ASSERT_NE(hand->Child(), nullptr);
    EXPECT_EQ(hand->Child()->object()->name(), "Ball");
    EXPECT_EQ(hand->Child()->PrefabGuid(), "room-ball");
    EXPECT_EQ(hand->Child()->LocalPosition(), Vector3::Zero()) << "no move: it sits in the hand at once";
    EXPECT_TRUE(host->IsRegistered(hand->Child()));
    // The entry named the right hand and the mouth; the left hand must not pick up either of them.
    EXPECT_EQ(HandOf(*adult, true)->Child(), nullptr);
    EXPECT_EQ(adult->partsData.Exists(), false) << "cleared once applied";
    // Compared as text, so it also shows what is left out: the empty left hand adds no key, and
    // the mouth's saved child is not written back.
    EXPECT_EQ(adult->ToJSON()["parts"].ToString(), R"({"R_Hand":{"child":"room-ball"}})");
}

// The palette's animation selector, as the loader's palette offers it: a puff of particles.
class PuffSource : public engine::Component, public IPoofEffectSource {
public:
    // Hands out a plain pointer; ownership of the template stays with this component.
    const engine::SceneObject* PoofEffect() const override { return puff.get(); }
    std::unique_ptr<engine::SceneObject> puff;
};

TEST_F(CharacterTest, HidingOrShowingWhatAHandHoldsPuffsAtTheHandForASecondWhenThePaletteHasAPuff)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* rattle = Toy("Rattle", {8, -4, 0});
    Attach();
    Load();
    Steps(2);
    CharacterHand* hand = HandOf(*adult, true);
    ASSERT_TRUE(hand->OnHandleInteractee(rattle));
    // Counts the systems living in the world. The template is created outside the world, so it is
    // not counted and a result of 1 means one copy was made.
    auto puffs = [&] { return static_cast<int>(world.FindObjectsOfType<engine::ParticleSystem>().size()); };

    hand->SetActiveChild(false); // no loader: no puff
    EXPECT_EQ(puffs(), 0);
    hand->SetActiveChild(true);

    engine::SceneObject* loader = world.CreateObject("SceneBuilder");
    auto* builder = loader->AddComponent<Core::Systems::SceneBuilder>();
    auto* source = loader->AddComponent<PuffSource>();
    source->puff = std::make_unique<engine::SceneObject>("Puff");
    source->puff->AddComponent<engine::ParticleSystem>();
    builder->characterPalette = source;
    hand->SetActiveChild(false);
    auto made = world.FindObjectsOfType<engine::ParticleSystem>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->isPlaying());
    EXPECT_EQ(made[0]->transform().position(), hand->transform().position());
    // A frame is 0.05 s, so 19 frames are 0.95 s and the puff is still there; two more make 1.05 s
    // and it has to be gone.
    Steps(19);
    EXPECT_EQ(puffs(), 1);
    Steps(2);
    EXPECT_EQ(puffs(), 0);
    hand->SetActiveChild(true);
    EXPECT_EQ(puffs(), 1) << "and again when it comes back";
    // Hiding and showing change what is seen, not what is held.
    EXPECT_EQ(hand->Child(), rattle);
    world.DestroyImmediate(loader);
}

TEST_F(CharacterTest, TheMouthEatsOnlyEatablesAndNothingInBed)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    Receiver* bed = MakeReceiver("Bed", ID::BED, {10, -4, 0});
    auto* pebble = Toy("Pebble", {-8, -4, 0});
    auto* apple = Add<Snack>("Apple", {-10, -4, 0});
    auto* pear = Add<Snack>("Pear", {-12, -4, 0});
    Attach();
    GiveSound(CharacterMouth::DefaultEatingSound);
    Load();
    Steps(2);
    // Read once and dropped, so that sounds from loading do not turn up in the comparisons below.
    OneShots();
    CharacterMouth* mouth = MouthOf(*adult);
    engine::SceneObject* chewing = mouth->eatingAnimation.Get();
    ASSERT_FALSE(chewing->activeSelf()) << "hidden from the start";

    EXPECT_FALSE(mouth->OnHandleInteractee(pebble));
    EXPECT_FALSE(mouth->OnHandleInteractee(nullptr));
    adult->SimulateInteractionWith(bed);
    ASSERT_EQ(adult->currentBed(), bed);
    EXPECT_FALSE(mouth->OnHandleInteractee(apple)) << "in bed";
    // Covers all three refusals above, the pebble, the null and the apple in bed: none of them may
    // make a sound.
    EXPECT_TRUE(OneShots().empty());

    adult->OnSelected(); // picked out of bed it stands again
    EXPECT_EQ(adult->currentBed(), nullptr);
    EXPECT_TRUE(mouth->OnHandleInteractee(apple));
    EXPECT_EQ(OneShots(), std::vector<std::string>{CharacterMouth::DefaultEatingSound});
    // Eaten food is switched off and put in the trash list, not destroyed, which is why its
    // pointer can still be compared here.
    EXPECT_EQ(host->Trash()->list.size(), 1u);
    EXPECT_EQ(host->Trash()->list[0].Get(), apple);
    EXPECT_FALSE(apple->object()->activeSelf());
    EXPECT_TRUE(chewing->activeSelf());
    Steps(19); // 0.95 s
    EXPECT_TRUE(chewing->activeSelf());
    Steps(2);
    EXPECT_FALSE(chewing->activeSelf());
    // Once the chewing has ended the mouth takes the next food.
    EXPECT_TRUE(mouth->OnHandleInteractee(pear));
}

} // namespace
