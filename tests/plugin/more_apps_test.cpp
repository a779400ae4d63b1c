// Cross-promotion against a file host on loopback: the version and thumbs files with their cache,
// the rotation, the corner thumb, the web view's redirects with the gate, and the bottom strip.
#include "plugin_fixture.h"

#include <httplib.h>

#include <map>
#include <set>
#include <mutex>
#include <thread>

#include "engine/core/scene.h"
#include "engine/render/texture2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "plugin/more_apps_thumb.h"
#include "plugin/parental_gate.h"

namespace plugintest {
namespace {

using ZorvikPlugin::ZorvikPluginConfig;
using ZorvikPlugin::MoreApps::MoreAppsThumb;
using ZorvikPlugin::MoreApps::PromoUrls;
using ZorvikPlugin::UI::Parentalgate::ParentalGate;

// Encodes a w×h texture as a PNG and returns the bytes in a string, the form PromoHost keeps its
// bodies in. Only the size matters to the tests: Png(8, 8) is recognised later by a sprite 8 wide.
std::string Png(int w, int h)
{
    engine::Texture2D t(w, h);
    std::vector<std::uint8_t> bytes = t.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

// A file host on loopback: path → (status, body), with every request counted by path.
class PromoHost {
public:
    // The port is bound before the thread starts, so Url() gives the real address as soon as the
    // constructor returns. The handler runs on the server's own threads.
    PromoHost()
    {
        // One handler answers every GET. The hit is counted before the lookup, so a request that
        // ends in a 404 counts too, and tests can tell "asked and not found" from "never asked".
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++hits[req.path];
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                res.set_content("not here", "text/plain");
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/octet-stream");
        });
        // Each connection carries a single request, so an idle one does not keep a server worker
        // waiting for the next.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits until the server really listens, at most 5 s. Without this a very short test could
        // reach the destructor's stop() before the listening loop has begun.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!server.is_running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
    }
    // stop() makes listen_after_bind() return, which lets join() finish. The order matters: join()
    // first would wait forever, and destroying a joinable std::thread ends the process.
    ~PromoHost()
    {
        server.stop();
        thread.join();
    }
    // The path is appended as it is, so it needs its leading slash. Url("") gives the bare host
    // with no slash at the end.
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Adds or replaces the file for later requests. A status other than 200 can be given to serve
    // an error that still has a body.
    void Put(const std::string& path, std::string body, int status = 200)
    {
        std::lock_guard lock(mutex);
        files[path] = {status, std::move(body)};
    }
    void Remove(const std::string& path)
    {
        std::lock_guard lock(mutex);
        files.erase(path);
    }
    // operator[] adds a zero for a path that was never asked for, so the answer is 0 there; this
    // is also why the method is not const.
    int Hits(const std::string& path)
    {
        std::lock_guard lock(mutex);
        return hits[path];
    }
    void ClearHits()
    {
        std::lock_guard lock(mutex);
        hits.clear();
    }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards files and hits, which the test thread changes while the server's threads read and
    // count.
    std::mutex mutex;
    std::map<std::string, std::pair<int, std::string>> files;
    std::map<std::string, int> hits;
};

// These paths serve twice: on the loopback host, and below the Promo content folder when the
// shipped files are read.
constexpr const char* VERSION = "/versionInfo/PlimboQuastel_Android.txt";
constexpr const char* XML = "/xmlForThumbs/PlimboQuastel_Android.xml";

// Base for every suite here. Its default host content is version 1.0 and two thumbs with
// priorities 3 and 1, which is where the totalDisplay of 4 in several tests comes from (3 + 1
// places).
class MoreAppsTest : public PluginTest {
protected:
    MoreAppsTest()
    {
        host.Put(VERSION, "1.0");
        host.Put("/a/i.png", Png(8, 8));
        host.Put("/b/i.png", Png(4, 4));
        host.Put(XML, ThumbsXml({{3, "0.2", "topright", "/a/i.png"}, {1, "0.1", "bottomleft", "/b/i.png"}}));
    }

    struct Entry {
        int priority;
        std::string scale;
        std::string align;
        std::string picture;
    };
    // Builds a thumbs file whose pictures lie on the loopback host. The priority also names the
    // click page, so priority 1 leads to page1.html. Nothing is escaped: values and the icons text
    // must already be valid XML.
    std::string ThumbsXml(const std::vector<Entry>& entries, const std::string& icons = "") const
    {
        std::string xml = "<LOAD>";
        for (const Entry& e : entries)
            xml += "<Img priority=\"" + std::to_string(e.priority) + "\" scale=\"" + e.scale + "\" Align=\"" + e.align +
                   "\" Imagelink=\"" + host.Url(e.picture) + "\" ImageClicklink=\"https://files.zorvik.invalid/page" +
                   std::to_string(e.priority) + ".html\"/>";
        return xml + icons + "</LOAD>";
    }

    // The root with the settings pointing at the loopback host; frames until the download is done.
    MoreAppsThumb& Start()
    {
        // The addresses are set before OpenRoot(), so the downloads begun by the root already go
        // to the loopback host.
        ZorvikPluginConfig::Reset();
        ZorvikPluginConfig& config = ZorvikPluginConfig::Get();
        config.VERSION_URL = host.Url(VERSION);
        config.XML_URL = host.Url(XML);
        config.VIDEO_XML_URL = host.Url("/videos.xml");
        OpenRoot();
        MoreAppsThumb& thumb = *Root()->moreAppsThumb;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a timeout the test is marked failed but goes on.
        EXPECT_TRUE(Until([&] { return thumb.readyToDisplay; }));
        return thumb;
    }
    // The run ends and a new one starts on the same data folder (preferences and cache kept).
    void Restart()
    {
        // The old world is gone before the new one is made. References from an earlier Start()
        // dangle afterwards, so a test must take the thumb again from its next Start().
        world.reset();
        world = std::make_unique<engine::World>();
        world->SetFixedDeltaTime(DT);
        engine::InstallFrameServices(*world);
        scene = &world->CreateScene("First");
    }

    // Runs frames until done() holds or the limit passes. The 1 ms sleep gives real time to the
    // downloads, which frame time alone would not. A condition that already holds costs no frame.
    // done() is asked once more at the end, so it must be repeatable.
    template <class F>
    bool Until(F done, std::chrono::seconds limit = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            Frames(1);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    // A few real-time frames for fetches that should not change anything.
    void Settle() { Until([] { return false; }, 1s); }

    engine::Canvas* MakeCanvas()
    {
        engine::SceneObject* o = world->CreateObject("Canvas");
        o->AddComponent<engine::RectTransform>();
        auto* canvas = o->AddComponent<engine::Canvas>();
        // Set to the camera mode on purpose, so that a test can see DisplayMoreAppsThumb switch
        // the canvas to overlay.
        canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
        return canvas;
    }
    int SceneIndex() const { return world->GetActiveScene()->buildIndex(); }
    std::string XmlFile() const { return (dataDir / "MoreApps/XmlForThumbs/moreApps.xml").string(); }

    PromoHost host;
};

// Three runs on one data folder: an empty cache, a matching version, then a changed version.
// totalDisplay shows which file was read, since each file has its own sum of priorities.
TEST_F(MoreAppsTest, AnUnchangedVersionReusesTheCachedFileAndAChangedOneEmptiesTheCache)
{
    {
        engine::LogCapture log;
        MoreAppsThumb& thumb = Start();
        EXPECT_TRUE(log.HasLine("versionInfo = 1.0 currentVersion = 0.0"));
        EXPECT_TRUE(log.HasLine("version not matched - download xml"));
        EXPECT_EQ(engine::Preferences::GetString("version"), "1.0");
        EXPECT_TRUE(thumb.xmlReady);
        EXPECT_EQ(thumb.totalDisplay, 4);
        EXPECT_TRUE(std::filesystem::exists(XmlFile()));
        EXPECT_EQ(host.Hits(XML), 1);
    }
    // Same version: the cached file is read, only pictures are fetched.
    Restart();
    host.ClearHits();
    // The host now offers a file with 5 places. If it were fetched despite the equal version,
    // totalDisplay would be 5 instead of the cached 3 + 1 = 4.
    host.Put(XML, ThumbsXml({{5, "0.2", "topright", "/a/i.png"}}));
    {
        MoreAppsThumb& thumb = Start();
        EXPECT_EQ(host.Hits(XML), 0);
        EXPECT_EQ(thumb.totalDisplay, 4) << "the cached file, not the new one";
        thumb.DisplayMoreAppsThumb(MakeCanvas(), SceneIndex());
        EXPECT_TRUE(Until([&] { return thumb.moreAppButton; }));
        EXPECT_EQ(host.Hits(XML), 0);
        // Either picture may be drawn, because the order of the rotation is not fixed; the sum of
        // 1 says that just the one shown was fetched.
        EXPECT_EQ(host.Hits("/a/i.png") + host.Hits("/b/i.png"), 1);
    }
    // A new version: every sub-folder goes, the file is fetched again.
    Restart();
    host.ClearHits();
    host.Put(VERSION, "2.0");
    std::filesystem::create_directories(dataDir / "MoreApps/Thumbs");
    // A leftover picture put there by hand, to show that a new version clears the picture folder
    // as well as the thumbs file.
    std::ofstream(dataDir / "MoreApps/Thumbs/old.img") << "x";
    MoreAppsThumb& thumb = Start();
    EXPECT_EQ(host.Hits(XML), 1);
    EXPECT_EQ(thumb.totalDisplay, 5);
    EXPECT_EQ(engine::Preferences::GetString("version"), "2.0");
    EXPECT_FALSE(std::filesystem::exists(dataDir / "MoreApps/Thumbs/old.img"));
}

// First the host loses both files while the cache is intact, then the cache goes too. In both
// cases the thumb must become ready: readyToDisplay means that loading is over, not that there is
// something to show.
TEST_F(MoreAppsTest, AMissingVersionUsesTheCacheAndAMissingFileShowsNoThumb)
{
    Start();
    Restart();
    host.Remove(VERSION);
    host.Remove(XML);
    {
        engine::LogCapture log;
        MoreAppsThumb& thumb = Start();
        EXPECT_TRUE(log.HasLine("Error"));
        EXPECT_EQ(thumb.totalDisplay, 4) << "the cached file";
    }
    Restart();
    // The saved version stays in the preferences, so only the files are gone. Neither host nor
    // cache can supply the entries now, and xmlReady has to stay false.
    std::filesystem::remove_all(dataDir / "MoreApps");
    MoreAppsThumb& thumb = Start();
    EXPECT_TRUE(thumb.readyToDisplay);
    EXPECT_FALSE(thumb.xmlReady);
    EXPECT_EQ(thumb.GetXmlContent(), nullptr);
    thumb.DisplayMoreAppsThumb(MakeCanvas(), SceneIndex());
    // There is no event to wait for when nothing should appear, so a full second of frames is run
    // before the absence is checked.
    Settle();
    EXPECT_FALSE(thumb.moreAppButton);
    EXPECT_TRUE(bridge->WebViewUrl().empty()) << "no page prepared";
}

TEST_F(MoreAppsTest, BadThumbsFilesShowNoThumbThatRun)
{
    struct Case {
        const char* what;
        std::string body;
        // Tells refused files from useless ones. The first two bodies leave nothing on disk; the
        // other three are well-formed and stay cached, although they yield no entry.
        bool kept; // the cached file stays
    };
    // The first body is the cap plus the 13 characters of the LOAD tags, so it exceeds the limit
    // although it is well-formed XML. In the two number cases one unreadable value leaves no entry
    // to show.
    const std::vector<Case> cases = {
        {"over 1 MB", "<LOAD>" + std::string(MoreAppsThumb::XML_CAP, ' ') + "</LOAD>", false},
        {"a DOCTYPE", "<!DOCTYPE LOAD [<!ENTITY x \"y\">]><LOAD><Img priority=\"1\" scale=\"0.2\"/></LOAD>", false},
        {"priority no number", "<LOAD><Img priority=\"two\" scale=\"0.2\" Imagelink=\"x\"/></LOAD>", true},
        {"scale no number", "<LOAD><Img priority=\"2\" scale=\"big\" Imagelink=\"x\"/></LOAD>", true},
        {"no Img", "<LOAD/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // Each case starts with no cached file, so what exists afterwards was written by this case
        // alone.
        std::filesystem::remove_all(dataDir / "MoreApps");
        host.Put(XML, c.body);
        MoreAppsThumb& thumb = Start();
        EXPECT_EQ(thumb.GetXmlContent(), nullptr);
        EXPECT_EQ(std::filesystem::exists(XmlFile()), c.kept) << "a file that does not parse is not kept";
    }
}

// The version still matches after the restart, so the second run reads the file from disk and
// meets the cut-off text there.
TEST_F(MoreAppsTest, ACachedFileThatDoesNotParseIsDeleted)
{
    Start();
    Restart();
    std::ofstream(XmlFile(), std::ios::trunc) << "<LOAD><Img";
    engine::LogCapture log;
    MoreAppsThumb& thumb = Start();
    EXPECT_EQ(thumb.GetXmlContent(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(XmlFile()));
    EXPECT_TRUE(log.Contains("cannot be read"));
    // The count is not cleared between the runs: this 1 is the download of the first run, so the
    // second made none.
    EXPECT_EQ(host.Hits(XML), 1) << "fetched again only in the next run";
}

// A priority of 3 takes three places in the rotation, a priority of 1 takes one. The table checks
// the places, how the saved index is brought into range, and which entry results.
TEST_F(MoreAppsTest, TheRotationHoldsEachPriorityItsNumberOfTimes)
{
    MoreAppsThumb& thumb = Start();
    struct Case {
        std::string xml;
        std::vector<int> places; // sorted
        int index;
        int indexAfter;
        // A value of -1 means that the entry depends on the order of the places, which the test
        // does not fix; the expected priority is then read from the thumb's own list.
        int shown; // the priority of the entry shown, 0 for none
    };
    auto img = [](const std::string& p) { return "<Img priority=\"" + p + "\" scale=\"0.2\" Align=\"topleft\"/>"; };
    // With four places, index 3 is the last valid one and stays. Both 7 and -1 become 0, so an
    // index out of range restarts the rotation rather than wrapping (7 % 4 would be 3). Priorities
    // -5 and 1000000000 take no places, leaving {2, 2}.
    const std::vector<Case> cases = {
        {img("3") + img("1"), {1, 3, 3, 3}, 0, 0, -1},
        {img("2") + img("2"), {2, 2, 2, 2}, 3, 3, 2},
        {img("3") + img("1"), {1, 3, 3, 3}, 7, 0, -1},
        {img("3") + img("1"), {1, 3, 3, 3}, -1, 0, -1},
        {img("-5") + img("2") + img("1000000000"), {2, 2}, 1, 1, 2},
        {"", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        thumb.xmlDoc = engine::XmlDocument::Parse("<LOAD>" + c.xml + "</LOAD>").document;
        thumb.ReadEntries();
        // Sorted in a copy. The thumb's own order must stay as it is, because the saved index
        // points into it below.
        std::vector<int> places = thumb.priorities;
        std::sort(places.begin(), places.end());
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(thumb.totalDisplay, static_cast<int>(c.places.size()));
        engine::Preferences::SetInt("index", c.index);
        const auto* entry = thumb.GetXmlContent();
        // With no entries the saved index is left alone; otherwise the value brought into range is
        // written back.
        EXPECT_EQ(engine::Preferences::GetInt("index"), c.shown == 0 ? c.index : c.indexAfter);
        if (c.shown == 0) {
            EXPECT_EQ(entry, nullptr);
        } else {
            ASSERT_NE(entry, nullptr);
            // For the open cases the entry must match the priority at the corrected place, for
            // example priorities[0] after an index of 7.
            int drawn = c.shown > 0 ? c.shown : thumb.priorities[static_cast<std::size_t>(c.indexAfter)];
            EXPECT_EQ(entry->priority, drawn);
            // Equal priorities are not told apart: the first of them is shown.
            for (const auto& e : thumb.xmlContents)
                if (e.priority == drawn) {
                    // Compares addresses, not values: the result has to point into xmlContents
                    // itself. With {2, 2} both entries look alike and only the address tells them
                    // apart.
                    EXPECT_EQ(entry, &e);
                    break;
                }
        }
    }
}

TEST_F(MoreAppsTest, TheThumbSitsInItsCornerAtItsScaleAndATapAdvancesTheIndex)
{
    // Height 500 with a scale of 0.25 gives the 125 expected below. The width of 1000 would give
    // 250, so the check also shows which side is used.
    engine::Screen::SetSize(1000, 500);
    MoreAppsThumb& thumb = Start();
    struct Case {
        const char* align;
        engine::Vector2 corner;
    };
    const std::vector<Case> cases = {
        {"bottomright", {1, 0}}, {"topright", {1, 1}}, {"bottomleft", {0, 0}}, {"topleft", {0, 1}}};
    engine::Canvas* canvas = MakeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        // A single entry of priority 1 makes a rotation of one place, so the entry shown is
        // certain whatever the saved index is.
        thumb.xmlDoc = engine::XmlDocument::Parse(ThumbsXml({{1, "0.25", c.align, "/a/i.png"}})).document;
        thumb.ReadEntries();
        // Cleared so that the wait below cannot be met by the previous corner's sprite. The button
        // itself is kept from one corner to the next.
        thumb.buttonThumbSprite = nullptr;
        thumb.DisplayMoreAppsThumb(canvas, SceneIndex());
        ASSERT_TRUE(Until([&] { return thumb.buttonThumbSprite && thumb.moreAppButton; }));
        Frames(1);
        EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceOverlay);
        EXPECT_EQ(thumb.moreAppButton->name(), "MoreApps");
        auto* rect = thumb.moreAppButton->GetComponent<engine::RectTransform>();
        EXPECT_EQ(rect->anchorMin(), c.corner);
        EXPECT_EQ(rect->anchorMax(), c.corner);
        EXPECT_EQ(rect->pivot(), c.corner);
        EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{125, 125})) << "0.25 of the screen height";
        EXPECT_EQ(thumb.buttonThumbSprite->pivot(), (engine::Vector2{0, 0}));
        EXPECT_EQ(thumb.buttonThumbSprite->rect().width, 8);
        EXPECT_TRUE(thumb.moreAppButtonImage->enabled());
        EXPECT_TRUE(bridge->WaitIdle(2s));
        EXPECT_EQ(bridge->WebViewUrl(), "https://files.zorvik.invalid/page1.html");
    }
    // Four displays on the same canvas leave one button, so later displays move the existing one
    // instead of adding another.
    EXPECT_EQ(canvas->object()->GetComponentsInChildren<engine::Button>().size(), 1u) << "made once";
    engine::Preferences::SetInt("index", 0);
    thumb.moreAppButtonComp->onClick.Invoke();
    // The tap stores 0 + 1 = 1 although the rotation has just one place, index 0. The tap does no
    // range check; the next GetXmlContent() brings the index back into range.
    EXPECT_EQ(engine::Preferences::GetInt("index"), 1);
    EXPECT_FALSE(thumb.moreAppButtonImage->enabled());
    EXPECT_TRUE(bridge->WaitIdle(2s));
    EXPECT_TRUE(bridge->WebViewShown());
}

TEST_F(MoreAppsTest, APictureThatFailsKeepsTheEarlierOneOrHidesTheThumb)
{
    MoreAppsThumb& thumb = Start();
    host.Remove("/a/i.png");
    host.Remove("/b/i.png");
    // One side of 2049 pixels is enough for a refusal, however few bytes the picture has.
    host.Put("/big.png", Png(2049, 1));
    engine::Canvas* canvas = MakeCanvas();
    for (const char* picture : {"/a/i.png", "/big.png"}) {
        SCOPED_TRACE(picture);
        thumb.xmlDoc = engine::XmlDocument::Parse(ThumbsXml({{1, "0.2", "topleft", picture}})).document;
        thumb.ReadEntries();
        engine::LogCapture log;
        thumb.DisplayMoreAppsThumb(canvas, SceneIndex());
        ASSERT_TRUE(Until([&] { return thumb.moreAppButton; }));
        EXPECT_FALSE(thumb.moreAppButtonImage->enabled());
        // A thumb without a picture has no tap listener either, so it cannot open a page while
        // hidden.
        EXPECT_EQ(thumb.moreAppButtonComp->onClick.listenerCount(), 0);
    }
    host.Put("/a/i.png", Png(8, 8));
    thumb.xmlDoc = engine::XmlDocument::Parse(ThumbsXml({{1, "0.2", "topleft", "/a/i.png"}})).document;
    thumb.ReadEntries();
    thumb.DisplayMoreAppsThumb(canvas, SceneIndex());
    ASSERT_TRUE(Until([&] { return thumb.moreAppButtonImage->enabled(); }));
    auto earlier = thumb.buttonThumbSprite;
    // The picture is fetched anew for each display, so removing it from the host makes the next
    // display fail while an earlier sprite is in place.
    host.Remove("/a/i.png");
    thumb.DisplayMoreAppsThumb(canvas, SceneIndex());
    Settle();
    EXPECT_EQ(thumb.buttonThumbSprite, earlier);
    EXPECT_TRUE(thumb.moreAppButtonImage->enabled());
    // One listener after two displays with a picture in place: each display must replace the
    // listener, or one tap would count several times.
    EXPECT_EQ(thumb.moreAppButtonComp->onClick.listenerCount(), 1);
}

TEST_F(MoreAppsTest, ASceneChangeBeforeThePictureShowsNoThumb)
{
    MoreAppsThumb& thumb = Start();
    // The index is one that the active scene does not have, as if the player had moved on while
    // the picture was still loading.
    thumb.DisplayMoreAppsThumb(MakeCanvas(), SceneIndex() + 5);
    Settle();
    EXPECT_NE(thumb.buttonThumbSprite, nullptr) << "the picture came";
    EXPECT_FALSE(thumb.moreAppButton);
}

} // namespace
} // namespace plugintest

namespace plugintest {
namespace {

// Adds what the redirect tests need: a thumb on screen with its page prepared, the callback run
// off the main thread, and access to the parental gates.
class RedirectTest : public MoreAppsTest {
protected:
    // The thumb shown, its page prepared in the web view.
    MoreAppsThumb& Shown()
    {
        MoreAppsThumb& thumb = Start();
        // One entry only, so the picture is /a/i.png and the page is page1.html in every redirect
        // test.
        thumb.xmlDoc = engine::XmlDocument::Parse(ThumbsXml({{1, "0.2", "topleft", "/a/i.png"}})).document;
        thumb.ReadEntries();
        thumb.DisplayMoreAppsThumb(MakeCanvas(), SceneIndex());
        EXPECT_TRUE(Until([&] { return thumb.moreAppButtonImage && thumb.moreAppButtonImage->enabled(); }));
        EXPECT_TRUE(bridge->WaitIdle(2s));
        return thumb;
    }
    // The redirect callback asked on a thread of its own, as the native part asks it.
    std::optional<std::string> Ask(MoreAppsThumb& thumb, const std::string& url)
    {
        // Everything the callback needs is taken from the thumb on the test thread first; the
        // other thread gets these values, the shared flag and a weak handle instead of the thumb.
        // join() ends before answer is read, and no frame runs in between.
        std::optional<std::string> answer;
        std::string page = thumb.webviewPageUrl;
        std::string marker = ZorvikPluginConfig::Get().HOST_MARKER;
        auto flag = thumb.moreAppsClose;
        auto alive = Alive(thumb);
        std::thread native([&] { answer = MoreAppsThumb::RedirectURL(url, page, marker, *flag, alive); });
        native.join();
        return answer;
    }
    // Only declared here, because ThumbAccess, which the body needs, is defined further down in
    // another namespace.
    static std::weak_ptr<MoreAppsThumb*> Alive(MoreAppsThumb& thumb);
    std::vector<ParentalGate*> Gates() const { return world->FindObjectsOfType<ParentalGate>(); }
    static void Pass(ParentalGate& gate)
    {
        // Types the answer one digit per press, as a player does: for 4 + 8 the answer 12 becomes
        // "1" and then "2".
        for (char digit : gate.answer)
            gate.ButtonPressed(std::string(1, digit));
    }
};

} // namespace
} // namespace plugintest

namespace ZorvikPlugin::MoreApps {
// Sits in the namespace of MoreAppsThumb and hands its alive handle to the tests, which do not
// reach it directly.
struct ThumbAccess {
    static std::weak_ptr<MoreAppsThumb*> Alive(MoreAppsThumb& thumb) { return thumb.alive; }
};
} // namespace ZorvikPlugin::MoreApps

namespace plugintest {
namespace {

std::weak_ptr<MoreAppsThumb*> RedirectTest::Alive(MoreAppsThumb& thumb)
{
    return ZorvikPlugin::MoreApps::ThumbAccess::Alive(thumb);
}

// Three outcomes of a redirect: the page's own address is returned and loads, a back link only
// closes, and any other address closes and then asks the gate. A nullopt answer means that the web
// view does not follow the link.
TEST_F(RedirectTest, ThePageLoadsABackLinkClosesAndAnyOtherGoesThroughTheGate)
{
    MoreAppsThumb& thumb = Shown();
    const std::string page = thumb.webviewPageUrl;
    EXPECT_EQ(Ask(thumb, page), page);
    EXPECT_FALSE(thumb.moreAppsClose->load());

    EXPECT_EQ(Ask(thumb, "https://files.zorvik.invalid/back.html"), std::nullopt);
    EXPECT_TRUE(thumb.moreAppsClose->load());
    // Frames carry the flag from the callback to the game: the close is handled and the flag
    // lowered on the main thread, not inside Ask().
    Frames(2);
    EXPECT_TRUE(Gates().empty());
    EXPECT_FALSE(thumb.moreAppsClose->load()) << "the root relayed it";

    EXPECT_EQ(Ask(thumb, "https://files.zorvik.invalid/apps/other"), std::nullopt);
    EXPECT_TRUE(thumb.moreAppsClose->load());
    EXPECT_TRUE(Gates().empty()) << "the gate waits for the main thread";
    Frames(1);
    ASSERT_EQ(Gates().size(), 1u);
    // In this case "files." is removed, turning files.zorvik.invalid into zorvik.invalid; the path
    // stays the same.
    EXPECT_EQ(thumb.targetUrl, "https://zorvik.invalid/apps/other") << "the marker is cut out";
    ParentalGate& gate = *Gates()[0];
    int a = 0, b = 0;
    // Reads the two numbers back from the text. With 1 to 4 and 1 to 8 the sum lies between 2 and
    // 12, so the answer has one or two digits.
    ASSERT_EQ(std::sscanf(gate.question.c_str(), "%d + %d", &a, &b), 2);
    EXPECT_TRUE(a >= 1 && a <= 4 && b >= 1 && b <= 8) << gate.question;
    Pass(gate);
    Seconds(1);
    EXPECT_EQ(engine::UrlOpener::Opened(), (std::vector<std::string>{"https://zorvik.invalid/apps/other"}));
    EXPECT_TRUE(bridge->WaitIdle(2s));
    EXPECT_TRUE(bridge->WebViewShown()) << "the web view opens again on its page";
}

TEST_F(RedirectTest, OnlyHttpsLeavesTheGameAndTwoRedirectsKeepTheirOwnTargets)
{
    MoreAppsThumb& thumb = Shown();
    // These addresses still get a gate each. The scheme is judged only after the gate is passed,
    // which is why three gates are expected first and three log lines afterwards.
    EXPECT_EQ(Ask(thumb, "javascript:alert(1)"), std::nullopt);
    EXPECT_EQ(Ask(thumb, "file:///etc/passwd"), std::nullopt);
    EXPECT_EQ(Ask(thumb, "http://files.zorvik.invalid/a"), std::nullopt);
    Frames(1);
    ASSERT_EQ(Gates().size(), 3u);
    engine::LogCapture log;
    for (ParentalGate* gate : Gates())
        Pass(*gate);
    Seconds(1);
    EXPECT_TRUE(engine::UrlOpener::Opened().empty());
    EXPECT_EQ(log.Count("is not an https address; not opened"), 3);

    // Both redirects arrive before any frame runs. targetUrl holds a single address, so each gate
    // has to keep its own or both would open the second one.
    EXPECT_EQ(Ask(thumb, "https://one.invalid/x"), std::nullopt);
    EXPECT_EQ(Ask(thumb, "https://two.invalid/y"), std::nullopt);
    Frames(1);
    std::vector<ParentalGate*> gates = Gates();
    ASSERT_EQ(gates.size(), 2u);
    for (ParentalGate* gate : gates)
        Pass(*gate);
    Seconds(1);
    std::vector<std::string> opened = engine::UrlOpener::Opened();
    // The order in which the gates are found and passed is not part of the rule, so the addresses
    // are compared sorted.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{"https://one.invalid/x", "https://two.invalid/y"}));
}

TEST_F(RedirectTest, OneCloseStartsOneDisplayHoweverOftenTheObjectWasMade)
{
    MoreAppsThumb& thumb = Shown();
    for (int i = 0; i < 2; ++i) {
        // Destroying the canvas takes the button with it, so the next display has to make a new
        // one. With the one from Shown() three have been made by the end of the loop.
        world->Destroy(thumb.canvas->object()); // the canvas went with its scene
        Frames(1);
        thumb.DisplayMoreAppsThumb(MakeCanvas(), SceneIndex());
        ASSERT_TRUE(Until([&] { return thumb.moreAppButton; }));
    }
    // Lets fetches of the earlier displays finish, so that none of them is counted after
    // ClearHits().
    Settle();
    host.ClearHits();
    thumb.moreAppsClose->store(true);
    Settle();
    // If every button made had left its own listener for the close, this would be 3 instead of 1.
    EXPECT_EQ(host.Hits("/a/i.png"), 1);
}

TEST_F(MoreAppsTest, TheStripShowsUpToThreeDistinctIconsWithTheReferrer)
{
    // The link already contains "?id=x", so the referrer can follow as a further parameter
    // beginning with "&".
    auto icon = [&](const std::string& picture) {
        return "<Icon><Bottom Imagelink=\"" + host.Url(picture) +
               "\" ImageClicklink=\"https://store.zorvik.invalid/details?id=x\"/></Icon>";
    };
    host.Put("/c/i.png", Png(2, 2));
    host.Put("/d/i.png", Png(2, 2));
    struct Case {
        std::vector<std::string> pictures;
        int shown;
    };
    const std::vector<Case> cases = {
        {{"/a/i.png", "/b/i.png"}, 2}, {{"/a/i.png"}, 1}, {{}, 0}, {{"/a/i.png", "/b/i.png", "/c/i.png", "/d/i.png"}, 3}};
    MoreAppsThumb& thumb = Start();
    // The strip is tied to this scene index, so it is set to the active scene before the strip is
    // asked for.
    thumb.stripBuildIndex = SceneIndex();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures.size());
        std::string icons;
        for (const std::string& p : c.pictures)
            icons += icon(p);
        thumb.xmlDoc = engine::XmlDocument::Parse(ThumbsXml({{1, "0.2", "topleft", "/a/i.png"}}, icons)).document;
        engine::Canvas* canvas = MakeCanvas();
        thumb.DisplayMoreAppsThumbBottom(canvas);
        // A fixed wait instead of a condition, since the empty case never produces anything to
        // wait for.
        Settle();
        auto* background = canvas->object()->transform().Find("Background");
        if (c.shown == 0) {
            // With no icons the strip leaves no background at all, rather than an empty bar.
            EXPECT_EQ(background, nullptr);
            continue;
        }
        ASSERT_NE(background, nullptr);
        EXPECT_TRUE(background->object()->activeSelf());
        auto* bar = background->object()->GetComponent<engine::Image>();
        ASSERT_NE(bar->sprite, nullptr) << "the built-in panel_moreApps";
        EXPECT_EQ(bar->color, (engine::Color{1, 1, 1, 0.5f}));
        auto* row = background->object()->GetComponent<engine::HorizontalLayoutGroup>();
        EXPECT_EQ(row->padding, (engine::RectOffset{180, 14, 14, 14})) << "576 / 3.2 and 576 / 40 (14.4) on a 1920-wide screen";
        std::vector<engine::Button*> buttons = background->object()->GetComponentsInChildren<engine::Button>();
        ASSERT_EQ(static_cast<int>(buttons.size()), c.shown);
        std::set<std::string> names;
        for (engine::Button* b : buttons) {
            // A set drops equal names, so its size reaches the number of buttons only if no icon
            // appears twice.
            names.insert(b->object()->name());
            EXPECT_NE(b->GetComponent<engine::Image>(), nullptr) << "its cached picture";
        }
        EXPECT_EQ(static_cast<int>(names.size()), c.shown) << "distinct icons";
        for (const auto& entry : thumb.xmlContentBottoms)
            EXPECT_TRUE(entry.buttonClickLink.ends_with("&referrer=utm_source%3D%26utm_medium%3Dicon_style"));
        world->Destroy(canvas->object());
        Frames(1);
    }
    // Two "i.png" from different folders are two files, all inside the cache folder.
    std::vector<std::string> files = engine::Files::ListFiles((dataDir / "MoreApps/Thumbs").string());
    // The four files are a, b, c and d: the last case shows just three icons, but all four
    // pictures end up in the cache.
    EXPECT_EQ(files.size(), 4u);
}

TEST_F(MoreAppsTest, CacheNamesStayInsideTheirFolder)
{
    // The inputs try a step out of the folder, a query after the name, an address with no file
    // name, and an empty one. Each must still give a plain name without a slash that lies inside
    // the folder.
    for (const char* url : {"https://h.invalid/../x.png", "https://h.invalid/i.png?v=2", "https://h.invalid/", ""}) {
        SCOPED_TRACE(url);
        std::string name = PromoUrls::CacheName(url);
        std::string why;
        EXPECT_TRUE(engine::Files::Inside((dataDir / "MoreApps/Thumbs").string(), name, why)) << name;
        EXPECT_EQ(name.find('/'), std::string::npos);
    }
    // Both addresses end in i.png. If the name came from the last part alone, the second picture
    // would overwrite the first.
    EXPECT_NE(PromoUrls::CacheName("https://h.invalid/a/i.png"), PromoUrls::CacheName("https://h.invalid/b/i.png"));
    EXPECT_FALSE(MoreAppsThumb::IsFilePresent("../x.png", (dataDir / "MoreApps/Thumbs").string()));
    // On a Unix system this file does exist, so the false answer comes from the folder rule and
    // not from a failed lookup.
    EXPECT_FALSE(MoreAppsThumb::IsFilePresent("/etc/passwd", (dataDir / "MoreApps/Thumbs").string()));
}

} // namespace
} // namespace plugintest

#include "engine/render/video_player.h"
#include "engine/ui/text.h"
#include "plugin/more_apps_video.h"

namespace plugintest {
namespace {

using ZorvikPlugin::MoreApps::MoreAppsVideo;

// Adds a video panel and its list. No /videos.xml is on the host until Videos() puts one there, so
// tests that skip it run without a list.
class VideoTest : public MoreAppsTest {
protected:
    // The panel with its label, raw image and player made first, as a scene holds them.
    MoreAppsVideo* Panel(bool complete = true)
    {
        // MoreAppsVideo is added last, when its parts already hang below the panel. With complete
        // false the raw image is left out and the component has to cope without it.
        engine::SceneObject* panel = world->CreateObject("VideoPanel");
        world->CreateObject("Name", panel)->AddComponent<engine::Text>();
        if (complete)
            world->CreateObject("Picture", panel)->AddComponent<engine::RawImage>();
        world->CreateObject("Player", panel)->AddComponent<engine::VideoPlayer>();
        return panel->AddComponent<MoreAppsVideo>();
    }
    // Each link serves as the video address and as the tail of the store address, so any text can
    // be passed, including one that is no valid address.
    void Videos(const std::vector<std::string>& links)
    {
        std::string xml = "<LOAD>";
        for (const std::string& l : links)
            xml += "<Link AppName=\"Game " + l + "\" VideoLink=\"" + l + "\" AppLink=\"https://store.zorvik.invalid/" + l +
                   "\"/>";
        host.Put("/videos.xml", xml + "</LOAD>");
    }
};

TEST_F(VideoTest, OfflineThePanelHidesAndWithoutItsPartsItDoesNothing)
{
    Start();
    // The network is off only while the panel is made. Switching it on again directly afterwards
    // shows that the panel keeps the state it found at its start.
    engine::WebClient::SetReachability(engine::NetworkReachability::NotReachable);
    MoreAppsVideo* video = Panel();
    engine::WebClient::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(video->InternetON);
    for (const auto& child : video->object()->children())
        EXPECT_FALSE(child->activeSelf()) << child->name();

    engine::LogCapture log;
    MoreAppsVideo* broken = Panel(false);
    Settle();
    EXPECT_EQ(log.Count("needs a label, a raw image and a video player"), 1);
    // No request came from either panel: the first was offline and the second lacks a part. The -1
    // below means that no entry is playing.
    EXPECT_EQ(host.Hits("/videos.xml"), 0);
    EXPECT_EQ(broken->CurrentPlaying, -1);
}

TEST_F(VideoTest, EveryVideoThatCannotPrepareIsDroppedAndNothingPlays)
{
    Start();
    // Neither mp4 is on the host, so both end in a 404, and the third is no web address; all three
    // fail and give one log line each.
    Videos({host.Url("/v1.mp4"), host.Url("/v2.mp4"), "javascript:x"});
    engine::LogCapture log;
    MoreAppsVideo* video = Panel();
    // URL is empty before the list arrives as well, so the hit count is needed to know that the
    // list was fetched and then emptied.
    EXPECT_TRUE(Until([&] { return host.Hits("/videos.xml") > 0 && video->URL.empty(); }));
    Frames(3);
    EXPECT_EQ(log.Count("VideoLink error"), 3);
    EXPECT_EQ(video->CurrentPlaying, -1);
    EXPECT_FALSE(video->Screen()->isPlaying());
    engine::PointerEventData tap;
    video->OnPointerClicked(tap);
    Frames(1);
    EXPECT_EQ(CountOf<ParentalGate>(), 0) << "a tap with no entry opens nothing";
}

TEST_F(VideoTest, ATapPassesTheGateAndOpensTheStorePageWithTheReferrer)
{
    Start();
    MoreAppsVideo* video = Panel();
    // Lets the fetch of the absent list end first, so it cannot disturb the entry put in by hand
    // below.
    Settle();
    // The referrer is already part of the stored link. The tap opens the link as it stands, so
    // nothing may be added a second time.
    video->URL = {{"Game", "v.mp4", std::string("https://store.zorvik.invalid/g") + MoreAppsVideo::ReferalID}};
    video->CurrentPlaying = 0;
    engine::PointerEventData tap;
    video->OnPointerClicked(tap);
    ParentalGate* gate = Find<ParentalGate>();
    ASSERT_NE(gate, nullptr);
    for (char digit : gate->answer)
        gate->ButtonPressed(std::string(1, digit));
    Seconds(1);
    EXPECT_EQ(engine::UrlOpener::Opened(),
              (std::vector<std::string>{"https://store.zorvik.invalid/g&referrer=utm_source%3DPlimboQuastel%26utm_campaign%3Dvideomoreapps"}));
}

} // namespace
} // namespace plugintest

#include "engine/content/asset_bundle.h"
#include "plugin/asset_manager.h"
#include "plugin/utilities.h"
#include "plugin/web_view_ui.h"

namespace plugintest {
namespace {

using ZorvikPlugin::AssetManager;
using ZorvikPlugin::Utilities;
using ZorvikPlugin::WebViewUI;

TEST_F(MoreAppsTest, TheAssetManagerWritesOnlyAGoodBodyAndStaysInItsFolder)
{
    Start();
    // The base address ends in a slash and the bundle name is put behind it: "toys" is fetched
    // from /bundles/toys.
    auto manager = Root()->GetAssetManager(host.Url("/bundles/"));
    std::vector<int> progress;
    manager->downloadProgress = [&](int percent) { progress.push_back(percent); };
    const std::filesystem::path folder = dataDir / "DownloadedAssetBundles";

    Root()->RunCoroutine(manager->DownloadOrLoadAssetBundle("missing"));
    Settle();
    EXPECT_FALSE(std::filesystem::exists(folder / "missing")) << "a 404 page is no bundle";
    EXPECT_EQ(manager->bundle, nullptr);

    engine::LogCapture log;
    // Seen from the bundle folder this name means dataDir/x, so that is where a stray file would
    // turn up.
    Root()->RunCoroutine(manager->DownloadOrLoadAssetBundle("../x"));
    Settle();
    EXPECT_TRUE(log.Contains("refused"));
    EXPECT_FALSE(std::filesystem::exists(dataDir / "x"));

    host.Put("/bundles/toys", "{\"guids\": {}}");
    // Drops values from the two failed loads, so the checks on the range and the final 100 concern
    // the good one alone.
    progress.clear();
    Root()->RunCoroutine(manager->DownloadOrLoadAssetBundle("toys"));
    EXPECT_TRUE(Until([&] { return manager->bundle != nullptr; }));
    EXPECT_TRUE(log.Contains("bundle path "));
    EXPECT_TRUE(log.HasLine("assetBundle toys"));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100) << "in percent";
    for (int p : progress)
        EXPECT_TRUE(p >= 0 && p <= 100);
    manager->UnloadAssets();
    // Unloading does not reset the pointer: the bundle object stays reachable and reports that it
    // is no longer loaded.
    EXPECT_FALSE(manager->bundle->isLoaded());
}

TEST_F(MoreAppsTest, UtilitiesFallBackFromCacheToServerToShippedFiles)
{
    Start();
    std::filesystem::path shipped = dataDir / "shipped";
    std::filesystem::create_directories(shipped);
    std::ofstream(shipped / "data.txt") << "shipped";
    // The shipped-files path is a setting of the whole process, so the old value is kept and put
    // back for the tests that follow.
    std::string previous = engine::Files::StreamingAssetsPath();
    engine::Files::SetStreamingAssetsPath(shipped.string());
    std::vector<std::optional<std::string>> got;
    // Records every answer, with nullopt for "no data". Each request adds one entry, so the size
    // of the list tells when its answer has come.
    auto keep = [&](std::optional<Utilities::Bytes> b) {
        got.push_back(b ? std::optional<std::string>(std::string(b->begin(), b->end())) : std::nullopt);
    };
    // The server has none: the shipped copy, nothing cached.
    Utilities::GetDataFromCacheOrInternetOrAssets(host.Url(""), "data.txt", keep);
    ASSERT_TRUE(Until([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], "shipped");
    EXPECT_FALSE(std::filesystem::exists(dataDir / "data.txt")) << "an error page is not cached";
    // The server's copy, cached.
    host.Put("/data.txt", "served");
    Utilities::GetDataFromCacheOrInternetOrAssets(host.Url(""), "data.txt", keep);
    ASSERT_TRUE(Until([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1], "served");
    // The cache first.
    host.Put("/data.txt", "changed");
    Utilities::GetDataFromCacheOrInternetOrAssets(host.Url(""), "data.txt", keep);
    ASSERT_TRUE(Until([&] { return got.size() == 3; }));
    EXPECT_EQ(got[2], "served");
    // Out of the folder: none.
    Utilities::GetDataFromCacheOrInternetOrAssets(host.Url(""), "../data.txt", keep);
    ASSERT_TRUE(Until([&] { return got.size() == 4; }));
    EXPECT_EQ(got[3], std::nullopt);
    // An absolute path is refused, while "a/b.txt" is accepted although the folder a did not exist
    // in this test before.
    EXPECT_FALSE(Utilities::SaveTextInPersistantStorage("/tmp/x", "no"));
    EXPECT_TRUE(Utilities::SaveTextInPersistantStorage("a/b.txt", "yes"));
    engine::Files::SetStreamingAssetsPath(previous);

    std::vector<bool> answers;
    // The addresses are tried in order. Nothing is expected to listen on port 1, so the first
    // fails, the second answers, and the third must not be asked.
    Utilities::CheckInternetConnection([&](bool up) { answers.push_back(up); },
                                       {"http://127.0.0.1:1/", host.Url(VERSION), host.Url("/never")});
    ASSERT_TRUE(Until([&] { return answers.size() == 1; }));
    EXPECT_TRUE(answers[0]);
    EXPECT_EQ(host.Hits("/never"), 0) << "it stops at the first that answers";
    Utilities::CheckInternetConnection([&](bool up) { answers.push_back(up); }, {"http://127.0.0.1:1/"});
    ASSERT_TRUE(Until([&] { return answers.size() == 2; }));
    EXPECT_FALSE(answers[1]);
}

TEST_F(MoreAppsTest, TheWebPanelCoversTheCanvasAndItsCloseHidesIt)
{
    {
        engine::LogCapture log;
        // There is no canvas in the scene yet, so the component can only log that. It is made
        // before MakeCanvas() for this reason.
        world->CreateObject("Holder")->AddComponent<WebViewUI>();
        EXPECT_EQ(log.Count("no object \"Canvas\""), 1);
    }
    MakeCanvas();
    WebViewUI* web = world->CreateObject("Web")->AddComponent<WebViewUI>();
    ASSERT_TRUE(web->webPanel);
    EXPECT_EQ(web->webPanel->name(), "WebPanel");
    EXPECT_FALSE(web->webPanel->activeSelf());
    web->CreateButtonStrip();
    web->CreateCloseButton();
    ASSERT_TRUE(web->closeButton);
    int closed = 0;
    // A true adds 1 and a false adds 0, so the total of 1 below means exactly one call with true.
    web->webViewClosed.Add([&](bool status) { closed += status; });
    web->OpenWebView();
    EXPECT_TRUE(web->webPanel->activeSelf());
    web->closeButton->GetComponent<engine::Button>()->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(web->webPanel->activeSelf());
    EXPECT_EQ(closed, 1);
    // The close request is cleared once it has been handled, so it is not reported again in a
    // later frame.
    EXPECT_FALSE(web->webViewClose);
}

} // namespace
} // namespace plugintest

namespace plugintest {
namespace {

TEST_F(MoreAppsTest, TheShippedPromoFilesReadAsTheGameExpects)
{
    // Reads in binary so that picture bytes stay unchanged. A file that cannot be opened gives an
    // empty string, which the checks below then reject.
    auto read = [](const std::string& path) {
        std::ifstream in(ContentDir() + "/Promo" + path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    engine::XmlParseResult thumbs = engine::XmlDocument::Parse(read(XML));
    ASSERT_TRUE(thumbs.ok) << thumbs.error;
    EXPECT_EQ(thumbs.document.SelectNodes("LOAD/Img").size(), 2u);
    EXPECT_EQ(thumbs.document.SelectNodes("LOAD/Icon/Bottom").size(), 3u);
    engine::XmlParseResult videos = engine::XmlDocument::Parse(read("/VideoMoreapps/xmlForVideos/PlimboQuastel_Android.xml"));
    ASSERT_TRUE(videos.ok) << videos.error;
    EXPECT_EQ(videos.document.SelectNodes("LOAD/Link").size(), 2u);
    EXPECT_FALSE(read(VERSION).empty());
    // Selects the Imagelink of every element, so the pictures of the thumbs and of the icons are
    // covered alike.
    for (const auto& node : thumbs.document.SelectNodes("//@Imagelink")) {
        // Keeps the part from "/pictures/" on, which is also the path below the Promo folder. An
        // address without it makes substr throw, and the test fails.
        std::string file = node.Text().substr(node.Text().find("/pictures/"));
        std::string bytes = read(file);
        engine::Texture2D t;
        EXPECT_TRUE(t.LoadImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) << file;
    }
}

} // namespace
} // namespace plugintest

namespace plugintest {
namespace {

TEST_F(MoreAppsTest, APromoHostReplacesTheHostOfTheThreeFileAddressesOnly)
{
    // The host is given with a slash at its end, and the results must still have a single slash
    // before the path.
    ZorvikPluginConfig::SetPromoHost("http://127.0.0.1:8000/");
    const ZorvikPluginConfig& config = ZorvikPluginConfig::Get();
    EXPECT_EQ(config.VERSION_URL, "http://127.0.0.1:8000/versionInfo/PlimboQuastel_Android.txt");
    EXPECT_EQ(config.XML_URL, "http://127.0.0.1:8000/xmlForThumbs/PlimboQuastel_Android.xml");
    EXPECT_EQ(config.VIDEO_XML_URL, "http://127.0.0.1:8000/VideoMoreapps/xmlForVideos/PlimboQuastel_Android.xml");
    EXPECT_TRUE(config.APP_STORE_URL.starts_with("https://"));
    // An empty host brings the built-in addresses back, which also leaves the setting clear for
    // tests that run later.
    ZorvikPluginConfig::SetPromoHost("");
    EXPECT_TRUE(ZorvikPluginConfig::Get().VERSION_URL.starts_with("https://"));
}

} // namespace
} // namespace plugintest
