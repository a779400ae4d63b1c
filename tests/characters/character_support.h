#pragma once
// Characters built in code the way the templates build them (a rig with the fist paths, "States",
// two hands and a mouth), receivers that answer as seats, beds, slides and trampolines, an eatable
// and a wear handler that journal what is asked of them.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "characters/character/animation_events_delegate.h"
#include "characters/character/character_behaviour.h"
#include "characters/character/character_hand.h"
#include "characters/character/character_mouth.h"
#include "characters/character/character_state.h"
#include "characters/character/register_characters.h"
#include "core/scene/character_links.h"
#include "core/scene/rest_points.h"
#include "core/scene_support.h"
#include "engine/animation/animator.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/resources.h"
#include "engine/io/files.h"
#include "engine/render/sprite_renderer.h"

namespace chartest {

// The triggers lead to states of their own, so a test reads which one fired from the state playing
// a frame later. Layers 1 and 2 are the arms.
inline const char* CONTROLLER = R"({
  "layers": [
    {"name": "Base", "defaultState": "Idle", "states": [
      {"name": "Idle", "length": 2, "loop": true},
      {"name": "idle_2", "length": 2, "loop": true},
      {"name": "Sitting", "length": 1, "loop": true},
      {"name": "SleepRight", "length": 1, "loop": true},
      {"name": "SleepLeft", "length": 1, "loop": true},
      {"name": "Dance", "length": 1, "loop": true,
       "events": [{"time": 0.5, "function": "SendEventUpwards", "string": "Step"}]}]},
    {"name": "LeftArm", "states": [{"name": "Hold"}]},
    {"name": "RightArm", "states": [{"name": "Hold"}]}
  ],
  "parameters": [
    {"name": "idle", "type": "trigger"}, {"name": "idle2", "type": "trigger"}, {"name": "sit", "type": "trigger"},
    {"name": "sleep-right", "type": "trigger"}, {"name": "sleep-left", "type": "trigger"},
    {"name": "offset", "type": "float"}
  ],
  "transitions": [
    {"from": "any", "to": "Idle", "trigger": "idle"}, {"from": "any", "to": "idle_2", "trigger": "idle2"},
    {"from": "any", "to": "Sitting", "trigger": "sit"}, {"from": "any", "to": "SleepRight", "trigger": "sleep-right"},
    {"from": "any", "to": "SleepLeft", "trigger": "sleep-left"}
  ]
})";

// Answers a release as a seat, back seat, slide, trampoline, bed, ground or counter would: takes
// the object as its child (unless `takes` is off). Its static-object guid is `staticGuid`.
class Receiver : public IEntity, public Core::Entities::IBedLink {
public:
    int kind = ID::CHAIR;
    bool takes = true;
    bool rightOriented = true;
    std::string staticGuid;

    void Init() override { id = kind; }
    bool OnHandleInteractee(IObject* o) override
    {
        coretest::Note(*this, "offered " + o->object()->name());
        if (takes)
            o->SetParent(this);
        return takes;
    }
    std::string GetPrefabGuidForStaticObject() override { return staticGuid; }
    bool RightOriented() const override { return rightOriented; }
};

// Something to eat.
class Snack : public coretest::TestObject, public Core::Entities::IEatableLink {};

// A wear slot that takes every object offered and journals it.
class WearSlot : public IWearHandler {
public:
    explicit WearSlot(std::string slot) : name(std::move(slot)) {}
    void Init(CharacterBehaviour&) override { journal.push_back(name + " init"); }
    bool Apply(IObject* wear) override
    {
        journal.push_back(name + " apply " + wear->object()->name());
        return true;
    }
    void OnRemoveExternally(IObject* wear) override { journal.push_back(name + " removed " + wear->object()->name()); }
    IObject* Current() const override { return nullptr; }
    engine::JsonNode ToJSON() override { return engine::JsonNode(name); }
    void FromJSON(engine::JsonNode node, CharacterBehaviour&) override { journal.push_back(name + " read " + node.AsString()); }
    void ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset>) override
    {
        journal.push_back(name + " asset " + std::string(entry));
    }

    std::string name;
    std::vector<std::string> journal;
};

class CharacterTest : public coretest::SceneTest {
protected:
    // Character units: the body box is 2 x 6 standing on the object's origin; the fists are 1.2 to
    // either side at height 3 and the mouth at 5, all 0.2 in front so that a toy released over a
    // hand meets the hand before the body.
    static constexpr engine::Vector3 LEFT_FIST{-1.2f, 3, -0.2f};
    static constexpr engine::Vector3 RIGHT_FIST{1.2f, 3, -0.2f};
    static constexpr engine::Vector3 MOUTH{0, 5, -0.2f};

    CharacterTest()
    {
        RegisterCharacterComponents();
        engine::ComponentRegistry::Register<Receiver>("Receiver");
        engine::ComponentRegistry::Register<Snack>("Snack");
        controller = engine::AnimatorController::FromJson(CONTROLLER, "Character.controller");
    }

    // A character under the host (or `parent`), built before Attach. A baby gets no hands or mouth.
    template <class C = CharacterBehaviour>
    C* MakeCharacter(const std::string& name, engine::Vector3 at, engine::SceneObject* parent = nullptr)
    {
        engine::SceneObject* o = Child(parent ? parent : hostObject, name, at);
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize({2, 6});
        box->SetOffset({0, 3});
        o->AddComponent<engine::SortingGroup>();
        o->AddComponent<Core::StateManagement::StateManager>();
        C* c = o->AddComponent<C>();
        c->Category = "Characters";
        c->SetGUID("guid-" + name);

        engine::SceneObject* rig = Child(o, "Rig", {0, 0, 0});
        rig->AddComponent<engine::Animator>()->SetController(controller);
        rig->AddComponent<AnimationEventsDelegate>();
        engine::SceneObject* body = Child(Child(rig, "Body_Transform", {0, 0, 0}), "Body_Anim", {0, 0, 0});
        Arm(body, "Left", "L", LEFT_FIST);
        Arm(body, "Right", "R", RIGHT_FIST);

        engine::SceneObject* states = Child(o, "States", {0, 0, 0});
        for (const char* s : CharacterBehaviour::STATES) {
            engine::SceneObject* so = Child(states, s, {0, 0, 0});
            if (std::string(s) == CharacterState::SLEEP) {
                so->AddComponent<CharacterStateSleep>();
                continue;
            }
            auto* touch = so->AddComponent<engine::BoxCollider2D>();
            touch->SetEnabled(false);
            touch->SetSize(std::string(s) == CharacterState::SIT ? engine::Vector2{2, 4} : engine::Vector2{2, 6});
            touch->SetOffset(std::string(s) == CharacterState::SIT ? engine::Vector2{0, 2} : engine::Vector2{0, 3});
            so->AddComponent<CharacterState>()->touchCollider = touch;
        }
        if constexpr (!std::is_base_of_v<BabyCharacterBehaviour, C>) {
            for (bool left : {true, false}) {
                auto* hand = Add<CharacterHand>(o, left ? "L_Hand" : "R_Hand", left ? LEFT_FIST : RIGHT_FIST, {0.8f, 0.8f});
                hand->isLeftHand = left;
            }
            auto* mouth = Add<CharacterMouth>(o, "Mouth", MOUTH, {0.6f, 0.4f});
            mouth->eatingAnimation = Child(mouth->object(), "Chewing", {0, 0, 0});
        }
        return c;
    }

    // A draggable toy under the host with a template guid.
    coretest::TestObject* Toy(const std::string& name, engine::Vector3 at, engine::SceneObject* parent = nullptr)
    {
        auto* toy = Add<coretest::TestObject>(parent ? parent : hostObject, name, at, {0.5f, 0.5f});
        toy->filter = {ID::CHARACTER_HAND, ID::GROUNDSURFACE, ID::GROUND};
        toy->SetGUID("guid-" + name);
        return toy;
    }

    Receiver* MakeReceiver(const std::string& name, int kind, engine::Vector3 at, engine::Vector2 size = {3, 3})
    {
        auto* r = Add<Receiver>(name, at, size);
        r->kind = kind;
        r->staticGuid = "static-" + name;
        return r;
    }

    static CharacterHand* HandOf(CharacterBehaviour& c, bool left)
    {
        for (auto& p : c.parts)
            if (auto* h = dynamic_cast<CharacterHand*>(p.Get()); h && h->IsLeftHand() == left)
                return h;
        return nullptr;
    }
    static CharacterMouth* MouthOf(CharacterBehaviour& c)
    {
        for (auto& p : c.parts)
            if (auto* m = dynamic_cast<CharacterMouth*>(p.Get()))
                return m;
        return nullptr;
    }
    static std::string StateOf(const CharacterBehaviour& c)
    {
        CharacterState* s = c.CurrentState();
        return s ? s->object()->name() : "<none>";
    }
    static engine::Animator& AnimatorOf(const CharacterBehaviour& c) { return *c.animator; }

    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world.Step();
    }

    std::shared_ptr<engine::AnimatorController> controller;

private:
    void Arm(engine::SceneObject* body, const std::string& side, const std::string& s, engine::Vector3 fist)
    {
        engine::SceneObject* o = Child(body, side + "_Front_UpperHand_Transform", {0, 0, 0});
        o = Child(o, s + "UHand_Anim", {0, 0, 0});
        o = Child(o, s + "LHand_Transform", {0, 0, 0});
        o = Child(o, s + "LHand_Anim", {0, 0, 0});
        o = Child(o, s + "FIST_Transform", fist);
        o = Child(o, s + "FIST_Anim", {0, 0, 0});
        o = Child(o, s + "GLOVE_Switchable", {0, 0, 0});
        o->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::CreateRectangle({0.5f, 0.5f}, engine::Color::White());
    }
};

// A fixture that reads the shipped content folder (its bundles and templates) while the test runs;
// the bundles it opened are unloaded and the folders put back after.
template <class Base>
class WithShippedContent : public Base {
protected:
    void SetUp() override
    {
        previousStreaming = engine::Files::StreamingAssetsPath();
        previousContent = engine::Resources::ContentRoot();
        const std::filesystem::path content = std::filesystem::path(PLIMBO_SOURCE_DIR) / "content";
        engine::Files::SetStreamingAssetsPath((content / "StreamingAssets").string());
        engine::Resources::SetContentRoot(content);
    }
    void TearDown() override
    {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Resources::ClearCache();
        engine::Files::SetStreamingAssetsPath(previousStreaming);
        engine::Resources::SetContentRoot(previousContent);
    }
    std::string previousStreaming;
    std::filesystem::path previousContent;
};

} // namespace chartest
