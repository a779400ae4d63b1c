// The host's object registry: its walks see the registry as it was when they began, whatever their
// callbacks change, and the frame walk passes over resting objects of the default per-frame
// operation only where visiting them would have shown them nothing.
#include "scene_support.h"

#include "core/scene/iobject_registry.h"

using namespace engine;
using namespace coretest;

namespace {

// The default per-frame operation, registered as such.
class RestingToy : public IObject {
public:
    void Init() override {}
    void Hold(int pointer) { draggingPointerId = pointer; }
    void LetGo() { draggingPointerId = EMPTY; }
};
// Registered the same way but with a per-frame operation of its own: the type itself tells.
class WindUpToy : public RestingToy {
public:
    void IUpdate() override {}
};
// A subclass of a resting type that was never registered as one.
class UnlistedToy : public RestingToy {};

class RegistryTest : public SceneTest {
protected:
    RegistryTest()
    {
        IObjectRegistry::RegisterType<RestingToy>("RestingToy");
        IObjectRegistry::RegisterType<WindUpToy>("WindUpToy");
        BuildHost();
    }

    // Under the host but never handed to it: only the registry under test knows them.
    template <class T>
    T* Make(const std::string& name)
    {
        T* o = Add<T>(name, {0, 0, 0});
        names[o] = name;
        return o;
    }
    std::vector<std::string> Walked(const std::function<void(IObject&)>& during = {})
    {
        std::vector<std::string> seen;
        registry.Walk([&](IObject& o) {
            seen.push_back(names[&o]);
            if (during)
                during(o);
            return false;
        });
        return seen;
    }
    std::vector<std::string> WalkedActing(const std::function<void(IObject&)>& during = {})
    {
        std::vector<std::string> seen;
        registry.WalkActing([&](IObject& o) {
            seen.push_back(names[&o]);
            if (during)
                during(o);
            return false;
        });
        return seen;
    }
    using Names = std::vector<std::string>;

    IObjectRegistry registry;
    std::map<const IObject*, std::string> names;
};

TEST_F(RegistryTest, AWalkSeesTheRegistryAsItWasWhenItBegan)
{
    auto* a = Make<TestObject>("A");
    auto* b = Make<TestObject>("B");
    auto* c = Make<TestObject>("C");
    auto* d = Make<TestObject>("D");
    auto* e = Make<TestObject>("E");
    auto* late = Make<TestObject>("Late");
    auto* early = Make<TestObject>("Early");
    Attach();
    for (auto [key, o] : std::vector<std::pair<int, IObject*>>{{30, c}, {10, a}, {20, b}, {40, d}, {50, e}})
        ASSERT_TRUE(registry.try_emplace(key, o));
    EXPECT_FALSE(registry.try_emplace(20, c)) << "a live key keeps its object";

    Names seen = Walked([&](IObject& o) {
        if (&o != a)
            return;
        registry.erase(registry.find(30));  // C, out before its turn: skipped
        registry.erase(registry.find(20));  // B out and back (disabled and enabled again): still visited
        registry.try_emplace(20, b);
        registry.try_emplace(60, late);     // registered meanwhile: the next walk's
        registry.try_emplace(5, early);     // even below the walk's place
        world.DestroyImmediate(e->object()); // destroyed without leaving: skipped
    });
    EXPECT_EQ(seen, (Names{"A", "B", "D"}));
    EXPECT_EQ(Walked(), (Names{"Early", "A", "B", "D", "Late"}));
    EXPECT_EQ(registry.size(), 5u);
    EXPECT_FALSE(registry.contains(30));
    EXPECT_FALSE(registry.contains(50));

    // A walk stopped by its callback answers so; one inside a callback sees the same registry.
    Names inner;
    EXPECT_TRUE(registry.Walk([&](IObject& o) {
        if (&o == a)
            inner = Walked([&](IObject& i) {
                if (&i == a)
                    registry.erase(registry.find(40));
            });
        return &o == b;
    }));
    EXPECT_EQ(inner, (Names{"Early", "A", "B", "Late"}));
    EXPECT_EQ(Walked(), (Names{"Early", "A", "B", "Late"}));
}

TEST_F(RegistryTest, SlotsEmptiedUnderAWalkAreDroppedAfterItAndTheOrderHolds)
{
    std::vector<TestObject*> all;
    for (int i = 0; i < 100; ++i)
        all.push_back(Make<TestObject>("O" + std::to_string(i)));
    Attach();
    for (int i = 0; i < 100; ++i)
        registry.try_emplace(i, all[i]);
    Names seen = Walked([&](IObject& o) {
        if (&o == all[0])
            for (int i = 1; i < 100; ++i)
                if (i % 10)
                    registry.erase(registry.find(i));
    });
    EXPECT_EQ(seen, (Names{"O0", "O10", "O20", "O30", "O40", "O50", "O60", "O70", "O80", "O90"}));
    EXPECT_EQ(registry.size(), 10u);
    // Back under its old key after the slots went: in order again.
    registry.try_emplace(55, all[55]);
    EXPECT_EQ(Walked(), (Names{"O0", "O10", "O20", "O30", "O40", "O50", "O55", "O60", "O70", "O80", "O90"}));
    ASSERT_NE(registry.find(55), registry.end());
    EXPECT_EQ(registry.find(55)->second.Get(), all[55]);
}

TEST_F(RegistryTest, TheFrameWalkVisitsWhatCanActAndEachSeesWhatAWalkOfAllWouldShowIt)
{
    auto* resting = Make<RestingToy>("Resting");
    auto* picked = Make<RestingToy>("Picked");
    auto* windUp = Make<WindUpToy>("WindUp");
    auto* unlisted = Make<UnlistedToy>("Unlisted");
    auto* plain = Make<TestObject>("Plain");
    auto* heldFirst = Make<RestingToy>("HeldFirst");
    Attach();
    ASSERT_TRUE(IObjectRegistry::HasDefaultUpdate(typeid(RestingToy)));
    ASSERT_FALSE(IObjectRegistry::HasDefaultUpdate(typeid(WindUpToy)));
    heldFirst->Hold(4);
    int key = 0;
    for (IObject* o : std::vector<IObject*>{plain, resting, picked, windUp, unlisted, heldFirst})
        registry.try_emplace(key += 10, o);
    EXPECT_EQ(WalkedActing(), (Names{"Plain", "WindUp", "Unlisted", "HeldFirst"}));
    EXPECT_EQ(Walked(), (Names{"Plain", "Resting", "Picked", "WindUp", "Unlisted", "HeldFirst"}));

    // Taken and let go by earlier objects' work in the same walk, before their turns.
    picked->Hold(0);
    registry.MarkHeld(30, picked);
    EXPECT_EQ(WalkedActing([&](IObject& o) {
                  if (&o == plain) {
                      resting->Hold(1);
                      registry.MarkHeld(20, resting);
                      heldFirst->LetGo();
                  }
              }),
              (Names{"Plain", "Resting", "Picked", "WindUp", "Unlisted"}));
    resting->LetGo();
    picked->LetGo();
    EXPECT_EQ(WalkedActing(), (Names{"Plain", "WindUp", "Unlisted"}));
    // Marked again after it was dropped from the walk.
    picked->Hold(2);
    registry.MarkHeld(30, picked);
    EXPECT_EQ(WalkedActing(), (Names{"Plain", "Picked", "WindUp", "Unlisted"}));

    // A long run of resting toys, one held among them (the walk skips them several at a time).
    std::vector<RestingToy*> shelf;
    for (int i = 0; i < 20; ++i)
        shelf.push_back(Make<RestingToy>("Shelf" + std::to_string(i)));
    for (int i = 0; i < 20; ++i)
        registry.try_emplace(100 + i, shelf[i]);
    shelf[17]->Hold(3);
    registry.MarkHeld(117, shelf[17]);
    EXPECT_EQ(WalkedActing(), (Names{"Plain", "Picked", "WindUp", "Unlisted", "Shelf17"}));
}

} // namespace
