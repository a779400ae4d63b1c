// The credits scene as shipped: it loads without a problem, the roll creeps up, the stars respawn
// invisible until their button fades them in, and the sky's radio group keeps one toggle on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/content/standard_loaders.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/services/frame_services.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "shell/credits.h"

namespace {

TEST(CreditsSceneTest, LoadsCleanRollsAndFadesItsStarsIn)
{
    RegisterAllComponents();
    engine::Resources::SetContentRoot(std::string(PLIMBO_SOURCE_DIR) + "/content");
    engine::RegisterStandardLoaders();
    std::ifstream in(std::string(PLIMBO_SOURCE_DIR) + "/content/Scenes/Credits.json");
    std::stringstream ss;
    ss << in.rdbuf();
    engine::World world;
    // The expectations below count in steps of this length: 20 steps for the roll, 50 for the
    // fade. Changing it may mean retuning both.
    world.SetFixedDeltaTime(0.05f);
    engine::InstallFrameServices(world);
    engine::Scene& scene = world.CreateScene("Credits");
    // Capturing starts before the parse, so the check at the end covers messages from loading,
    // attaching and every step.
    engine::LogCapture log;
    engine::SceneFileContent content = engine::SceneFile::Parse(ss.str(), "Credits.json");
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content.problems, 0);
    // The roots are moved out here, so content.roots must not be read afterwards.
    world.AttachRoots(scene, std::move(content.roots));
    world.Step();

    auto* credits = world.FindObjectOfType<Credits>();
    auto* stars = world.FindObjectOfType<Stars>();
    auto* group = world.FindObjectOfType<RadioToggleGroup>();
    ASSERT_TRUE(credits && stars && group);
    ASSERT_TRUE(credits->TMP);
    EXPECT_EQ(credits->TMP->text, Credits::CreditsText());
    // The height is taken after the first step and compared as a difference, so the scene may
    // place the roll anywhere. A rise of 0.2 over 20 steps is 0.01 a step.
    const float y0 = credits->transform().position().y;
    for (int i = 0; i < 20; ++i)
        world.Step();
    EXPECT_NEAR(credits->transform().position().y - y0, 0.2f, 1e-3f);
    ASSERT_EQ(stars->stars.size(), 12u);
    ASSERT_TRUE(stars->stars[0].renderer);
    // By now 21 steps have run without a click, so an alpha of exactly 0 shows that the stars
    // don't fade in by themselves.
    EXPECT_EQ(stars->stars[0].renderer->color.a, 0.f);
    engine::Button* fadeIn = world.Find("Canvas/FadeInButton")->GetComponent<engine::Button>();
    // The click event is raised directly, so no pointer input or hit testing is involved.
    fadeIn->onClick.Invoke();
    for (int i = 0; i < 50; ++i)
        world.Step();
    EXPECT_GT(stars->stars[0].renderer->color.a, 0.9f);
    ASSERT_EQ(group->toggles.size(), 3u);
    // Nothing in the test touches a toggle, so this is the group's own initial choice.
    EXPECT_EQ(group->currentOn.Get(), group->toggles[0].Get());
    EXPECT_FALSE(log.Contains("error")) << "no content faults";
}

} // namespace
