/*
 * Writes small content folders and loads clips, controllers, sprites and textures from them
 * through Resources, checking both the results and the log lines for unusable files. Each test
 * sets the content root, clears the cache and registers the loaders before its first load, because
 * this state is shared by the whole program, and clears the cache again at its end. The picture
 * tests go on to read back sizes and pixels of what was rasterised.
 */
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
    // The space in the name must survive the lookup, and path() must give back the name asked for,
    // without the extension.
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
    // Broken and missing files both give null; for the broken one the log must also name the file.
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
    // The rectangle covers x 0 to 20 of 40, so pixel 5 lies inside it and pixel 35 outside, where
    // nothing was painted.
    EXPECT_EQ(star->texture()->GetPixel32(5, 10).r, 255) << "the left half is drawn red";
    EXPECT_EQ(star->texture()->GetPixel32(35, 10).a, 0) << "the right half is empty";
    auto boxed = Resources::Load<Texture2D>("Pictures/Boxed");
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->width(), 16) << "sized by the view box without width and height";
    EXPECT_EQ(boxed->height(), 8);

    // Three failures that end in the same message: a size of 900000 by 900000, no size at all, and
    // text that is no SVG.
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
    // The SVG here is well formed, so the refusal is about the format of the bytes and not about
    // damage.
    EXPECT_FALSE(fromWeb.LoadImage(std::vector<std::uint8_t>(svg.begin(), svg.end())));
    EXPECT_TRUE(log.Contains("not a PNG or JPEG image"));
    Resources::ClearCache();
}

// Pictures of the game's own content may be drawn as SVG: the texture is rasterised at the size the
// root element gives (its viewBox when it has no width and height), and a sprite file cuts it as any
// image. A file that only claims to be an SVG is refused with a line naming it.
TEST(StandardLoadersTest, VectorPicturesLoadAsTexturesOfTheirOwnSize)
{
    TempContent content;
    content.Write("Resources/Art/Box.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                                           R"(<rect x="0" y="0" width="40" height="20" fill="#FF0000"/></svg>)");
    // With no width attribute on the root, a match on the end of stroke-width would be the one
    // width found and give 3 instead of 16.
    content.Write("Resources/Art/Dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 8" stroke-width="3">)"
                                           R"(<circle cx="4" cy="4" r="4" fill="#00FF00"/></svg>)");
    content.Write("Resources/Art/Box.sprite", R"({"image": "Box.svg", "pixelsPerUnit": 20})");
    content.Write("Resources/Art/Fake.svg", "<svg but nothing more");
    Resources::SetContentRoot(content.path());
    Resources::ClearCache();
    RegisterStandardLoaders();

    auto box = Resources::Load<Texture2D>("Art/Box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width(), 40);
    EXPECT_EQ(box->height(), 20);
    EXPECT_EQ(box->GetPixel(20, 10), Color(1, 0, 0, 1));
    auto dot = Resources::Load<Texture2D>("Art/Dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->width(), 16) << "the viewBox gives the size; stroke-width is not the width";
    EXPECT_EQ(dot->height(), 8);

    // Box.svg could itself be loaded as a sprite, so the path spells out the extension to get the
    // sprite file.
    auto sprite = Resources::Load<Sprite>("Art/Box.sprite");
    ASSERT_TRUE(sprite);
    // 40 by 20 pixels at 20 pixels per unit make 2 by 1 units.
    EXPECT_EQ(sprite->size(), Vector2(2, 1));

    LogCapture log;
    EXPECT_FALSE(Resources::Load<Texture2D>("Art/Fake"));
    EXPECT_TRUE(log.Contains("Fake.svg"));
    Resources::ClearCache();
}
