/*
 * Exercises textures, sprites, meshes, materials, masks, lines, particles and video through their
 * public calls. Each test gets a fresh fixture with a temporary content folder, a world and a
 * scene; small handmade files go into that folder and come back through Resources or the scene
 * file parser. Components are added to inactive objects, given their fields, and activated only
 * where their hooks matter. Time moves only when a test steps the world, so durations can be
 * counted in frames. Tests of refused input check that the target keeps its former state and that
 * the expected lines reach the log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/content/standard_loaders.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/render/render_extras.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/render/video_player.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

// A 2 x 2 RGBA PNG made by hand. As stored (top row first): red, green / blue, white at half alpha.
const std::vector<std::uint8_t> PNG_2X2 = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xB6, 0x0D, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x0C, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49,
    0x49, 0x09, 0x78, 0x28, 0xA0, 0xDB, 0x77, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The four pixels of the image above in the form GetPixel32 returns, so decoded values can be
// compared exactly, alpha included.
constexpr Color32 RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, HALF_WHITE{255, 255, 255, 128};

// Copies by iterator range, not as a C string, so zero bytes inside the data survive when it is
// written as a text file.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Appends v with its highest byte first, the order both movie boxes and their fields use: 500 is
// 0x000001F4 and gives 00 00 01 F4.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // The counter must be signed: it leaves the loop at -8, a value an unsigned one could not
    // reach.
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

// Appends one box: a 32-bit size, a type of four characters, then the body. The type must have at
// least four characters, as exactly four are copied.
void PutBox(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body)
{
    // The size counts its own four bytes and the four of the type, so a body of 100 bytes is
    // announced as 108.
    Put32(out, static_cast<std::uint32_t>(8 + body.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
}

// The smallest movie file the player can time: 'ftyp', then 'moov' holding a version 0 'mvhd'.
std::vector<std::uint8_t> Movie(std::uint32_t timeScale, std::uint32_t duration)
{
    // These twelve zero bytes place the time scale at offset 12 of the body and the duration at
    // offset 16. Version 0 matters because it makes the times and the duration 32 bits wide.
    std::vector<std::uint8_t> mvhd(4 + 8, 0); // version, flags, creation and modification times
    Put32(mvhd, timeScale);
    Put32(mvhd, duration);
    // Pads to the full body length of a version 0 header. The fields so far take 20 bytes, so 80
    // zeros follow.
    mvhd.resize(100, 0);
    std::vector<std::uint8_t> moov, file;
    // Boxes are built from the inside out because a size is written before its body. Here 'mvhd'
    // takes 108 bytes, which makes 'moov' 116 and, after the 16 bytes of 'ftyp', the file 132.
    PutBox(moov, "mvhd", mvhd);
    PutBox(file, "ftyp", {'i', 's', 'o', 'm', 0, 0, 0, 0});
    PutBox(file, "moov", moov);
    return file;
}

// GoogleTest builds a new instance for each test, so objects and files never carry over.
// Registrations, the content root and the asset cache are static and do outlive a test, which is
// why SetUp sets them again.
class RenderExtrasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderComponents();
        RegisterRenderExtraComponents();
        Resources::SetContentRoot(content.path());
        // Tests reuse asset names such as "Art/Dots" with files in different folders, so an asset
        // cached by an earlier test must not answer for this one.
        Resources::ClearCache();
        RegisterStandardLoaders();
    }
    // Runs before the members are destroyed, so the cache is emptied while the world and the
    // content folder still exist.
    void TearDown() override { Resources::ClearCache(); }

    // An object made inactive, so that fields can be set before its hooks run.
    template <class T>
    T* Make(const std::string& name, SceneObject* parent = nullptr)
    {
        // The object is switched off before the component is added; the other way round, a
        // component that plays on awake could start with its default fields. The pointer returned
        // is for use only, as the component stays with its object. A test that needs the hooks
        // calls SetActive(true) itself.
        SceneObject* o = world.CreateObject(name, parent);
        o->SetActive(false);
        return o->AddComponent<T>();
    }
    void Frames(int n)
    {
        // Each step is a tenth of a second, so ten frames make one second. 0.1f is not exact and
        // the sums drift slightly, hence the tolerances where a test reads an accumulated time.
        for (int i = 0; i < n; ++i)
            world.Step(0.1f);
    }

    // Members are built in this order and destroyed in reverse: the scene reference needs the
    // world, and the world goes before the folder its assets came from.
    TempContent content;
    World world;
    Scene& scene = world.CreateScene("Test");
};

// ---------------------------------------------------------------- textures

TEST_F(RenderExtrasTest, TexturePixelsWriteReadAndApply)
{
    // A new texture already holds 4 * 2 = 8 pixels, equal to default Color32 values.
    Texture2D t(4, 2);
    EXPECT_EQ(t.GetPixels32(), std::vector<Color32>(8));
    std::vector<Color32> px(8);
    for (int i = 0; i < 8; ++i)
        px[i] = {static_cast<std::uint8_t>(i), 0, 0, 255};
    ASSERT_TRUE(t.SetPixels32(px));
    EXPECT_EQ(t.GetPixels32(), px);
    // Index = y * width + x from the bottom row: (1, 1) is element 5.
    EXPECT_EQ(t.GetPixel32(1, 1), px[5]);

    // The version tells a front-end when to upload again. It is read after SetPixels32 so that
    // only the single write and Apply are measured.
    int before = t.version();
    t.SetPixel(3, 0, Color::Green());
    EXPECT_EQ(t.GetPixel32(3, 0), GREEN);
    EXPECT_EQ(t.version(), before) << "a write shows only after Apply";
    t.Apply();
    EXPECT_EQ(t.version(), before + 1);

    // Outside the texture: reads follow the wrap mode, writes are ignored.
    EXPECT_EQ(t.GetPixel32(5, 3), t.GetPixel32(1, 1));
    // With repeat, x = -1 in a width of 4 wraps to 3, the pixel just made green. Above, (5, 3)
    // wraps to (1, 1).
    EXPECT_EQ(t.GetPixel32(-1, 0), GREEN);
    t.wrapMode = TextureWrapMode::Clamp;
    // Clamping pulls 9 back to 3 and -4 up to 0, which is the green pixel again.
    EXPECT_EQ(t.GetPixel32(9, -4), GREEN);
    // Clamp applies to reads alone. Were this write clamped, it would turn the green pixel at (3,
    // 0) red.
    t.SetPixel(4, 0, Color::Red());
    EXPECT_EQ(t.GetPixels32()[3], GREEN);

    LogCapture log;
    // Seven colours for eight pixels: a wrong count is refused as a whole, with one log line and
    // no partial copy.
    EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(7)));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(t.GetPixel32(3, 0), GREEN);

    // Readable no longer: every CPU access is refused, the front-end still has the pixels.
    t.Apply(false, true);
    EXPECT_FALSE(t.isReadable());
    // Emptied so that the count below covers just the two refused calls, one read and one write.
    log.Clear();
    EXPECT_TRUE(t.GetPixels32().empty());
    t.SetPixel(0, 0, Color::Blue());
    EXPECT_EQ(log.Count("not readable"), 2);
    // uploadPixels bypasses the readable check. Its first pixel also proves that the refused blue
    // write did not reach the buffer.
    EXPECT_EQ(t.uploadPixels()[3], GREEN);
    EXPECT_NE(t.uploadPixels()[0], BLUE);
}

// Files store the top row first while textures count y from the bottom, so decoding turns the rows
// over: file row 0 of this image lands at y = 1.
TEST_F(RenderExtrasTest, ImagesDecodeBottomRowFirstAndEncodeBack)
{
    Texture2D t(1, 1);
    int before = t.version();
    // Loading replaces the 1 x 1 size with the file's own and raises the version without a call to
    // Apply.
    ASSERT_TRUE(t.LoadImage(PNG_2X2));
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.height(), 2);
    EXPECT_GT(t.version(), before);
    EXPECT_EQ(t.GetPixel32(0, 1), RED); // the file's top left
    EXPECT_EQ(t.GetPixel32(1, 1), GREEN);
    EXPECT_EQ(t.GetPixel32(0, 0), BLUE);
    EXPECT_EQ(t.GetPixel32(1, 0), HALF_WHITE);

    Texture2D again(1, 1);
    // PNG is lossless, so the round trip must be exact. It would also expose an encoder that does
    // not turn the rows back over.
    ASSERT_TRUE(again.LoadImage(t.EncodeToPNG()));
    EXPECT_EQ(again.GetPixels32(), t.GetPixels32());

    // JPEG is lossy: a flat colour comes back close.
    Texture2D flat(16, 8);
    flat.SetPixels32(std::vector<Color32>(128, Color32{200, 40, 90, 255}));
    Texture2D decoded(1, 1);
    ASSERT_TRUE(decoded.LoadImage(flat.EncodeToJPG(90)));
    EXPECT_EQ(decoded.width(), 16);
    EXPECT_EQ(decoded.height(), 8);
    // A flat colour has no edges, so this pixel stands for the whole picture. Each channel may be
    // off by up to 8 after the lossy coding.
    Color32 c = decoded.GetPixel32(5, 5);
    EXPECT_NEAR(c.r, 200, 8);
    EXPECT_NEAR(c.g, 40, 8);
    EXPECT_NEAR(c.b, 90, 8);
}

// LoadImage either takes the whole image or changes nothing. Each case starts from a small marked
// texture, so a lost size, version or pixel would show.
TEST_F(RenderExtrasTest, BytesThatAreNoImageLeaveTheTextureAsItWas)
{
    std::vector<std::uint8_t> huge = PNG_2X2; // a header claiming 100000 x 100000 pixels
    // 0x000186A0 is 65536 + 34304 + 160 = 100000, written highest byte first, once for the width
    // and once for the height.
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0x00, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0;
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated png", std::vector<std::uint8_t>(PNG_2X2.begin(), PNG_2X2.begin() + 40)},
        {"huge png", huge},
        {"jpeg marker only", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"gif", gif},
    };
    for (const auto& [label, bytes] : cases) {
        Texture2D t(3, 1);
        t.SetPixel(2, 0, Color::Red());
        // Read after SetPixel, so the comparison below concerns LoadImage alone; likewise the log
        // capture starts after the setup.
        int version = t.version();
        LogCapture log;
        EXPECT_FALSE(t.LoadImage(bytes)) << label;
        EXPECT_EQ(log.lines().size(), 1u) << label;
        EXPECT_EQ(t.width(), 3) << label;
        EXPECT_EQ(t.height(), 1) << label;
        EXPECT_EQ(t.version(), version) << label;
        EXPECT_EQ(t.GetPixel32(2, 0), RED) << label;
    }
}

TEST_F(RenderExtrasTest, SpritesCutFromATextureWithAPivot)
{
    auto texture = std::make_shared<Texture2D>(200, 100);
    // The rectangle covers x from 100 to 200, the right half. At 100 pixels per unit it is 1 x 1
    // units, and a pivot of (0, 0) puts its lower left corner at the origin.
    auto s = Sprite::Create(texture, {100, 0, 100, 100}, {0, 0}, 100);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture(), texture);
    ASSERT_TRUE(s->textureSize());
    EXPECT_EQ(*s->textureSize(), Vector2(200, 100));
    EXPECT_EQ(s->bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(s->bounds().max(), Vector3(1, 1, 0));

    LogCapture log;
    // 150 + 100 = 250 passes the texture's width of 200, and the next rectangle has no width. Both
    // give null and one log line each.
    EXPECT_FALSE(Sprite::Create(texture, {150, 0, 100, 100}));
    EXPECT_FALSE(Sprite::Create(texture, {0, 0, 0, 10}));
    EXPECT_EQ(log.lines().size(), 2u);
}

// Loads each kind of render asset from files by a path without its extension; the requested type
// decides which file is meant. "Belt/Belt" gives the mesh or the material, and "Art/Dots" gives a
// sprite or the bare texture.
TEST_F(RenderExtrasTest, RenderAssetsLoadFromFiles)
{
    content.Write("Resources/Art/Dots.png", AsText(PNG_2X2));
    // The image name is relative to the sprite file's own folder, whereas the material below names
    // its texture from the Resources root. The rectangle counts from the bottom, so y = 1 picks
    // the upper row.
    content.Write("Resources/Art/TopLeft.sprite", R"({"image": "Dots.png", "rect": [0, 1, 1, 1], "pivot": [0, 0], "pixelsPerUnit": 1})");
    content.Write("Resources/Art/Plain.sprite", R"({"color": "#FF0000", "size": [2, 1]})");
    content.Write("Resources/Art/Escape.sprite", R"({"image": "../../build.json"})");
    content.Write("Resources/Art/Broken.png", "not a png");
    content.Write("Resources/Art/Board.sprite", R"({"texture": [16, 8], "color": "#00FF00", "pixelsPerUnit": 8})");
    content.Write("Resources/Art/Huge.sprite", R"({"texture": [100000, 8]})");
    content.Write("Resources/Art/Pennant.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><rect width="4" height="2" fill="#FF0000"/></svg>)");
    content.Write("Resources/Belt/Belt.mesh",
                  R"({"vertices": [[0,0,0],[2,0,0],[2,1,0],[0,1]], "uv": [[0,0],[1,0],[1,1],[0,1]], "triangles": [0,2,1, 0,3,2]})");
    // Two vertices allow the indices 0 and 1, so the triangle's index 2 makes the mesh invalid.
    content.Write("Resources/Belt/Bad.mesh", R"({"vertices": [[0,0,0],[1,0,0]], "triangles": [0,1,2]})");
    content.Write("Resources/Belt/Belt.mat", R"({"mainTexture": {"asset": "Art/Dots"}, "mainTextureOffset": [0.25, 0]})");
    content.Write("Resources/Video/Intro.video", R"({"length": 2.5, "width": 640, "height": 360})");

    auto whole = Resources::Load<Sprite>("Art/Dots");
    ASSERT_TRUE(whole);
    // A plain image loaded as a sprite covers the whole picture and has its pivot at the centre.
    EXPECT_EQ(whole->rect(), Rect(0, 0, 2, 2));
    EXPECT_EQ(whole->pivot(), Vector2(0.5f, 0.5f));
    auto corner = Resources::Load<Sprite>("Art/TopLeft");
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->rect(), Rect(0, 1, 1, 1));
    EXPECT_EQ(corner->size(), Vector2(1, 1));
    EXPECT_EQ(corner->texture(), whole->texture()) << "sprites of one image share its texture";
    EXPECT_EQ(corner->texture()->GetPixel32(0, 1), RED);
    // Asked for any Asset, a picture file gives a sprite, not a bare texture.
    EXPECT_TRUE(std::dynamic_pointer_cast<Sprite>(Resources::LoadAsset("Art/Dots", typeid(Asset))));
    auto plain = Resources::Load<Sprite>("Art/Plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->color(), Color::Red());
    EXPECT_FALSE(plain->hasImage());

    // A blank canvas of its own, readable, in its colour.
    auto board = Resources::Load<Sprite>("Art/Board");
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->texture());
    EXPECT_EQ(board->rect(), Rect(0, 0, 16, 8));
    // 16 pixels at 8 per unit give a width of 2, and 8 pixels give a height of 1.
    EXPECT_EQ(board->size(), Vector2(2, 1));
    EXPECT_TRUE(board->texture()->isReadable());
    // The last pixel of the last row, so the colour must have filled the canvas to its end.
    EXPECT_EQ(board->texture()->GetPixel32(15, 7), GREEN);
    auto pennant = Resources::Load<Sprite>("Art/Pennant");
    ASSERT_TRUE(pennant);
    EXPECT_EQ(pennant->rect(), Rect(0, 0, 4, 2));
    EXPECT_EQ(pennant->texture()->GetPixel32(0, 0), RED);

    auto texture = Resources::Load<Texture2D>("Art/Dots");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2);

    auto mesh = Resources::Load<Mesh>("Belt/Belt");
    ASSERT_TRUE(mesh);
    // The fourth vertex in the file has just two numbers; it still counts as a vertex and leaves
    // the bounds flat at z = 0.
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(mesh->bounds().max(), Vector3(2, 1, 0));
    auto material = Resources::Load<Material>("Belt/Belt");
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->mainTexture);
    EXPECT_EQ(material->mainTexture->width(), 2);
    EXPECT_EQ(material->mainTextureOffset, Vector2(0.25f, 0));
    auto clip = Resources::Load<VideoClip>("Video/Intro");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 2.5f);
    EXPECT_EQ(clip->width(), 640);

    // Capture starts after the good loads, so the messages below come from the four refused ones,
    // each of which must name its own cause.
    LogCapture log;
    EXPECT_FALSE(Resources::Load<Sprite>("Art/Broken"));
    EXPECT_FALSE(Resources::Load<Sprite>("Art/Escape"));
    EXPECT_FALSE(Resources::Load<Mesh>("Belt/Bad"));
    EXPECT_FALSE(Resources::Load<Sprite>("Art/Huge"));
    EXPECT_TRUE(log.Contains("Huge.sprite: \"texture\" needs a width and height"));
    EXPECT_TRUE(log.Contains("Broken.png"));
    EXPECT_TRUE(log.Contains("leaves the content folder"));
    EXPECT_TRUE(log.Contains("names no vertex"));
}

// ---------------------------------------------------------------- meshes and materials

TEST_F(RenderExtrasTest, MeshRefusesBrokenDataAndCountsUploads)
{
    Mesh m;
    ASSERT_TRUE(m.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    ASSERT_TRUE(m.SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    ASSERT_TRUE(m.SetTriangles({0, 2, 1, 0, 3, 2}));
    // The bounds are right here without RecalculateBounds; replacing the vertices of a finished
    // mesh, further down, leaves them as they were.
    EXPECT_EQ(m.bounds().size(), Vector3(1, 1, 0));
    const auto good = m.triangles();
    int version = m.version();

    LogCapture log;
    // Three ways to break a triangle list: a length that is no multiple of three, index 4 where
    // four vertices end at 3, and a negative index.
    EXPECT_FALSE(m.SetTriangles({0, 1}));
    EXPECT_FALSE(m.SetTriangles({0, 1, 4}));
    EXPECT_FALSE(m.SetTriangles({0, 1, -1}));
    // Texture coordinates must match the vertices in number, here four.
    EXPECT_FALSE(m.SetUVs({{0, 0}}));
    EXPECT_FALSE(m.SetVertices({{0, 0, 0}, {1, 0, 0}})) << "fewer vertices than the triangles use";
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_EQ(m.triangles(), good);
    EXPECT_EQ(m.vertexCount(), 4);
    // A refused change must not raise the version, or a front-end would upload the same data
    // again.
    EXPECT_EQ(m.version(), version);

    // A per-frame UV rewrite through a caller's buffer.
    std::vector<Vector2> uv;
    // GetUVs fills the caller's vector, so a script can reuse one buffer each frame. Changes in it
    // reach the mesh only through SetUVs, which raises the version by one itself.
    m.GetUVs(uv);
    for (auto& c : uv)
        c.x += 0.5f;
    ASSERT_TRUE(m.SetUVs(uv));
    EXPECT_EQ(m.uv()[1], Vector2(1.5f, 0));
    EXPECT_EQ(m.version(), version + 1);

    // Bounds move with RecalculateBounds, not with the vertices alone.
    ASSERT_TRUE(m.SetVertices({{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}}));
    EXPECT_EQ(m.bounds().size(), Vector3(1, 1, 0));
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds().size(), Vector3(3, 2, 0));
}

// The shared fields refer to one asset used by several renderers, while mesh() and material() give
// a renderer its own copy on first use. Changing through the shared pointer would alter B along
// with A.
TEST_F(RenderExtrasTest, RenderersChangeCopiesOfSharedMeshesAndMaterials)
{
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    auto texture = std::make_shared<Texture2D>(4, 4);
    auto material = std::make_shared<Material>();
    material->mainTexture = texture;

    auto* a = Make<MeshFilter>("A");
    auto* b = Make<MeshFilter>("B");
    a->sharedMesh = b->sharedMesh = mesh;
    auto* ra = a->object()->AddComponent<MeshRenderer>();
    auto* rb = b->object()->AddComponent<MeshRenderer>();
    ra->sharedMaterial = rb->sharedMaterial = material;

    // This first call makes the copy and puts it in A's place; later calls return the same one, so
    // changes to it add up.
    auto own = a->mesh();
    ASSERT_NE(own, mesh);
    EXPECT_EQ(a->mesh(), own) << "copied once";
    own->SetVertices({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}});
    EXPECT_EQ(mesh->vertices()[0], Vector3(-1, -1, 0));
    EXPECT_EQ(b->sharedMesh, mesh);

    a->transform().SetPosition({10, 0, 0});
    // Needed before the bounds are read, as the new vertices alone do not move them. The result
    // shows that the renderer uses the copy: 10 - 2 = 8, where the shared mesh would give 9.
    own->RecalculateBounds();
    EXPECT_EQ(ra->bounds().min(), Vector3(8, -2, 0));

    // A repeating texture scrolls with the offset; a clamped one stops at its edge.
    ra->material()->mainTextureOffset = {0.75f, 0};
    EXPECT_EQ(material->mainTextureOffset, Vector2(0, 0));
    EXPECT_EQ(rb->sharedMaterial->TextureCoordinate({0.5f, 0.5f}), Vector2(0.5f, 0.5f));
    // 0.5 + 0.75 = 1.25, which wraps to 0.25 under repeat.
    EXPECT_EQ(ra->material()->TextureCoordinate({0.5f, 0.5f}), Vector2(0.25f, 0.5f));
    // The copied material still points to the same texture, so this change reaches it too: 1.25
    // now stops at 1.
    texture->wrapMode = TextureWrapMode::Clamp;
    EXPECT_EQ(ra->material()->TextureCoordinate({0.5f, 0.5f}), Vector2(1, 0.5f));
}

// ---------------------------------------------------------------- masks and lines

TEST_F(RenderExtrasTest, SpriteMaskRangeAndBounds)
{
    auto* mask = Make<SpriteMask>("Mask");
    EXPECT_TRUE(mask->Affects("Default", -100)) << "without a range a mask acts on every masked renderer";
    // With a custom range the back order is exclusive and the front order inclusive, so 0 to 2
    // takes in the orders 1 and 2 but not 0.
    mask->isCustomRangeActive = true;
    mask->backSortingOrder = 0;
    mask->frontSortingOrder = 2;
    struct Case {
        int order;
        bool affected;
    };
    for (Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}})
        EXPECT_EQ(mask->Affects("Default", c.order), c.affected) << c.order;

    mask->sprite = Sprite::CreateRectangle({2, 4}, Color::White(), {0.5f, 0});
    mask->transform().SetPosition({1, 1, 0});
    mask->transform().SetLocalScale({1, 0.5f, 1});
    // The pivot is the middle of the lower edge. In x the mask reaches 1 unit each side of 1, from
    // 0 to 2; in y it starts at 1 and rises 4 * 0.5 = 2 units to 3.
    EXPECT_EQ(mask->bounds().min(), Vector3(0, 1, 0));
    EXPECT_EQ(mask->bounds().max(), Vector3(2, 3, 0));
}

// Positions exist only within the count set beforehand. Access outside it is logged and has no
// effect, and a read there gives zero.
TEST_F(RenderExtrasTest, LinePositions)
{
    auto* line = Make<LineRenderer>("Rope");
    EXPECT_EQ(line->positionCount(), 0);
    line->SetPositionCount(3);
    line->SetPosition(0, {1, 2, 0});
    line->SetPosition(2, {4, 6, 0});
    EXPECT_EQ(line->GetPosition(0), Vector3(1, 2, 0));
    // Index 1 was never set; raising the count fills new places with zero.
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 0));
    EXPECT_EQ(line->GetPosition(2), Vector3(4, 6, 0));

    LogCapture log;
    line->SetPosition(3, {9, 9, 9});
    line->SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(7), Vector3::Zero());
    // Two refused writes and one refused read, one line each. The count stays at 3, so writing
    // past the end does not lengthen the line.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(line->positionCount(), 3);

    // Shrinking drops points from the end and keeps the first ones.
    line->SetPositionCount(2);
    EXPECT_EQ(line->positions(), (std::vector<Vector3>{{1, 2, 0}, {0, 0, 0}}));
    // A negative count is taken as zero.
    line->SetPositionCount(-4);
    EXPECT_EQ(line->positionCount(), 0);

    // Local points follow the transform; world points do not.
    line->SetPositions({{1, 0, 0}, {2, 0, 0}});
    line->transform().SetPosition({0, 5, 0});
    EXPECT_EQ(line->WorldPosition(1), Vector3(2, 0, 0));
    line->useWorldSpace = false;
    // The stored point (2, 0, 0) is now read as local, so the object's position (0, 5, 0) is
    // added. The bounds follow the same rule.
    EXPECT_EQ(line->WorldPosition(1), Vector3(2, 5, 0));
    EXPECT_EQ(line->bounds().min(), Vector3(1, 5, 0));
}

// The keys in scene files are a format that saved content relies on. Renaming a field in the
// registrations would show here as a problem or a value left at its default.
TEST_F(RenderExtrasTest, ExtraComponentsLoadFromSceneFilesByTheirFieldNames)
{
    // The mask's sprite refers to this image and is resolved during parsing, so the file must
    // exist first.
    content.Write("Resources/Art/Dots.png", AsText(PNG_2X2));
    // Started before the parse so that a failure can print the first logged line as its reason.
    LogCapture log;
    SceneFileContent c = SceneFile::Parse(R"({"objects": [{"id": 1, "name": "All", "components": [
        {"type": "SpriteMask", "id": 2, "sprite": {"asset": "Art/Dots"}, "alphaCutoff": 0.5, "isCustomRangeActive": true,
         "frontSortingOrder": 4, "backSortingLayerName": "Default", "backSortingOrder": 1},
        {"type": "LineRenderer", "id": 3, "positions": [[0, 0, 0], [1, 2, 3]], "startWidth": 0.1, "endColor": "#00FF00",
         "useWorldSpace": false, "loop": true},
        {"type": "ParticleSystem", "id": 4, "duration": 2, "loop": false, "startLifetime": 3, "rateOverTime": 4,
         "playOnAwake": false, "burstCount": 5, "maxParticles": 50},
        {"type": "VideoPlayer", "id": 5, "source": 1, "url": "intro.mp4", "isLooping": true, "playOnAwake": false,
         "renderMode": 2},
        {"type": "MeshFilter", "id": 6},
        {"type": "MeshRenderer", "id": 7, "sortingOrder": 3}]}]})",
                                          "all.json");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.problems, 0) << (log.lines().empty() ? "" : log.lines().front());
    SceneObject& o = *c.roots.front();
    auto* mask = o.GetComponent<SpriteMask>();
    ASSERT_TRUE(mask && mask->sprite);
    EXPECT_FLOAT_EQ(mask->alphaCutoff, 0.5f);
    EXPECT_EQ(mask->frontSortingOrder, 4);
    EXPECT_EQ(mask->backSortingOrder, 1);
    auto* line = o.GetComponent<LineRenderer>();
    EXPECT_EQ(line->positions(), (std::vector<Vector3>{{0, 0, 0}, {1, 2, 3}}));
    EXPECT_EQ(line->endColor, Color::Green());
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_TRUE(line->loop);
    auto* ps = o.GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->loop);
    EXPECT_FLOAT_EQ(ps->startLifetime, 3);
    EXPECT_EQ(ps->burstCount, 5);
    EXPECT_EQ(ps->maxParticles, 50);
    auto* video = o.GetComponent<VideoPlayer>();
    // Enum fields are stored as numbers: 1 for source means Url and, further down, 2 for
    // renderMode means RenderTexture.
    EXPECT_EQ(video->source(), VideoSource::Url);
    EXPECT_EQ(video->url(), "intro.mp4");
    EXPECT_TRUE(video->isLooping);
    EXPECT_EQ(video->renderMode, VideoRenderMode::RenderTexture);
    EXPECT_EQ(o.GetComponent<MeshRenderer>()->sortingOrder, 3);
}

// ---------------------------------------------------------------- particles

TEST_F(RenderExtrasTest, ParticlesPlayForTheirDurationThenLiveOutTheirLifetimes)
{
    auto* ps = Make<ParticleSystem>("Puff");
    ps->playOnAwake = false;
    ps->loop = false;
    ps->duration = 1;
    ps->startLifetime = 0.5f;
    ps->rateOverTime = 10;
    ps->burstCount = 3;
    // Activation comes after playOnAwake is cleared, so the system waits for Play.
    ps->object()->SetActive(true);
    EXPECT_FALSE(ps->isPlaying());

    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());
    Frames(1);
    // 3 from the burst plus 10 per second * 0.1 s = 1 makes 4.
    EXPECT_EQ(ps->particleCount(), 4) << "the burst and one frame of the rate";
    Frames(9); // 1 s: emission is over, the last particles are out
    EXPECT_FALSE(ps->isEmitting());
    // Playing and emitting are separate states: a system that has stopped emitting still plays
    // while particles are out.
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GT(ps->particleCount(), 0);
    int frames = 0;
    // The limit of 50 frames makes a system that never finishes fail the checks below instead of
    // hanging the run.
    while (ps->isPlaying() && frames < 50) {
        Frames(1);
        ++frames;
    }
    // 0.5 s of lifetime is five frames. One frame either way is allowed for rounding of the summed
    // steps.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6) << "half a second of lifetime after the emission ended";
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);

    // Played again after it finished: a fresh cycle.
    ps->Play();
    Frames(1);
    EXPECT_TRUE(ps->isEmitting());
}

// Follows one system through repeated stops and starts. The steps build on each other: the cycle
// time and the particles left by one are the starting point of the next.
TEST_F(RenderExtrasTest, LoopingParticlesStopAndClear)
{
    auto* ps = Make<ParticleSystem>("Steam");
    ps->duration = 1;
    ps->startLifetime = 1;
    ps->rateOverTime = 10;
    ps->object()->SetActive(true); // plays on awake, looping
    EXPECT_TRUE(ps->isPlaying());
    Frames(35);
    EXPECT_TRUE(ps->isEmitting());
    // 3.5 s in cycles of 1 s leaves 0.5 s; time() counts within the cycle, not since Play.
    EXPECT_NEAR(ps->time(), 0.5f, 1e-3f);

    // Looping switched off mid-cycle: the cycle runs to its end, then the particles die out.
    ps->loop = false;
    // From 0.5 s, four frames reach 0.9 s, still inside the cycle; the next two pass its end at 1
    // s.
    Frames(4);
    EXPECT_TRUE(ps->isEmitting());
    Frames(2);
    EXPECT_FALSE(ps->isEmitting());
    ps->loop = true;
    // Stop without arguments ends the emission but keeps the particles, so older ones with a
    // lifetime of 1 are still there when Play starts a new cycle.
    ps->Stop();
    ps->Play();

    ps->startLifetime = 3; // affects later particles only
    Frames(1);
    // New particles are added at the back. The lifetime is fixed at birth, so the oldest at the
    // front keeps 1.
    EXPECT_FLOAT_EQ(ps->particles().back().lifetime, 3);
    EXPECT_FLOAT_EQ(ps->particles().front().lifetime, 1);

    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isStopped()) << "particles out live on";
    EXPECT_TRUE(ps->IsAlive());
    // 3.1 s outlasts the longest lifetime of 3 s, so the system passes from alive to stopped by
    // itself.
    Frames(31);
    EXPECT_TRUE(ps->isStopped());

    ps->Play();
    Frames(3);
    // With clearing, the system is stopped at once, with no frame needed for particles to die out.
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps->isStopped());

    // Hidden and shown: a system that plays on awake starts afresh.
    ps->Play();
    Frames(3);
    // Deactivating drops the particles and stops the system, so nothing resumes from the middle
    // when the object is shown again.
    ps->object()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->object()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FLOAT_EQ(ps->time(), 0);
}

// Play, Stop and IsAlive include the particle systems on child objects unless told otherwise. The
// child's cycle is shorter, so the two can be told apart by time.
TEST_F(RenderExtrasTest, ParticleChildrenFromATemplatePlayWithTheirParent)
{
    ContentError error;
    auto poof = SceneFile::ParseTemplate(R"({"object": {"id": 1, "name": "Poof",
        "components": [{"type": "ParticleSystem", "id": 2, "playOnAwake": false, "loop": false, "duration": 1, "startLifetime": 0.2}],
        "children": [{"id": 3, "name": "Sparks",
            "components": [{"type": "ParticleSystem", "id": 4, "playOnAwake": false, "loop": false, "duration": 0.5, "startLifetime": 0.2}]}]}})",
                                         "poof.json", &error);
    ASSERT_TRUE(poof) << error.Text();
    SceneObject* food = world.CreateObject("Food");
    SceneObject* effect = world.Instantiate(*poof, food);
    auto* root = effect->GetComponent<ParticleSystem>();
    auto* sparks = effect->transform().Find("Sparks")->object()->GetComponent<ParticleSystem>();
    ASSERT_TRUE(root && sparks);
    EXPECT_FALSE(root->isPlaying());

    // Passing false limits the call to this one system.
    root->Play(false);
    EXPECT_TRUE(root->isPlaying());
    EXPECT_FALSE(sparks->isPlaying());
    // Clears the root alone, so that the next Play begins a full cycle for both systems.
    root->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);

    root->Play();
    EXPECT_TRUE(sparks->isPlaying());
    Frames(6); // the children's cycle and lifetimes are shorter
    // After 0.6 s the root's cycle of 1 s still runs, while the child's of 0.5 s has ended.
    EXPECT_TRUE(root->isEmitting());
    EXPECT_FALSE(sparks->isEmitting());
    EXPECT_TRUE(root->IsAlive());
    root->Stop();
    // After a Stop, isPlaying is false at once even with particles out; IsAlive is the call that
    // waits for them.
    EXPECT_FALSE(root->isPlaying());
    EXPECT_FALSE(sparks->isPlaying());
    // 0.3 s is longer than the lifetime of 0.2 s, so the last particles of both are gone.
    Frames(3);
    EXPECT_FALSE(root->IsAlive()) << "parent and children are over";

    // A template whose systems play on awake plays as it is made.
    auto awake = SceneFile::ParseTemplate(R"({"object": {"id": 1, "name": "Shine",
        "components": [{"type": "ParticleSystem", "id": 2}],
        "children": [{"id": 3, "name": "Glow", "components": [{"type": "ParticleSystem", "id": 4}]}]}})",
                                          "shine.json", &error);
    ASSERT_TRUE(awake) << error.Text();
    // No Play call follows: instantiating under an active parent runs the awake hooks, and both
    // systems start on their defaults.
    SceneObject* shine = world.Instantiate(*awake, food);
    for (auto* ps : shine->GetComponentsInChildren<ParticleSystem>())
        EXPECT_TRUE(ps->isPlaying()) << ps->name();
}

// ---------------------------------------------------------------- video

TEST_F(RenderExtrasTest, VideoPreparesThenPlaysAndEndsAfterItsLength)
{
    auto* vp = Make<VideoPlayer>("Screen");
    vp->playOnAwake = false;
    vp->SetClip(VideoClip::WithLength("intro", 1));
    vp->object()->SetActive(true);
    int prepared = 0, ended = 0, errors = 0;
    vp->prepareCompleted.Add([&](VideoPlayer&) { ++prepared; });
    vp->loopPointReached.Add([&](VideoPlayer& p) {
        ++ended;
        // The order inside the player matters to handlers: the playing state is cleared before the
        // event is raised, so a handler can safely tell that the clip is over.
        EXPECT_FALSE(p.isPlaying()) << "a player that does not loop has stopped when told";
    });
    vp->errorReceived.Add([&](VideoPlayer&, const std::string&) { ++errors; });

    vp->Prepare();
    // Prepare only makes the request. The result and its event come with a later frame, so callers
    // must wait for one of them.
    EXPECT_FALSE(vp->isPrepared());
    Frames(1);
    EXPECT_TRUE(vp->isPrepared());
    EXPECT_EQ(prepared, 1);
    EXPECT_FLOAT_EQ(vp->length(), 1);

    vp->Play();
    EXPECT_TRUE(vp->isPlaying());
    Frames(9);
    EXPECT_EQ(ended, 0);
    // Nine frames of 0.1 s, with a tolerance for the rounding of the sum.
    EXPECT_NEAR(vp->time(), 0.9f, 1e-4f);
    Frames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(vp->isPlaying());
    // Further frames after the end must not raise the event again.
    Frames(5);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(errors, 0);

    // Looping: the event comes at every end and playing goes on.
    vp->isLooping = true;
    // The first handler expects a player that has stopped, which no longer holds when looping, so
    // it is replaced.
    vp->loopPointReached.RemoveAll();
    vp->loopPointReached.Add([&](VideoPlayer&) { ++ended; });
    vp->Play();
    Frames(20);
    // Play starts over from the beginning: 2 s of a 1 s clip bring two more ends on top of the
    // first.
    EXPECT_EQ(ended, 3);
    EXPECT_TRUE(vp->isPlaying());
    // Stop also gives up the preparation, unlike reaching the end, after which Play could go on
    // without preparing again.
    vp->Stop();
    EXPECT_FALSE(vp->isPrepared());
    EXPECT_FLOAT_EQ(vp->time(), 0);
}

TEST_F(RenderExtrasTest, VideoFromAUrlTimesTheFileItNames)
{
    TempContent streaming;
    // This path is shared by the whole process, so it is kept here and put back at the end for the
    // tests that follow.
    std::string previous = Files::StreamingAssetsPath();
    Files::SetStreamingAssetsPath(streaming.str());
    // 500 units at 1000 per second make 0.5 s.
    streaming.Write("intro.mp4", AsText(Movie(1000, 500)));
    auto* vp = Make<VideoPlayer>("Intro");
    vp->SetUrl("intro.mp4"); // relative: found in the streaming-assets folder
    int started = 0, ended = 0;
    // Handlers are added before activation, since activation is what sets the player going.
    vp->started.Add([&](VideoPlayer&) { ++started; });
    vp->loopPointReached.Add([&](VideoPlayer&) { ++ended; });
    vp->object()->SetActive(true); // plays on awake, preparing first
    Frames(1);
    EXPECT_TRUE(vp->isPrepared());
    EXPECT_TRUE(vp->isPlaying());
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(vp->length(), 0.5f);
    // Five frames cover the 0.5 s, so the end is reached once.
    Frames(5);
    EXPECT_EQ(ended, 1);

    // A new source forgets the old one.
    vp->SetUrl("file://" + (streaming.path() / "intro.mp4").string());
    EXPECT_FALSE(vp->isPrepared());
    vp->Prepare();
    Frames(1);
    EXPECT_TRUE(vp->isPrepared());
    Files::SetStreamingAssetsPath(previous);
}

// Each unusable source must give one error event with a telling reason and one log line, and leave
// the player neither prepared nor playing.
TEST_F(RenderExtrasTest, VideoWithoutAUsableSourceRaisesAnError)
{
    TempContent folder;
    std::vector<std::uint8_t> lying = Movie(1000, 500);
    // 'ftyp' takes 16 bytes, so index 19 is the lowest byte of the size of 'moov'. It changes from
    // 116 to 255, with just 116 bytes left in the file.
    lying[8 + 8 + 3] = 0xFF; // 'moov' claims more bytes than the file has
    folder.Write("lying.mp4", AsText(lying));
    // The length is the duration divided by the time scale, so a scale of zero gives no length and
    // must be refused.
    folder.Write("noscale.mp4", AsText(Movie(0, 500)));
    folder.Write("clip.webm", "....");
    struct Case {
        std::string url;
        // A part of the message that sets this cause apart from the others, not its full text.
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"", "no url"},
        {(folder.path() / "missing.mp4").string(), "missing.mp4"},
        {"https://example.invalid/v.mp4", "only files"},
        {(folder.path() / "lying.mp4").string(), "no movie header"},
        {(folder.path() / "noscale.mp4").string(), "time scale"},
        {(folder.path() / "clip.webm").string(), "not a movie file"},
    };
    for (const Case& c : cases) {
        auto* vp = Make<VideoPlayer>("Screen");
        // Otherwise activation would start the preparation before the error handler is attached.
        vp->playOnAwake = false;
        vp->SetUrl(c.url);
        vp->object()->SetActive(true);
        std::vector<std::string> errors;
        vp->errorReceived.Add([&](VideoPlayer&, const std::string& why) { errors.push_back(why); });
        LogCapture log;
        vp->Play();
        // More frames than the failure needs, so a player that tried again on its own would show a
        // second error.
        Frames(3);
        // Asserted, not merely expected, because the next line reads the first element.
        ASSERT_EQ(errors.size(), 1u) << c.url;
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_EQ(log.lines().size(), 1u) << c.url;
        EXPECT_FALSE(vp->isPrepared());
        EXPECT_FALSE(vp->isPlaying());
    }
    // No clip at all.
    auto* vp = Make<VideoPlayer>("Empty");
    // This player keeps its default of playing on awake, so activation alone finds nothing to play
    // and must stay silent.
    vp->object()->SetActive(true);
    int errors = 0;
    vp->errorReceived.Add([&](VideoPlayer&, const std::string&) { ++errors; });
    LogCapture log;
    Frames(2);
    EXPECT_EQ(errors, 0) << "nothing to play on awake is no error";
    // Asking outright is different: without a clip, Prepare must report an error.
    vp->Prepare();
    Frames(1);
    EXPECT_EQ(errors, 1);
}

} // namespace
