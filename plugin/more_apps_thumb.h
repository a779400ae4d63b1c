#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/io/xml.h"
#include "plugin/native/android_wv.h"
#include "plugin/plugin_event.h"

namespace engine {
class Button;
class Canvas;
class Image;
class SceneObject;
class Sprite;
} // namespace engine

namespace ZorvikPlugin {
class PluginManager;
}

namespace ZorvikPlugin::MoreApps {

// One corner-thumb entry of the thumbs file.
struct XmlContent {
    int priority = 0;
    float scale = 0;
    std::string align;
    std::string buttonDownloadLink; // the picture
    std::string buttonClickLink;    // the page the web view shows

    std::string ToString() const;
};

// One icon of the bottom strip.
struct XmlContentBottom {
    std::string buttonDownloadLink;
    std::string buttonClickLink; // the store link with the referrer suffix

    std::string ToString() const;
};

// What remote content may make us fetch or open. The thumbs file and its pictures come from a host
// we do not control, so every address in them is checked before use.
struct PromoUrls {
    // https, or plain http only to this machine (tests and the loopback demo).
    static bool IsFetchable(std::string_view url);
    // Only https leaves the game: "javascript:", "file:", "intent:" and plain http are refused.
    static bool IsOpenable(std::string_view url);
    // The cache file name of a picture: a hash of its whole address, so ".../a/i.png" and
    // ".../b/i.png" differ and no name from the network ever reaches the file system.
    static std::string CacheName(std::string_view url);
};

// Cross-promotion: the corner thumb that advertises the maker's other games, and the bottom icon
// strip. The root makes the one instance at start-up; the constructor starts the download on the
// root. Everything but RedirectURL runs on the main thread.
//
// Caps (a fetch over one fails): version text 1 KB, thumbs file 1 MB, a picture 2 MB and 2048 px a
// side. An entry whose priority lies outside 1..100 is left out: the rotation holds `totalDisplay`
// places, and one hostile number would otherwise take the memory.
//
// Traps:
//  - RedirectURL runs on the native part's thread. It reads only what its callback was made with
//    (the page address and the marker, copied), sets the atomic close flag and queues everything
//    else, each gate with its own target; `targetUrl` is written on the main thread.
//  - WebViewClosed is subscribed once for the life of the thumb, not each time the object is made,
//    or one close would start several displays.
class MoreAppsThumb {
public:
    static constexpr std::size_t VERSION_CAP = 1024;
    static constexpr std::size_t XML_CAP = 1024 * 1024;
    static constexpr std::size_t PICTURE_CAP = 2 * 1024 * 1024;
    static constexpr int PICTURE_SIDE_CAP = 2048;
    static constexpr int PRIORITY_MAX = 100;
    static constexpr const char* XML_FOLDER = "/XmlForThumbs";
    static constexpr const char* XML_FILE = "moreApps.xml";
    static constexpr const char* THUMBS_FOLDER = "/Thumbs";
    static constexpr const char* VERSION_KEY = "version";
    static constexpr const char* INDEX_KEY = "index";

    // Creates the cache folder and starts DownloadData on the root.
    explicit MoreAppsThumb(PluginManager& root);
    ~MoreAppsThumb();
    MoreAppsThumb(const MoreAppsThumb&) = delete;
    MoreAppsThumb& operator=(const MoreAppsThumb&) = delete;

    void DisplayMoreAppsThumb(engine::Canvas* canvas, int sceneBuildIndex);
    // The entry at the rotation's current place, or none (an empty rotation shows nothing).
    const XmlContent* GetXmlContent();
    // The web view's redirect callback, asked before any address loads. Native thread: it reads
    // only the page address and marker its callback was made with, sets the shared close flag and
    // queues the gate (with its own target) for the main thread; `thumb` is looked at there.
    static std::optional<std::string> RedirectURL(const std::string& url, const std::string& page,
                                                  const std::string& marker, std::atomic<bool>& close,
                                                  std::weak_ptr<MoreAppsThumb*> thumb);
    void WebViewClosed(bool status);
    void OpenWebView();
    void CloseWebView();
    // Creates the folder when missing. A name that would leave the folder is refused (logged).
    static bool IsFilePresent(const std::string& fileName, const std::string& folder);
    static int GetSummation(int v);

    // The bottom strip.
    void DisplayMoreAppsThumbBottom(engine::Canvas* canvas);
    void MoreAppsBottomClicked(const std::string& link);
    std::vector<int> GetIconArray() const;

    // Reads the thumbs document's entries and builds the rotation (tests call it with a document).
    void ReadEntries();

    // Reads and clears the close flag (the root's relay).
    bool TakeClose() { return moreAppsClose->exchange(false); }

    std::string localMoreAppsPath;
    std::string webviewPageUrl;
    std::string targetUrl;
    engine::XmlDocument xmlDoc;
    std::vector<XmlContent> xmlContents;
    std::vector<XmlContentBottom> xmlContentBottoms;
    int totalDisplay = 0;
    int buildIndex = 0;
    // The scene the strip belongs to: the home screen's build position (tests use their own scene).
    int stripBuildIndex = 1;
    std::vector<int> priorities;
    bool versionIncreased = false;
    bool readyToDisplay = false;
    bool xmlReady = false;
    engine::Ref<engine::SceneObject> moreAppButton;
    engine::Ref<engine::Button> moreAppButtonComp;
    engine::Ref<engine::Image> moreAppButtonImage;
    engine::Ref<engine::Canvas> canvas;
    std::shared_ptr<engine::Sprite> buttonThumbSprite;
    // Shared with the redirect callbacks, which may outlive the thumb on the native thread.
    std::shared_ptr<std::atomic<bool>> moreAppsClose = std::make_shared<std::atomic<bool>>(false);
    Event<> moreAppsButtonClickedHandler;

private:
    engine::Routine DownloadData();
    engine::Routine DisplayRoutine();
    engine::Routine StripRoutine();
    engine::Routine DownloadIcons();
    void ShowThumb();
    void PickCanvas(engine::Canvas* given);
    void Gate(std::string target, bool reopen);
    friend struct ThumbAccess;
    WebView::RedirectFunction RedirectFor(std::string page);
    std::string XmlPath() const;

    PluginManager& root;
    // Lets callbacks on the native thread and queued actions find out that the thumb is gone.
    std::shared_ptr<MoreAppsThumb*> alive;
    int closedToken = 0;
};

} // namespace ZorvikPlugin::MoreApps
