/*
 * Exercises the engine core by building small object trees in a World, stepping frames and
 * comparing what ran with an expected list. Component hooks append to one global journal, which
 * the fixture clears before each test, while coroutine components write to a list that their own
 * fixture holds. Every frame lasts a fixed 0.1 seconds, so a wait can be turned into a number of
 * Step calls. Many tests clear the journal or list between stages, so that a comparison covers
 * only what the latest action caused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Global because hooks run inside the world and have no path to the fixture. It outlives each
// test, so it must be emptied before the next one.
std::vector<std::string> journal;

class Probe : public Component {
public:
    std::string label = "p";
    Ref<SceneObject> other;
    Ref<Probe> buddy;
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("label", &Probe::label);
        f.Field("other", &Probe::other);
        f.Field("buddy", &Probe::buddy);
    }
    void OnCreated() override { journal.push_back(label + ".created"); }
    void OnEnabled() override { journal.push_back(label + ".enabled"); }
    void OnFirstFrame() override { journal.push_back(label + ".first"); }
    void OnFrame() override { journal.push_back(label + ".frame"); }
    void OnDisabled() override { journal.push_back(label + ".disabled"); }
    void OnDestroyed() override { journal.push_back(label + ".destroyed"); }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        // Runs before each test in the same process, so registering the same name again has to be
        // harmless.
        ComponentRegistry::Register<Probe>("Probe");
        world.SetFixedDeltaTime(0.1f);
        world.CreateScene("Test");
    }
    // Names the object and its probe alike. Creation and first enabling are still journalled as
    // "p", so tests that compare labels step once and clear the journal first.
    Probe* MakeProbe(const std::string& label, SceneObject* parent = nullptr)
    {
        auto* o = world.CreateObject(label, parent);
        auto* p = o->AddComponent<Probe>();
        p->label = label; // hooks of AddComponent already ran with the default label
        return p;
    }
    World world;
};

TEST_F(CoreTest, LifecycleOrderAndDeferredDestroy)
{
    auto* o = world.CreateObject("a");
    auto* p = o->AddComponent<Probe>();
    // Both hooks run inside AddComponent, before any Step; the first-frame hook waits for the next
    // frame and then precedes the ordinary one.
    EXPECT_EQ(journal, (std::vector<std::string>{"p.created", "p.enabled"}));
    journal.clear();
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"p.first", "p.frame"}));
    journal.clear();

    // Raw pointers could not be examined once the object is gone; a Ref can still be asked whether
    // its target exists.
    Ref<Probe> ref = p;
    Ref<SceneObject> objRef = o;
    world.Destroy(o);
    EXPECT_TRUE(ref); // deferred to the end of the frame
    world.Step();
    // Destroy leaves the object one last full frame, then disables and destroys it as that Step
    // ends. There is no "p.first" because that hook already ran in the earlier Step.
    EXPECT_EQ(journal, (std::vector<std::string>{"p.frame", "p.disabled", "p.destroyed"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    EXPECT_THROW(ref->label, MissingReference);
}

TEST_F(CoreTest, DeactivateRunsDisabledAtOnceAndReactivateDoesNotRecreate)
{
    auto* p = MakeProbe("x");
    world.Step();
    journal.clear();
    p->object()->SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"x.disabled"}));
    world.Step();
    // Still only the "x.disabled" line: an inactive object gets no frame hooks.
    EXPECT_EQ(journal.size(), 1u);
    p->object()->SetActive(true);
    world.Step();
    // Reactivation repeats only the enabled hook; neither "x.created" nor "x.first" appears a
    // second time.
    EXPECT_EQ(journal, (std::vector<std::string>{"x.disabled", "x.enabled", "x.frame"}));
}

TEST_F(CoreTest, FrameHooksRunInInstanceIdOrderOverASnapshot)
{
    auto* a = MakeProbe("a");
    auto* b = MakeProbe("b");
    world.Step();
    journal.clear();
    // Re-enabling the older component must not move it behind the newer one.
    a->SetEnabled(false);
    a->SetEnabled(true);
    world.Step();
    // Toggling also journalled "a.disabled" and "a.enabled", so only the frame lines are kept for
    // the order check.
    std::vector<std::string> frames;
    for (auto& j : journal)
        if (j.ends_with(".frame"))
            frames.push_back(j);
    EXPECT_EQ(frames, (std::vector<std::string>{"a.frame", "b.frame"}));
    (void)b;
}

TEST_F(CoreTest, InstantiateRemapsInternalReferencesAndKeepsExternalOnes)
{
    auto* outside = world.CreateObject("outside");
    auto* root = world.CreateObject("root");
    auto* child = world.CreateObject("child", root);
    auto* rp = root->AddComponent<Probe>();
    auto* cp = child->AddComponent<Probe>();
    // These two references point inside the tree being cloned, so the clone must point at its own
    // child. The child's reference to outside leaves the tree and must stay as it is.
    rp->other = child;
    rp->buddy = cp;
    cp->other = outside;
    root->transform().SetPosition({1, 2, 3});

    SceneObject* copy = world.Instantiate(*root);
    EXPECT_EQ(copy->name(), "root(Clone)");
    // Only the root's name gains "(Clone)", so the copied child is still found under its old name.
    auto* copyChild = copy->transform().Find("child")->object();
    auto* rcopy = copy->GetComponent<Probe>();
    EXPECT_EQ(rcopy->other.Get(), copyChild);
    EXPECT_EQ(rcopy->buddy.Get(), copyChild->GetComponent<Probe>());
    EXPECT_EQ(copyChild->GetComponent<Probe>()->other.Get(), outside);
    EXPECT_EQ(copy->transform().position(), (Vector3{1, 2, 3}));
}

TEST_F(CoreTest, TransformHierarchyAndPaths)
{
    auto* a = world.CreateObject("a");
    auto* b = world.CreateObject("b", a);
    auto* c = world.CreateObject("c", b);
    a->transform().SetLocalPosition({10, 0, 0});
    a->transform().SetLocalScale({2, 2, 1});
    b->transform().SetLocalPosition({1, 1, 0});
    EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
    EXPECT_EQ(a->transform().Find("b/x"), nullptr);
    // The parent's scale applies before its offset: x is 10 + 2 * 1 = 12 and y is 0 + 2 * 1 = 2.
    EXPECT_EQ(b->transform().position(), (Vector3{12, 2, 0}));
    // Sets a world position, so the local one has to be solved through b: (0 - 12) / 2 = -6 for x.
    // That round trip is why the check allows a small error.
    c->transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(c->transform().position().x, 0.f, 1e-5f);
    // Detaching keeps the world position. Had the local value been kept instead, x would become
    // -6.
    c->transform().SetParent(nullptr);
    EXPECT_NEAR(c->transform().position().x, 0.f, 1e-5f);
    EXPECT_EQ(c->transform().parent(), nullptr);
}

TEST_F(CoreTest, ComponentLookups)
{
    auto* a = world.CreateObject("a");
    auto* b = world.CreateObject("b", a);
    auto* c = world.CreateObject("c", b);
    auto* pc = c->AddComponent<Probe>();
    // Deactivating b also hides c below it, so the default search from a finds nothing until
    // inactive objects are included.
    b->SetActive(false);
    EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Probe>(Inactive::Include), pc);
    // The upward search begins at the component's own object, so c's Transform is found before
    // those of b and a.
    EXPECT_EQ(pc->GetComponentInParent<Transform>(), &c->transform());
    EXPECT_EQ(a->GetComponentsInChildren<Transform>(Inactive::Include).size(), 3u);
}

TEST_F(CoreTest, TreeWalksGoInChildOrderAndFollowTheVisitorsAnswer)
{
    // r(a(a1, a2), b(b1))
    auto* r = world.CreateObject("r");
    auto* a = world.CreateObject("a", r);
    world.CreateObject("a1", a);
    world.CreateObject("a2", a);
    auto* b = world.CreateObject("b", r);
    world.CreateObject("b1", b);
    // Runs the given walk with a visitor that appends each name, separated by spaces. That visitor
    // returns nothing, so a wrapping visitor is needed to steer the walk with a WalkStep.
    auto names = [&](auto walk) {
        std::string out;
        walk([&](SceneObject& o) { out += (out.empty() ? "" : " ") + o.name(); });
        return out;
    };
    EXPECT_EQ(names([&](auto add) { WalkTree(*r, add); }), "r a a1 a2 b b1");
    EXPECT_EQ(names([&](auto add) { WalkTreeChildrenFirst(*r, add); }), "a1 a2 a b1 b r");
    EXPECT_EQ(names([&](auto add) {
                  WalkTree(*r, [&](SceneObject& o) {
                      add(o);
                      // Over skips a1 and a2 but still moves on to a's sibling b.
                      return o.name() == "a" ? WalkStep::Over : WalkStep::Into;
                  });
              }),
              "r a b b1");
    EXPECT_EQ(names([&](auto add) {
                  WalkTree(*r, [&](SceneObject& o) {
                      add(o);
                      // Stop ends the whole walk, not just this branch: a1 was already added,
                      // while a2, b and b1 are never reached.
                      return o.name() == "a1" ? WalkStep::Stop : WalkStep::Into;
                  });
              }),
              "r a a1");
    // A visitor may walk a tree of its own: each walk keeps its own stack.
    std::vector<int> inner;
    WalkTree(static_cast<const SceneObject&>(*r), [&](const SceneObject&) {
        int n = 0;
        WalkTree(*b, [&](SceneObject&) { ++n; });
        inner.push_back(n);
    });
    // Six objects are visited by the outer walk, and each time the inner walk counts two, b and
    // b1.
    EXPECT_EQ(inner, std::vector<int>(6, 2));
}

// ---------------------------------------------------------------- each-frame work

TEST_F(CoreTest, PhaseHooksChangedWhileTheyRunBehaveAsOverASnapshot)
{
    LogCapture log;
    std::vector<std::string> ran;
    // Captured by reference because the hook needs its own id, which is known only after
    // AddFrameHook returns. The hook first runs in Step, when the id is set.
    int self = 0;
    int removedLater = 0;
    bool changed = false;
    self = world.AddFrameHook(FramePhase::Start, [&] {
        ran.push_back("self");
        world.RemoveFrameHook(self); // while it runs
    });
    world.AddFrameHook(FramePhase::Start, [&] {
        ran.push_back("changer");
        // Repeated on the second frame, when that hook is already gone, so removing an unknown id
        // must do no harm.
        world.RemoveFrameHook(removedLater); // later in this very pass
        // Returns the old value while setting the flag: false on the first pass, true afterwards.
        // Without it each frame would add another 64 hooks.
        if (std::exchange(changed, true))
            return;
        // Enough to move the list's storage, were they put in it during the walk.
        for (int i = 0; i < 64; ++i)
            world.AddFrameHook(FramePhase::Start, [&] { ran.push_back("new start"); });
        world.AddFrameHook(FramePhase::End, [&] { ran.push_back("new end"); });
        int gone = world.AddFrameHook(FramePhase::Start, [&] { ran.push_back("never"); });
        world.RemoveFrameHook(gone);
    });
    removedLater = world.AddFrameHook(FramePhase::Start, [&] { ran.push_back("removed"); });
    world.AddFrameHook(FramePhase::Start, [] { throw std::runtime_error("hook fails"); });
    world.AddFrameHook(FramePhase::Start, [&] { ran.push_back("tail"); });

    world.Step();
    // Added ones wait for the next pass of their phase (a later phase's comes this frame); removed
    // ones do not run after their removal; a throwing one is logged and the rest go on.
    EXPECT_EQ(ran, (std::vector<std::string>{"self", "changer", "tail", "new end"}));
    EXPECT_TRUE(log.HasLine("Exception in a frame hook: hook fails"));

    ran.clear();
    world.Step();
    std::vector<std::string> second{"changer", "tail"};
    // The second frame runs the two surviving old hooks, then the 64 added ones in order of
    // addition, and the single end hook last.
    second.insert(second.end(), 64, "new start");
    second.push_back("new end");
    EXPECT_EQ(ran, second);
}

// Overrides declared every way a class may declare them.
class PrivateFrame : public Component {
public:
    int frames = 0;

private:
    // Private on purpose: the override must be detected and called although outside code cannot
    // name it.
    void OnFrame() override { ++frames; }
};
class LateOnly : public Component {
public:
    void OnLateFrame() override {}
};
class InheritsFrame : public Probe {};
// Component declares the hooks itself, yet counts as having none; only an override in a derived
// class sets a bit. These checks run at compile time, so a mistake stops the build.
static_assert(FrameHooksOf<Component>() == 0);
static_assert(FrameHooksOf<Transform>() == 0);
static_assert(FrameHooksOf<PrivateFrame>() == FrameHooks::ON_FRAME);
static_assert(FrameHooksOf<LateOnly>() == FrameHooks::ON_LATE_FRAME);
// An override inherited from Probe counts too. Probe's first-frame hook adds no bit of its own.
static_assert(FrameHooksOf<InheritsFrame>() == FrameHooks::ON_FRAME);

TEST_F(CoreTest, EveryWayOfMakingAComponentKeepsItsEachFrameHook)
{
    ComponentRegistry::Register<PrivateFrame>("PrivateFrame");
    auto* byClass = world.CreateObject("class")->AddComponent<PrivateFrame>();
    // Of a class the world cannot know here: every hook is called.
    auto* byPointer =
        static_cast<PrivateFrame*>(world.CreateObject("pointer")->AddComponent(std::make_unique<PrivateFrame>()));
    // Cloned before any Step, while the source's count is still 0, so all three components should
    // reach 2 together.
    auto* byRegistry = world.Instantiate(*byClass->object())->GetComponent<PrivateFrame>();
    world.Step();
    world.Step();
    for (PrivateFrame* c : {byClass, byPointer, byRegistry})
        EXPECT_EQ(c->frames, 2) << c->name();
}

// ---------------------------------------------------------------- routines

class Runner : public Component {
public:
    // Borrowed, and null until MakeRunner sets it, which must happen before a routine that writes
    // to it starts.
    std::vector<std::string>* log = nullptr;
    // The name is taken by value so that it lives in the coroutine frame. A reference to the
    // caller's temporary string would dangle after the first wait.
    Routine Steps(std::string name, float wait)
    {
        log->push_back(name + ":start");
        co_await Seconds{wait};
        log->push_back(name + ":" + std::to_string(Time::frameCount()));
    }
    Routine Throws()
    {
        // Waiting first makes the throw happen in a later frame instead of inside StartCoroutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    Routine Catches()
    {
        try {
            // The inner routine's exception surfaces at this await, so an ordinary catch handles
            // it a frame after the start.
            co_await Throws();
        } catch (const std::runtime_error& e) {
            log->push_back(std::string("caught ") + e.what());
        }
    }
    // Ticks once on starting and once per frame after that, so the line count shows how long it
    // stayed alive.
    Routine Forever()
    {
        for (;;) {
            log->push_back("tick");
            co_await NextFrame{};
        }
    }
};

class RoutineTest : public CoreTest {
protected:
    Runner* MakeRunner()
    {
        auto* r = world.CreateObject("runner")->AddComponent<Runner>();
        r->log = &lines;
        return r;
    }
    // Destroyed before the world, since derived members go first, so a Runner must not write to
    // its log during teardown.
    std::vector<std::string> lines;
};

TEST_F(RoutineTest, RunsToFirstWaitAtOnceAndZeroSecondsResumesNextFrame)
{
    auto* r = MakeRunner();
    r->StartCoroutine(r->Steps("a", 0));
    EXPECT_EQ(lines, (std::vector<std::string>{"a:start"}));
    world.Step();
    // Even a zero wait suspends, and it resumes during the first Step, where the frame count is 1.
    EXPECT_EQ(lines.back(), "a:1");
}

TEST_F(RoutineTest, SameFrameResumptionInStartOrder)
{
    auto* r = MakeRunner();
    r->StartCoroutine(r->Steps("a", 0.25f));
    r->StartCoroutine(r->Steps("b", 0.25f));
    // After 0.1 and 0.2 seconds the 0.25 wait is unfinished; the third frame reaches 0.3 and
    // resumes both.
    world.RunFrames(3);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "a:3");
    EXPECT_EQ(lines[3], "b:3");
}

TEST_F(RoutineTest, StoppedWithItsOwner)
{
    auto* r = MakeRunner();
    r->StartCoroutine(r->Forever());
    world.Step();
    r->object()->SetActive(false);
    world.RunFrames(3);
    // One tick from the start and one from the single Step; the three inactive frames add none.
    EXPECT_EQ(lines.size(), 2u);
    // Reactivating must not revive the stopped routine, or its ticks would push the final count
    // past 4.
    r->object()->SetActive(true);
    RoutineHandle none = r->StartCoroutine(r->Forever());
    EXPECT_TRUE(none);
    world.Destroy(r->object());
    world.RunFrames(3);
    EXPECT_EQ(lines.size(), 4u); // started (1), one more frame before the end-of-frame destroy
}

TEST_F(RoutineTest, NestedExceptionReachesTheAwaiterAndEscapesAreLogged)
{
    auto* r = MakeRunner();
    r->StartCoroutine(r->Catches());
    world.Step();
    EXPECT_EQ(lines, (std::vector<std::string>{"caught boom"}));

    LogCapture capture;
    // Nobody awaits this routine, so its exception ends up in the log and Step returns normally.
    r->StartCoroutine(r->Throws());
    world.Step();
    EXPECT_TRUE(capture.Contains("boom"));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectLogsAndDoesNothing)
{
    auto* r = MakeRunner();
    r->object()->SetActive(false);
    LogCapture capture;
    EXPECT_FALSE(r->StartCoroutine(r->Forever()));
    // Not even the first tick was written, so the body never began.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(RoutineTest, InvokeByName)
{
    auto* r = MakeRunner();
    int calls = 0;
    r->RegisterMethod("Ping", [&] { ++calls; });
    r->Invoke("Ping", 0.3f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    // Two frames make 0.2 seconds, short of 0.3. The next check comes after four frames, leaving a
    // frame to spare for rounding.
    world.RunFrames(2);
    EXPECT_EQ(calls, 0);
    world.RunFrames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(r->IsInvoking("Ping"));
    r->InvokeRepeating("Ping", 0.1f, 0.1f);
    world.RunFrames(3);
    r->CancelInvoke("Ping");
    world.RunFrames(3);
    // One call from the single Invoke plus three repeats, one for each 0.1 second frame; the three
    // frames after the cancel add nothing.
    EXPECT_EQ(calls, 4);
}

TEST_F(RoutineTest, MessagesReachRegisteredMethodsOnAncestorsAndDescendants)
{
    auto* top = world.CreateObject("top");
    auto* mid = world.CreateObject("mid", top);
    auto* leaf = world.CreateObject("leaf", mid);
    std::vector<std::string> got;
    for (auto* o : {top, mid, leaf}) {
        auto* c = o->AddComponent<Runner>();
        std::string n = o->name();
        // The name is captured by value because it ends with each loop turn, while the result list
        // is shared by reference. The explicit function type marks the method as taking an
        // argument.
        c->RegisterMethod("AE_Step", std::function<void(const MessageArg&)>([&got, n](const MessageArg& a) {
            got.push_back(n + "=" + std::to_string(std::get<int>(a)));
        }));
    }
    leaf->SendMessageUpwards("AE_Step", 1);
    top->BroadcastMessage("AE_Step", 2);
    // Both directions include the starting object: upwards goes from the leaf to the top, and the
    // broadcast goes from the top down.
    EXPECT_EQ(got, (std::vector<std::string>{"leaf=1", "mid=1", "top=1", "top=2", "mid=2", "leaf=2"}));
}

TEST(RandomTest, RangesAsDocumented)
{
    // A fixed seed makes the draws the same on each run.
    Random::Seed(7);
    bool sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        // The integer range leaves out its upper bound, so 2 is the largest result; the float
        // range below may return its upper bound.
        int v = Random::Range(0, 3);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3);
        float f = Random::Range(0.f, 1.f);
        EXPECT_GE(f, 0.f);
        EXPECT_LE(f, 1.f);
        sawMax |= v == 2;
    }
    EXPECT_TRUE(sawMax);
    // Equal bounds return that value, although a range without its upper end would be empty.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

} // namespace
