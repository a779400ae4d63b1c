#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/content/standard_loaders.h"
#include "engine/core/log.h"
#include "support/temp_content.h"

using namespace engine;

TEST(StandardLoadersTest, ClipsAndControllersLoadByPathWithoutExtension)
{
    TempContent content;
    content.Write("Resources/Sounds/pick up.clip", R"({"length": 0.5})");
    content.Write("Resources/Sounds/broken.clip", R"({"long": 1})");
    content.Write("Resources/Anim/Door.controller",
                  R"({"layers":[{"name":"Base","defaultState":"Closed","states":[{"name":"Closed"},{"name":"Open","length":0.5}]}]})");
    Resources::SetContentRoot(content.path());
    Resources::ClearCache();
    RegisterStandardLoaders();

    auto clip = Resources::Load<AudioClip>("Sounds/pick up");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->path(), "Sounds/pick up");

    LogCapture log;
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/broken"));
    EXPECT_TRUE(log.Contains("broken.clip"));
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/missing"));

    auto controller = Resources::Load<AnimatorController>("Anim/Door");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->layers().size(), 1u);
    Resources::ClearCache();
}
