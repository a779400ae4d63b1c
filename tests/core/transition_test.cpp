// The creator's zoom-and-fade: twenty steps of 0.05 from the resting size to the close-up with the
// overlay turning opaque, and back.
#include <gtest/gtest.h>

#include "core/framework/transition_manager.h"
#include "core/scene/register_core.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/register/register_engine.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

namespace {

// An inert host: its overrides do nothing or return false or null, so the fade is the only thing
// that changes the camera and overlay here.
class FadeHost : public ISceneHost {
public:
    // The co_return is what makes this a coroutine, one that finishes without waiting for a frame.
    engine::Routine OnSceneLoaded(engine::JsonNode) override { co_return; }
    void OnSceneUnload() override {}
    bool OnBackButton() override { return false; }
    GameSystemHandler* PlayModeHandler() override { return nullptr; }
    CreatorSystemHandler* CreateModeHandler() override { return nullptr; }
};

TEST(TransitionTest, FadeOutZoomsInToThreeAndOpaqueInTwentyStepsAndFadeInReverses)
{
    engine::RegisterEngineComponents();
    engine::World world;
    world.SetFixedDeltaTime(0.05f);
    engine::Scene& scene = world.CreateScene("CharacterCreator");
    engine::SceneObject* hostObject = world.CreateObjectIn(scene, "Host");
    auto* host = hostObject->AddComponent<FadeHost>();
    auto* cam = world.CreateObject("Camera", hostObject)->AddComponent<engine::Camera>();
    cam->orthographicSize = TransitionManager::RESTING_SIZE;
    engine::SceneObject* go = world.CreateObjectIn(scene, "Transition");
    auto* fade = go->AddComponent<TransitionManager>();
    // The host and the overlay must be set before StartCoroutine, because the first step already
    // writes the overlay's alpha inside that call.
    fade->interactiveSystem = host;
    fade->image = world.CreateObject("Overlay", go)->AddComponent<engine::Image>();
    fade->image->color.a = 0;

    struct Case {
        const char* what;
        bool out;
        float size;
        float alpha;
    };
    // The order matters: nothing is reset between the cases, so "in" starts from the size 3 and
    // alpha 1 that "out" ended with.
    for (const Case& c : {Case{"out", true, 3.f, 1.f}, Case{"in", false, 7.68f, 0.f}}) {
        SCOPED_TRACE(c.what);
        engine::RoutineHandle h = fade->StartCoroutine(c.out ? fade->FadeOut() : fade->FadeIn());
        // The first step runs as the routine starts; nineteen frames later the twentieth has run.
        EXPECT_NEAR(fade->image->color.a, c.out ? 0.05f : 0.95f, 1e-5f);
        // For "out", alpha goes from 0.05 to 0.05 + 19 x 0.05 = 1; for "in", from 0.95 down to 0.
        for (int i = 0; i < 19; ++i)
            world.Step();
        EXPECT_NEAR(cam->orthographicSize, c.size, 1e-5f);
        EXPECT_NEAR(fade->image->color.a, c.alpha, 1e-6f);
        // After its twentieth step the routine is still suspended and needs one more resume to run
        // off its end.
        EXPECT_TRUE(world.IsRoutineRunning(h)) << "it ends on the frame after";
        world.Step();
        EXPECT_FALSE(world.IsRoutineRunning(h));
    }
}

} // namespace
