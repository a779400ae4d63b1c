#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/content/standard_loaders.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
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

TEST(StandardLoadersTest, SvgPicturesOfTheContentBecomeSpritesAtTheirDeclaredSize)
{
    TempContent content;
    content.Write("Resources/Pictures/Star.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" stroke-width="3">)"
                  R"(<rect x="0" y="0" width="20" height="20" fill="#FF0000"/></svg>)");
    content.Write("Resources/Pictures/Boxed.svg",
                  R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 8"><rect width="16" height="8"/></svg>)");
    content.Write("Resources/Pictures/Huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="900000" height="900000"></svg>)");
    content.Write("Resources/Pictures/Sizeless.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"></svg>)");
    content.Write("Resources/Pictures/Notes.svg", "just words");
    Resources::SetContentRoot(content.path());
    Resources::ClearCache();
    RegisterStandardLoaders();

    auto star = Resources::Load<Sprite>("Pictures/Star");
    ASSERT_TRUE(star);
    ASSERT_TRUE(star->texture());
    EXPECT_EQ(star->texture()->width(), 40) << "the root's width, not the stroke's";
    EXPECT_EQ(star->texture()->height(), 20);
    EXPECT_EQ(star->texture()->GetPixel32(5, 10).r, 255) << "the left half is drawn red";
    EXPECT_EQ(star->texture()->GetPixel32(35, 10).a, 0) << "the right half is empty";
    auto boxed = Resources::Load<Texture2D>("Pictures/Boxed");
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->width(), 16) << "sized by the view box without width and height";
    EXPECT_EQ(boxed->height(), 8);

    for (const char* bad : {"Pictures/Huge", "Pictures/Sizeless", "Pictures/Notes"}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Sprite>(bad));
        EXPECT_TRUE(log.Contains("is not a usable image"));
    }

    // Bytes from elsewhere (the web) are never taken as a drawing.
    Texture2D fromWeb(1, 1);
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"></svg>)";
    LogCapture log;
    EXPECT_FALSE(fromWeb.LoadImage(std::vector<std::uint8_t>(svg.begin(), svg.end())));
    EXPECT_TRUE(log.Contains("not a PNG or JPEG image"));
    Resources::ClearCache();
}
