#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/register/register_engine.h"

using namespace engine;

namespace {

std::vector<std::string> journal;

// Idle loops with an event half-way; Open plays once and goes back to Idle at its end; Closed has
// no clip; Wave is a short loop with an event at its start. Layer 1 is a hand layer.
const char* DOOR = R"({
  "layers": [
    {"name": "Base", "defaultState": "Idle", "states": [
      {"name": "Idle", "length": 1.0, "loop": true,
       "events": [{"time": 0.5, "function": "AE_Step", "int": 7}]},
      {"name": "Open", "length": 0.5, "behaviours": ["Journal"],
       "events": [{"time": 0.25, "function": "OnOpen", "string": "door"}]},
      {"name": "Closed", "behaviours": ["Journal"]},
      {"name": "Wave", "length": 0.25, "loop": true,
       "events": [{"time": 0, "function": "Tick", "float": 0.5}, {"time": 0.125, "function": "Nobody"}]}
    ]},
    {"name": "Hand", "states": [{"name": "Rest", "length": 2}]}
  ],
  "parameters": [
    {"name": "open", "type": "trigger"},
    {"name": "isClosed", "type": "bool"},
    {"name": "offset", "type": "float", "default": 1.5},
    {"name": "count", "type": "int", "default": 3}
  ],
  "transitions": [
    {"layer": 0, "from": "Idle", "to": "Open", "trigger": "open"},
    {"layer": 0, "from": "Open", "to": "Idle", "atEnd": true},
    {"layer": 0, "from": "any", "to": "Closed", "bool": "isClosed", "value": true}
  ]
})";

class JournalBehaviour : public StateBehaviour {
public:
    void OnStateEnter(Animator& a, const std::string& state, int layer) override
    {
        journal.push_back("enter " + state + " " + std::to_string(layer) + " " + a.GetCurrentStateName(layer));
    }
    void OnStateExit(Animator&, const std::string& state, int layer) override
    {
        journal.push_back("exit " + state + " " + std::to_string(layer));
    }
};

// Receives the door's events as named methods, the way game components do.
class Receiver : public Component {
public:
    std::vector<std::string> calls;
    std::function<void()> onStep; // lets a test act from inside an event

    void OnCreated() override
    {
        RegisterMethod("AE_Step", std::function<void(const MessageArg&)>([this](const MessageArg& a) {
            calls.push_back("step " + std::to_string(std::get<int>(a)));
            if (auto fn = onStep) // a copy: the call may destroy this component
                fn();
        }));
        RegisterMethod("OnOpen", std::function<void(const MessageArg&)>([this](const MessageArg& a) {
            calls.push_back("open " + std::get<std::string>(a));
        }));
        RegisterMethod("Tick", std::function<void(const MessageArg&)>([this](const MessageArg& a) {
            calls.push_back("tick " + std::to_string(std::get<float>(a)).substr(0, 3));
        }));
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        RegisterAnimationComponents();
        ComponentRegistry::Register<Receiver>("Receiver");
        Animator::RegisterBehaviour("Journal", [] { return std::make_unique<JournalBehaviour>(); });
        world.SetFixedDeltaTime(0.125f); // exact in binary: state ends fall on frame boundaries
        world.CreateScene("Test");
        door = AnimatorController::FromJson(DOOR, "door");
        object = world.CreateObject("Door");
        receiver = object->AddComponent<Receiver>();
        animator = object->AddComponent<Animator>();
        animator->SetController(door);
    }
    std::shared_ptr<AnimatorController> door;
    World world;
    SceneObject* object = nullptr;
    Receiver* receiver = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PlayTakesEffectAtOnce)
{
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateLength(), 1.0f);
    EXPECT_EQ(animator->GetCurrentStateName(1), "Rest");

    animator->Play("Open");
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_FLOAT_EQ(animator->GetCurrentStateLength(), 0.5f);
    animator->Play("Closed");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateLength(), 0.0f); // no clip

    animator->Play("Idle", 0, 1.5f);
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), 1.5f);
    animator->Play("Open", 0, 3.0f); // a clip that does not loop cannot be past its end
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(), 1.0f);

    LogCapture log;
    animator->Play("Nowhere");
    animator->Play("Idle", 5);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_EQ(animator->GetCurrentStateName(9), "");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateLength(9), 0.0f);
}

TEST_F(AnimatorTest, ActivationRestartsTheDefaultStateAndParameters)
{
    animator->Play("Open");
    animator->SetFloat("offset", 9);
    object->SetActive(false);
    EXPECT_TRUE(animator->IsInState("Open"));
    object->SetActive(true);
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_FLOAT_EQ(animator->GetCurrentStateLength(), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("offset"), 1.5f);

    // A copy gets the controller through its field and starts fresh, whatever the original plays.
    animator->Play("Open");
    SceneObject* copy = world.Instantiate(*object);
    auto* copied = copy->GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->controller(), door);
    EXPECT_TRUE(copied->IsInState("Idle"));
}

TEST_F(AnimatorTest, ParametersIgnoreUnknownNamesAndOtherTypes)
{
    animator->SetTrigger("");
    animator->SetTrigger("nothing");
    animator->ResetTrigger("");
    animator->SetBool("offset", true); // a float, not a bool
    animator->SetInteger("isClosed", 1);
    EXPECT_FALSE(animator->GetBool("offset"));
    EXPECT_FALSE(animator->GetBool("isClosed"));
    EXPECT_FLOAT_EQ(animator->GetFloat("offset"), 1.5f);
    EXPECT_EQ(animator->GetInteger("count"), 3);
    animator->SetInteger("count", 4);
    EXPECT_EQ(animator->GetInteger("count"), 4);
    world.RunFrames(2);
    EXPECT_TRUE(animator->IsInState("Idle"));

    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
    animator->SetLayerWeight(1, 3.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.0f);

    // Without a controller everything is harmless and reads as nothing.
    auto* bare = world.CreateObject("Bare")->AddComponent<Animator>();
    bare->SetTrigger("open");
    bare->Play("Idle");
    world.Step();
    EXPECT_EQ(bare->GetCurrentStateName(), "");
    EXPECT_EQ(bare->layerCount(), 0);
}

TEST_F(AnimatorTest, TriggerTransitionFromANamedStateThenBackAtTheClipsEnd)
{
    animator->SetTrigger("open");
    world.Step();
    EXPECT_TRUE(animator->IsInState("Open"));
    // Open lasts 0.5 s = 4 frames; the 4th frame reaches its end and takes the transition.
    world.RunFrames(3);
    EXPECT_TRUE(animator->IsInState("Open"));
    world.Step();
    EXPECT_TRUE(animator->IsInState("Idle"));
    // The trigger was used up.
    world.RunFrames(3);
    EXPECT_TRUE(animator->IsInState("Idle"));

    // A trigger that no transition of the current state uses waits for one.
    animator->Play("Open");
    animator->SetTrigger("open");
    world.Step();
    EXPECT_TRUE(animator->IsInState("Open"));
    world.RunFrames(3); // back to Idle at Open's end, where the waiting trigger fires next frame
    EXPECT_TRUE(animator->IsInState("Idle"));
    world.Step();
    EXPECT_TRUE(animator->IsInState("Open"));
    animator->ResetTrigger("open");
}

TEST_F(AnimatorTest, BoolTransitionFromAnyHoldsItsStateWithoutRestarting)
{
    animator->Play("Open");
    world.Step();
    animator->SetBool("isClosed", true);
    world.Step();
    EXPECT_TRUE(animator->IsInState("Closed"));
    journal.clear();
    world.RunFrames(3);
    EXPECT_TRUE(animator->IsInState("Closed"));
    EXPECT_TRUE(journal.empty());
    // "any" wins over the state's own transitions: Open cannot be reached while the bool holds.
    animator->Play("Idle");
    animator->SetTrigger("open");
    world.Step();
    EXPECT_TRUE(animator->IsInState("Closed"));
}

TEST_F(AnimatorTest, NonLoopingStateStaysAtItsEnd)
{
    world.RunFrames(40); // 5 s on a 2 s clip of layer 1
    EXPECT_TRUE(animator->IsInState("Rest", 1));
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(1), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(0), 5.0f); // Idle looped five times
    animator->SetEnabled(false);
    world.RunFrames(4);
    EXPECT_FLOAT_EQ(animator->GetCurrentNormalizedTime(0), 5.0f);
}

TEST_F(AnimatorTest, EventsReachRegisteredMethodsOncePerPass)
{
    struct Case {
        const char* state;
        int frames;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        // Idle loops each second, its event at 0.5: two passes in 2 s.
        {"Idle", 16, {"step 7", "step 7"}},
        // Plays once (then Idle, whose event is not reached in 0.75 s).
        {"Open", 6, {"open door"}},
        // An event at time 0 fires on entry and at the start of every later pass: 0, .25, .5, .75, 1.
        {"Wave", 8, {"tick 0.5", "tick 0.5", "tick 0.5", "tick 0.5", "tick 0.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        LogCapture log;
        receiver->calls.clear();
        animator->Play(c.state);
        world.RunFrames(c.frames);
        EXPECT_EQ(receiver->calls, c.calls);
        // Wave's second event has no receiver: reported once, not once per pass.
        EXPECT_EQ(log.Count("Nobody"), std::string(c.state) == "Wave" ? 1 : 0);
    }
}

TEST_F(AnimatorTest, ReceiverThatPlaysOrDestroysStopsTheEvaluation)
{
    receiver->onStep = [this] { animator->Play("Closed"); };
    animator->Play("Idle", 0, 0.4f);
    world.Step();
    EXPECT_TRUE(animator->IsInState("Closed"));
    EXPECT_EQ(receiver->calls.size(), 1u);

    // Destroyed from inside its own event: nothing may touch the animator afterwards.
    receiver->onStep = [this] { world.DestroyImmediate(object); };
    animator->Play("Idle", 0, 0.4f);
    world.Step();
    EXPECT_EQ(world.Find("Door"), nullptr);
}

TEST_F(AnimatorTest, BehavioursHearEnterAndExit)
{
    animator->Play("Open");
    EXPECT_TRUE(journal.empty()); // callbacks run when the animator is next evaluated
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Open 0 Open"}));
    world.RunFrames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Open 0 Open", "exit Open 0"}));
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_NE(animator->GetBehaviour<JournalBehaviour>(), nullptr);

    // Playing the state again restarts it: exit, then enter.
    animator->Play("Open");
    world.Step();
    journal.clear();
    animator->Play("Open");
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"exit Open 0", "enter Open 0 Open"}));

    // Each animator has its own instances.
    auto* other = world.CreateObject("Other")->AddComponent<Animator>();
    other->SetController(door);
    EXPECT_NE(other->GetBehaviour<JournalBehaviour>(), animator->GetBehaviour<JournalBehaviour>());
}

TEST(AnimatorControllerTest, BadReferencesAreDroppedWithOneLineEach)
{
    struct Case {
        const char* name;
        const char* json;
        int lines;
        int layers;
        int transitions;
        const char* start; // layer 0's state on start
    };
    std::vector<Case> cases = {
        {"missing default", R"({"layers":[{"name":"B","defaultState":"Gone","states":[{"name":"A"},{"name":"C"}]}]})",
         1, 1, 0, "A"},
        {"missing target",
         R"({"layers":[{"states":[{"name":"A"}]}],"parameters":[{"name":"t","type":"trigger"}],
             "transitions":[{"from":"A","to":"Gone","trigger":"t"},{"from":"any","to":"A","trigger":"t"}]})",
         1, 1, 1, "A"},
        {"missing parameter", R"({"layers":[{"states":[{"name":"A"}]}],"transitions":[{"to":"A","bool":"b"}]})", 1, 1,
         0, "A"},
        {"not json", "{\"layers\": [", 1, 0, 0, ""},
        {"not an object", "[1, 2]", 1, 0, 0, ""},
        {"fine", DOOR, 0, 2, 3, "Idle"},
    };
    const std::string deep = R"({"layers": [{"states": [{"name": "A", "events": )" + std::string(100000, '[') +
                             std::string(100000, ']') + "}]}]}";
    cases.push_back({"nested past the reader", deep.c_str(), 1, 0, 0, ""});
    RegisterAnimationComponents();
    World world;
    world.CreateScene("Test");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto controller = AnimatorController::FromJson(c.json, c.name);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(static_cast<int>(log.lines().size()), c.lines);
        EXPECT_EQ(static_cast<int>(controller->layers().size()), c.layers);
        EXPECT_EQ(static_cast<int>(controller->transitions().size()), c.transitions);
        auto* a = world.CreateObject(c.name)->AddComponent<Animator>();
        a->SetController(controller);
        EXPECT_EQ(a->GetCurrentStateName(), c.start);
        a->SetTrigger("t");
        world.Step();
    }
}

// Numbers past the int range, as a damaged file holds them, clamp to its ends (the sanitizer build
// stops on the unclamped conversion).
TEST(AnimatorControllerTest, HugeNumbersInIntPlacesClampToTheIntRange)
{
    LogCapture log;
    auto c = AnimatorController::FromJson(R"({
      "layers": [{"states": [{"name": "A", "length": 1,
                              "events": [{"time": 0, "function": "F", "int": -1e300}]}]}],
      "parameters": [{"name": "n", "type": "int", "default": 1e300},
                     {"name": "s", "type": "int", "default": "1e999"}],
      "transitions": [{"layer": 1e300, "to": "A"}, {"layer": "-1e999", "to": "A"}]
    })", "huge");
    ASSERT_EQ(c->parameters().size(), 2u);
    EXPECT_EQ(c->parameters()[0].defaultInt, std::numeric_limits<int>::max());
    EXPECT_EQ(c->parameters()[1].defaultInt, std::numeric_limits<int>::max());
    ASSERT_EQ(c->layers().at(0).states.at(0).events.size(), 1u);
    EXPECT_EQ(std::get<int>(c->layers()[0].states[0].events[0].argument), std::numeric_limits<int>::min());
    EXPECT_TRUE(c->transitions().empty());
    EXPECT_TRUE(log.Contains("no layer 2147483647"));
    EXPECT_TRUE(log.Contains("no layer -2147483648"));

    RegisterAnimationComponents();
    World world;
    world.CreateScene("Test");
    auto* d = world.CreateObject("director")->AddComponent<PlayableDirector>();
    d->SetWrapMode(DirectorWrapMode::Loop);
    const FieldInfo* wrap = ComponentRegistry::Find("PlayableDirector")->FindField("wrapMode");
    for (double huge : {1e300, -1e300}) {
        EXPECT_FALSE(wrap->read(*d, huge, {}));
        EXPECT_EQ(d->wrapMode(), DirectorWrapMode::Loop);
    }
}

TEST(PlayableDirectorTest, PlaysForItsDurationThenWrapsAsAsked)
{
    struct Case {
        const char* wrapMode;
        bool playingAfter;
        float timeAfter;
    };
    // A 0.5 s timeline after 0.75 s of frames.
    const std::vector<Case> cases = {{"None", false, 0.0f}, {"Hold", true, 0.5f}, {"Loop", true, 0.25f}};
    RegisterAnimationComponents();
    World world;
    world.SetFixedDeltaTime(0.125f);
    world.CreateScene("Test");
    const ComponentType* type = ComponentRegistry::Find("PlayableDirector");
    ASSERT_NE(type, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrapMode);
        auto* d = world.CreateObject(c.wrapMode)->AddComponent<PlayableDirector>();
        ASSERT_TRUE(type->FindField("wrapMode")->read(*d, c.wrapMode, {}));
        ASSERT_TRUE(type->FindField("duration")->read(*d, 0.5, {}));
        EXPECT_EQ(d->state(), PlayState::Paused);
        d->Play();
        world.RunFrames(3);
        EXPECT_EQ(d->state(), PlayState::Playing);
        EXPECT_FLOAT_EQ(d->time(), 0.375f);
        world.RunFrames(3);
        EXPECT_EQ(d->state() == PlayState::Playing, c.playingAfter);
        EXPECT_FLOAT_EQ(d->time(), c.timeAfter);
        d->Stop();
        EXPECT_EQ(d->state(), PlayState::Paused);
        EXPECT_FLOAT_EQ(d->time(), 0.0f);
    }

    // Playing an asset takes its duration.
    auto* d = world.CreateObject("juicer")->AddComponent<PlayableDirector>();
    d->Play(TimelineAsset::WithDuration("pour", 0.25f));
    EXPECT_FLOAT_EQ(d->duration(), 0.25f);
    world.RunFrames(2);
    EXPECT_EQ(d->state(), PlayState::Paused);
}

TEST(EngineRegistryTest, RegistersAnimationAndAudioTypes)
{
    RegisterEngineComponents();
    for (const char* name : {"Animator", "PlayableDirector", "AudioSource", "AudioListener"})
        EXPECT_NE(ComponentRegistry::Find(name), nullptr) << name;
    EXPECT_NE(ComponentRegistry::Find("Animator")->FindField("controller"), nullptr);
    EXPECT_NE(ComponentRegistry::Find("AudioSource")->FindField("playOnAwake"), nullptr);
}

} // namespace
