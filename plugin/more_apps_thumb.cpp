/*
 * Fetches a remote list of promotions, caches it on disk and shows it as one corner picture that
 * opens a web view and as a strip of up to three icons. DownloadData sets the ready flags, and the
 * display coroutines poll them frame by frame, so a display may be requested before the data
 * exists. The corner entry comes from a shuffled rotation whose place is kept in the preferences
 * and moves on when the web view opens. Addresses leaving the game pass a parental dialog in Gate.
 * Coroutines run on the owner, and the redirect callback queues its work for the main thread.
 */
#include "plugin/more_apps_thumb.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/io/web.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/services/main_thread.h"
#include "engine/services/url_opener.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "plugin/plugin_manager.h"
#include "plugin/zorvik_plugin_config.h"

namespace ZorvikPlugin::MoreApps {

using engine::Log;
using engine::Vector2;

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The whole text as a number, or none: "3x", "" and " 3" are not numbers.
std::optional<int> ParseInt(const std::string& text)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character it cannot use, so "3x" gives 3;
    // only the comparison of end with the end of the text rejects it. A value too large for int
    // comes back through ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Works like ParseInt, with one more test: from_chars accepts "inf" and "nan" as floats, and
// either would spoil the size computed from the scale.
std::optional<float> ParseFloat(const std::string& text)
{
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// %g gives up to six significant digits and drops trailing zeros, so 0.25 prints as "0.25" and not
// "0.250000".
std::string FormatFloat(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// A decoded picture within the side cap, or null after a log line naming the address.
std::shared_ptr<engine::Texture2D> DecodePicture(const std::vector<std::uint8_t>& bytes, const std::string& from)
{
    auto texture = std::make_shared<engine::Texture2D>();
    if (!texture->LoadImage(bytes)) {
        Log::Warning("MoreAppsThumb: " + from + " is no PNG or JPEG picture");
        return nullptr;
    }
    // The cap is inclusive: a side of 2048 passes and 2049 is refused.
    if (texture->width() > MoreAppsThumb::PICTURE_SIDE_CAP || texture->height() > MoreAppsThumb::PICTURE_SIDE_CAP) {
        Log::Warning("MoreAppsThumb: " + from + " is " + std::to_string(texture->width()) + "x" +
                     std::to_string(texture->height()) + " px, over " + std::to_string(MoreAppsThumb::PICTURE_SIDE_CAP) +
                     " a side; not shown");
        return nullptr;
    }
    return texture;
}

std::shared_ptr<engine::Sprite> WholeSprite(std::shared_ptr<engine::Texture2D> texture)
{
    // Both sides are read before the std::move below, which leaves texture empty.
    float w = static_cast<float>(texture->width());
    float h = static_cast<float>(texture->height());
    return engine::Sprite::Create(std::move(texture), engine::Rect{0, 0, w, h}, Vector2{0, 0});
}

// Reuses the component when the object already has one, so repeated calls on one object return the
// same rect and keep its layout.
engine::RectTransform* RectOf(engine::SceneObject* o)
{
    auto* rect = o->GetComponent<engine::RectTransform>();
    return rect ? rect : o->AddComponent<engine::RectTransform>();
}

// False also when no scene is active. The coroutines ask this after their downloads, since the
// player may have changed scene in the meantime.
bool SceneIs(int buildIndex)
{
    engine::Scene* active = engine::World::Current().GetActiveScene();
    return active && active->buildIndex() == buildIndex;
}

// A request refused before it starts: the address is no https (nor loopback http) address.
bool CheckFetchable(const std::string& url, const char* what)
{
    if (PromoUrls::IsFetchable(url))
        return true;
    Log::Warning(std::string("MoreAppsThumb: ") + what + " \"" + url + "\" is not an https address; not fetched");
    return false;
}

// Returns what lies between "://" and the next "/", "?" or "#", with a port still attached.
// Without "://" the result is empty, which IsOpenable takes as a refusal.
std::string HostOf(std::string_view url)
{
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

} // namespace

// ---------------------------------------------------------------- records

std::string XmlContent::ToString() const
{
    return "priority = " + std::to_string(priority) + " scale = " + FormatFloat(scale) + " align = " + align +
           " button = " + buttonDownloadLink + " click = " + buttonClickLink;
}

std::string XmlContentBottom::ToString() const
{
    return "button = " + buttonDownloadLink + " click = " + buttonClickLink;
}

bool PromoUrls::IsFetchable(std::string_view url) { return ZorvikPluginConfig::IsPostableUrl(url); }

bool PromoUrls::IsOpenable(std::string_view url)
{
    // "https://" and a host: "https:///x" and "https://" alone open nothing useful.
    return Lower(url.substr(0, 8)) == "https://" && !HostOf(url).empty() &&
           url.find_first_of(" \t\r\n") == std::string_view::npos;
}

// The result depends on nothing but the address bytes, so DownloadIcons and StripRoutine arrive at
// the same file independently. Changing the hash in any way would orphan the pictures already
// cached.
std::string PromoUrls::CacheName(std::string_view url)
{
    std::uint64_t h = 1469598103934665603ull; // FNV-1a, 64 bits: stable across runs and builds
    for (unsigned char c : url) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buffer[24];
    // Zero padding to 16 hex digits gives each name the same length, 20 characters with the
    // extension.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(h));
    return std::string(buffer) + ".img";
}

// ---------------------------------------------------------------- thumb

MoreAppsThumb::MoreAppsThumb(PluginManager& owner) : root(owner), alive(std::make_shared<MoreAppsThumb*>(this))
{
    // Set before the coroutine starts, because DownloadData builds its paths from it.
    localMoreAppsPath = engine::Files::PersistentDataPath() + "/MoreApps";
    if (!engine::Files::DirectoryExists(localMoreAppsPath))
        engine::Files::CreateDirectory(localMoreAppsPath);
    // The listener holds a raw this, so the token is kept for the destructor to remove it.
    closedToken = root.webViewClosed.Add([this](bool status) { WebViewClosed(status); });
    root.RunCoroutine(DownloadData());
}

// Queued gates and dialog callbacks hold only a weak pointer to `alive`. Nulling the pointer
// inside it as well covers a holder that has locked it already.
MoreAppsThumb::~MoreAppsThumb()
{
    *alive = nullptr;
    // The owner's event is touched only while that owner is still the registered instance.
    if (PluginManager::Instance() == &root)
        root.webViewClosed.Remove(closedToken);
}

// XML_FOLDER brings its own leading slash, so only the file name needs a separator.
std::string MoreAppsThumb::XmlPath() const { return localMoreAppsPath + XML_FOLDER + "/" + XML_FILE; }

// Reaches readyToDisplay = true on the failure branches as well, so a display waiting for it goes
// on and finds an empty rotation. xmlReady is set only when some text was obtained. ReadEntries
// runs before readyToDisplay is set, because DisplayRoutine reads the rotation as soon as it sees
// the flag.
engine::Routine MoreAppsThumb::DownloadData()
{
    const ZorvikPluginConfig& config = ZorvikPluginConfig::Get();
    // 1. The version.
    if (CheckFetchable(config.VERSION_URL, "VERSION_URL")) {
        engine::WebRequestPtr version = engine::WebClient::Get().GetText(config.VERSION_URL, std::nullopt, VERSION_CAP);
        co_await version;
        if (!version->error.empty()) {
            Log::Info("Error");
        } else {
            std::string current = engine::Preferences::GetString(VERSION_KEY, "0.0");
            Log::Info("versionInfo = " + version->text() + " currentVersion = " + current);
            // Plain text inequality, not an ordering: a lower version number from the server also
            // renews the cache.
            if (version->text() != current) {
                Log::Info("version not matched - download xml");
                // Saving before the thumbs file arrives is no loss: the cached folders are deleted
                // below, and step 3 fetches a missing file whatever the version says. A failed
                // fetch is therefore tried again on the next run.
                engine::Preferences::SetString(VERSION_KEY, version->text());
                engine::Preferences::Save();
                versionIncreased = true;
            }
        }
    } else {
        Log::Info("Error");
    }
    // 2.
    if (versionIncreased)
        for (const std::string& dir : engine::Files::ListDirectories(localMoreAppsPath))
            engine::Files::DeleteDirectory(localMoreAppsPath + "/" + dir);
    // 3. The thumbs file, from the cache when there.
    bool haveText = false;
    std::string text;
    // Besides testing for the file, IsFilePresent creates the folder again if step 2 deleted it,
    // before WriteText needs it.
    if (!IsFilePresent(XML_FILE, localMoreAppsPath + XML_FOLDER)) {
        if (CheckFetchable(config.XML_URL, "XML_URL")) {
            engine::WebRequestPtr xml = engine::WebClient::Get().GetText(config.XML_URL, std::nullopt, XML_CAP);
            co_await xml;
            if (!xml->error.empty()) {
                Log::Info("Error");
            } else {
                text = xml->text();
                haveText = true;
                engine::Files::WriteText(XmlPath(), text);
            }
        }
    } else if (auto cached = engine::Files::ReadText(XmlPath())) {
        text = std::move(*cached);
        haveText = true;
    }
    // A separate flag, since an empty text that was really read differs from no text at all and
    // must still go through the parser.
    if (haveText) {
        engine::XmlParseResult parsed = engine::XmlDocument::Parse(text);
        if (!parsed.ok) {
            // The version would never change to replace it: a bad file kept is a thumb lost for good.
            Log::Warning("MoreAppsThumb: " + XmlPath() + " cannot be read (" + parsed.error + "); deleted");
            engine::Files::DeleteFile(XmlPath());
        }
        xmlDoc = parsed.document;
        xmlReady = true;
        ReadEntries();
    }
    // 4.
    readyToDisplay = true;
}

// Builds a weighted rotation in which a priority of p fills p places with the value p. Priorities
// 3 and 1 give totalDisplay 4 and the places 3, 3, 3, 1, which are then shuffled. Everything is
// cleared first, so a repeated call starts afresh.
void MoreAppsThumb::ReadEntries()
{
    xmlContents.clear();
    totalDisplay = 0;
    priorities.clear();
    bool bad = false;
    for (const engine::XmlNode& img : xmlDoc.SelectNodes("LOAD/Img")) {
        std::optional<int> priority = ParseInt(img.Attribute("priority"));
        std::optional<float> scale = ParseFloat(img.Attribute("scale"));
        if (!priority || !scale) {
            Log::Warning("MoreAppsThumb: an Img entry's priority \"" + img.Attribute("priority") + "\" or scale \"" +
                         img.Attribute("scale") + "\" is not a number; no thumb this run");
            // The loop goes on after a bad entry so that the others are logged too; the list is
            // dropped only afterwards. A priority that is a number but out of range costs just its
            // own entry.
            bad = true;
            continue;
        }
        if (*priority < 1 || *priority > PRIORITY_MAX) {
            Log::Warning("MoreAppsThumb: an Img entry's priority " + std::to_string(*priority) + " is outside 1-" +
                         std::to_string(PRIORITY_MAX) + "; left out");
            continue;
        }
        XmlContent entry;
        entry.priority = *priority;
        entry.scale = *scale;
        entry.align = img.Attribute("Align");
        entry.buttonDownloadLink = img.Attribute("Imagelink");
        entry.buttonClickLink = img.Attribute("ImageClicklink");
        xmlContents.push_back(std::move(entry));
        totalDisplay += *priority;
    }
    // With priorities already emptied above, this leaves a consistent empty rotation, for which
    // GetXmlContent returns null.
    if (bad) {
        xmlContents.clear();
        totalDisplay = 0;
        return;
    }
    // totalDisplay is the sum of the kept priorities, so it equals the final length of the vector.
    // The shuffle below relies on that for its indexes, and on Range excluding its upper bound.
    priorities.reserve(static_cast<std::size_t>(totalDisplay));
    for (const XmlContent& entry : xmlContents)
        priorities.insert(priorities.end(), static_cast<std::size_t>(entry.priority), entry.priority);
    // Forward shuffle: each place swaps with one drawn from itself to the last.
    for (int i = 0; i < totalDisplay; ++i)
        std::swap(priorities[static_cast<std::size_t>(i)],
                  priorities[static_cast<std::size_t>(engine::Random::Range(i, totalDisplay))]);
}

// Reading does not move the place; OpenWebView does that. The returned pointer leads into
// xmlContents and is good only until ReadEntries runs again.
const XmlContent* MoreAppsThumb::GetXmlContent()
{
    if (totalDisplay <= 0 || priorities.empty())
        return nullptr;
    int index = engine::Preferences::GetInt(INDEX_KEY, 0);
    // Wraps the rotation: with totalDisplay 4, a stored 4 becomes 0. The same test catches a place
    // saved in an earlier run when the list was longer.
    if (index >= totalDisplay || index < 0) {
        index = 0;
        engine::Preferences::SetInt(INDEX_KEY, 0);
        engine::Preferences::Save();
    }
    int drawn = priorities[static_cast<std::size_t>(index)];
    for (const XmlContent& entry : xmlContents)
        if (entry.priority == drawn)
            return &entry;
    return nullptr;
}

// A given canvas replaces the remembered one; with null the remembered one is kept, and the owner
// is asked only if there is none. If that fails too, canvas stays empty and the coroutines stop at
// their own check.
void MoreAppsThumb::PickCanvas(engine::Canvas* given)
{
    if (given)
        canvas = given;
    else if (!canvas)
        canvas = root.FetchCanvas();
    if (canvas)
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
}

void MoreAppsThumb::DisplayMoreAppsThumb(engine::Canvas* on, int sceneBuildIndex)
{
    PickCanvas(on);
    // Stored before the coroutine starts, which compares it with the active scene after the
    // download. WebViewClosed passes the same value in again.
    buildIndex = sceneBuildIndex;
    root.RunCoroutine(DisplayRoutine());
}

// Waits for the data, fetches the picture, then creates or reuses the button. A failed picture
// does not end the routine, as ShowThumb decides what is visible. Canvas and scene are tested
// after the download because either may have gone while it ran.
engine::Routine MoreAppsThumb::DisplayRoutine()
{
    // 1.
    while (!readyToDisplay) {
        Log::Info("readyToDisplay = False");
        co_await engine::NextFrame{};
    }
    // The link is copied out of the entry below, since the pointer might not survive the wait for
    // the picture.
    const XmlContent* entry = GetXmlContent();
    if (!entry)
        co_return; // an empty rotation: nothing to show, no page to prepare
    // 2.
    std::string link = entry->buttonDownloadLink;
    if (CheckFetchable(link, "Imagelink")) {
        engine::WebRequestPtr picture = engine::WebClient::Get().GetImage(link, std::nullopt, PICTURE_CAP);
        co_await picture;
        if (!picture->error.empty()) {
            Log::Info("error = " + picture->error);
        } else {
            std::vector<std::uint8_t> bytes(picture->bytes().begin(), picture->bytes().end());
            if (auto texture = DecodePicture(bytes, link))
                buttonThumbSprite = WholeSprite(std::move(texture));
        }
    }
    // 3.
    if (!canvas || !SceneIs(buildIndex))
        co_return;
    // 4.
    if (!moreAppButton) {
        // Made only once; later displays restyle the same object through ShowThumb.
        engine::SceneObject* made = engine::World::Current().CreateObject("MoreApps", canvas->object());
        RectOf(made);
        moreAppButtonImage = made->AddComponent<engine::Image>();
        moreAppButtonComp = made->AddComponent<engine::Button>();
        moreAppButton = made;
    }
    // 5.
    ShowThumb();
}

// Needs the button and its image to exist, which DisplayRoutine ensures just before the call.
void MoreAppsThumb::ShowThumb()
{
    const XmlContent* entry = GetXmlContent();
    if (!entry)
        return;
    // 1.
    webviewPageUrl = entry->buttonClickLink;
    // The page is loaded ahead of the click, so OpenWebView only has to make it visible.
    if (PromoUrls::IsOpenable(webviewPageUrl)) {
        root.webView->loadWebView(webviewPageUrl, RedirectFor(webviewPageUrl),
                                  [](std::string text) { Log::Info("link = " + text); });
    } else {
        Log::Warning("MoreAppsThumb: ImageClicklink \"" + webviewPageUrl + "\" is not an https address; no page");
        // An empty webviewPageUrl is the mark for "no page" that the visibility test below reads.
        webviewPageUrl.clear();
    }
    // 2.
    moreAppButtonComp->onClick.RemoveAllListeners();
    moreAppButtonComp->onClick.AddListener([this] { OpenWebView(); });
    if (buttonThumbSprite && !webviewPageUrl.empty()) {
        moreAppButtonImage->SetEnabled(true);
        moreAppButtonImage->sprite = buttonThumbSprite;
    } else {
        // The button object stays in the scene but is neither drawn nor clickable, ready for the
        // next display.
        moreAppButtonImage->SetEnabled(false);
        moreAppButtonComp->onClick.RemoveAllListeners();
    }
    // 3.
    engine::RectTransform* rect = RectOf(moreAppButton.Get());
    std::optional<Vector2> corner;
    if (entry->align == "bottomright")
        corner = Vector2{1, 0};
    else if (entry->align == "topright")
        corner = Vector2{1, 1};
    else if (entry->align == "bottomleft")
        corner = Vector2{0, 0};
    else if (entry->align == "topleft")
        corner = Vector2{0, 1};
    // Equal anchors and pivot pin the picture's own corner to the same corner of the canvas, so
    // position 0,0 sits flush: "bottomright" gives 1,0 for all three. Equal anchors also make the
    // size delta the real size. An unknown align leaves the anchors as they were.
    if (corner) {
        rect->SetAnchorMin(*corner);
        rect->SetAnchorMax(*corner);
        rect->SetPivot(*corner);
    }
    rect->SetAnchoredPosition(Vector2{0, 0});
    // scale is a share of the screen height: 0.25 on a height of 1080 gives a square of 270.
    float side = entry->scale * static_cast<float>(engine::Screen::height());
    rect->SetSizeDelta(Vector2{side, side});
}

// Runs on a click and again after a gate with reopen set, so the rotation advances in both cases.
void MoreAppsThumb::OpenWebView()
{
    moreAppsButtonClickedHandler.Invoke();
    if (moreAppButtonImage)
        moreAppButtonImage->SetEnabled(false);
    root.webView->displayWebView();
    // Stored without wrapping; GetXmlContent brings a place past the end back to 0 on its next
    // read.
    engine::Preferences::SetInt(INDEX_KEY, engine::Preferences::GetInt(INDEX_KEY, 0) + 1);
    engine::Preferences::Save();
}

void MoreAppsThumb::CloseWebView()
{
    root.webView->closeWebView();
    // The flag stays set until TakeClose reads and clears it.
    moreAppsClose->store(true);
}

WebView::RedirectFunction MoreAppsThumb::RedirectFor(std::string page)
{
    // Captures copies and shared pointers, never this: the page is not read from webviewPageUrl,
    // which the main thread may rewrite, and the close flag outlives the thumb.
    return [page = std::move(page), marker = ZorvikPluginConfig::Get().HOST_MARKER, close = moreAppsClose,
            thumb = std::weak_ptr<MoreAppsThumb*>(alive)](std::string url) {
        return RedirectURL(url, page, marker, *close, thumb);
    };
}

// Returning the address lets it load, and nullopt stops it. Only the exact page address loads;
// everything else closes the web view, and an address containing "back" does so without a dialog.
std::optional<std::string> MoreAppsThumb::RedirectURL(const std::string& url, const std::string& page,
                                                      const std::string& marker, std::atomic<bool>& close,
                                                      std::weak_ptr<MoreAppsThumb*> thumb)
{
    // 1.
    if (url == page)
        return url;
    // 2.
    if (url.find("back") == std::string::npos) {
        // Each search resumes where the marker was cut, because the following text has moved
        // there: with marker "X-", "aX-X-b" becomes "aX-b" and then "ab". The empty test guards
        // the loop, since an empty marker would match forever.
        std::string target = url;
        if (!marker.empty())
            for (auto at = target.find(marker); at != std::string::npos; at = target.find(marker, at))
                target.erase(at, marker.size());
        // The weak pointer is locked inside the queued action, on the main thread, where the thumb
        // is also used.
        engine::MainThreadQueue::Enqueue([thumb, target = std::move(target)] {
            if (auto self = thumb.lock(); self && *self)
                (*self)->Gate(target, true);
        });
    }
    // 3. The web view's close goes through the bridge, which takes calls from any thread.
    WebView::AndroidWV{}.closeWebView();
    close.store(true);
    return std::nullopt;
}

// Puts the parental dialog between an address and the system's opener. Without a ui no dialog
// appears and nothing is opened.
void MoreAppsThumb::Gate(std::string target, bool reopen)
{
    // Copied here before the lambda below moves target away.
    targetUrl = target;
    if (!root.ui)
        return;
    // Range leaves out its upper bound, so a is 1 to 4 and b is 1 to 8.
    int a = engine::Random::Range(1, 5);
    int b = engine::Random::Range(1, 9);
    std::weak_ptr<MoreAppsThumb*> thumb = alive;
    root.ui->showParentalDialog(a, b, [thumb, target = std::move(target), reopen](bool passed) {
        if (passed) {
            // Checked at the last moment, because the address comes from the web page or the
            // thumbs file. Opening needs nothing from the thumb, so it works even if the thumb has
            // gone.
            if (PromoUrls::IsOpenable(target))
                engine::UrlOpener::Open(target);
            else
                Log::Warning("MoreAppsThumb: \"" + target + "\" is not an https address; not opened");
        }
        // The web view returns whether or not the dialog was passed, provided the caller asked for
        // it and the thumb still exists.
        if (auto self = thumb.lock(); reopen && self && *self)
            (*self)->OpenWebView();
    });
}

// Starts the next display on the remembered canvas and scene. As OpenWebView has already advanced
// the place, this normally brings the next one in the rotation. Offline, nothing is started.
void MoreAppsThumb::WebViewClosed(bool status)
{
    if (status && engine::WebClient::InternetReachability() != engine::NetworkReachability::NotReachable)
        DisplayMoreAppsThumb(canvas.Get(), buildIndex);
}

bool MoreAppsThumb::IsFilePresent(const std::string& fileName, const std::string& folder)
{
    if (!engine::Files::DirectoryExists(folder))
        engine::Files::CreateDirectory(folder);
    std::string why;
    std::optional<std::string> path = engine::Files::Inside(folder, fileName, why);
    if (!path) {
        Log::Warning("MoreAppsThumb: file name \"" + fileName + "\" refused: " + why);
        return false;
    }
    return engine::Files::FileExists(*path);
}

// The sum 1 + 2 + ... + v, so 4 gives 10; zero and negative values come back unchanged. The
// product must fit an int, which holds up to v = 46340.
int MoreAppsThumb::GetSummation(int v) { return v <= 0 ? v : v * (v + 1) / 2; }

// ---------------------------------------------------------------- bottom strip

void MoreAppsThumb::DisplayMoreAppsThumbBottom(engine::Canvas* on)
{
    PickCanvas(on);
    root.RunCoroutine(StripRoutine());
}

engine::Routine MoreAppsThumb::DownloadIcons()
{
    xmlContentBottoms.clear();
    const std::string folder = localMoreAppsPath + THUMBS_FOLDER;
    const std::string referrer = ZorvikPluginConfig::Get().REFERRER_NAME;
    std::vector<engine::XmlNode> icons = xmlDoc.SelectNodes("LOAD/Icon/Bottom");
    for (const engine::XmlNode& icon : icons) {
        XmlContentBottom entry;
        entry.buttonDownloadLink = icon.Attribute("Imagelink");
        // The escaped %3D and %26 stand for "=" and "&", which keeps both utm fields inside the
        // single referrer value. The suffix starts with "&", so the link is expected to carry a
        // query already.
        entry.buttonClickLink = icon.Attribute("ImageClicklink") + "&referrer=utm_source%3D" + referrer +
                                "%26utm_medium%3Dicon_style";
        xmlContentBottoms.push_back(entry);
        std::string name = PromoUrls::CacheName(entry.buttonDownloadLink);
        // A cached picture is not fetched again until a version change deletes the folder.
        if (IsFilePresent(name, folder))
            continue;
        if (!CheckFetchable(entry.buttonDownloadLink, "Imagelink"))
            continue;
        engine::WebRequestPtr picture =
            engine::WebClient::Get().GetImage(entry.buttonDownloadLink, std::nullopt, PICTURE_CAP);
        co_await picture;
        if (!picture->error.empty()) {
            Log::Info("error = " + picture->error);
            co_return;
        }
        std::vector<std::uint8_t> bytes(picture->bytes().begin(), picture->bytes().end());
        std::string why;
        if (auto path = engine::Files::Inside(folder, name, why))
            engine::Files::WriteBytes(*path, bytes);
    }
}

// Waits for xmlReady because it needs the document itself, not the rotation. The strip belongs to
// stripBuildIndex, not to the scene given for the corner thumb.
engine::Routine MoreAppsThumb::StripRoutine()
{
    // 1.
    while (!xmlReady)
        co_await engine::NextFrame{};
    // 2.
    co_await DownloadIcons();
    // 3.
    if (xmlContentBottoms.empty() || !SceneIs(stripBuildIndex) || !canvas)
        co_return;
    // 4.
    const float w = static_cast<float>(engine::Screen::width());
    engine::World& world = engine::World::Current();
    engine::SceneObject* background = world.CreateObject("Background", canvas->object());
    engine::RectTransform* rect = RectOf(background);
    auto* image = background->AddComponent<engine::Image>();
    image->sprite = engine::Resources::Load<engine::Sprite>("ZorvikPlugin/panel_moreApps");
    image->color = engine::Color{1, 1, 1, 0.5f};
    rect->SetAnchorMin(Vector2{0.5f, 0});
    rect->SetAnchorMax(Vector2{0.5f, 0});
    rect->SetPivot(Vector2{0.5f, 0});
    rect->SetAnchoredPosition(Vector2{0, 10});
    // All sizes derive from the screen width: 1200 gives a strip of 420 by 100, a small padding
    // and spacing of 9, and a first padding value of 112.
    rect->SetSizeDelta(Vector2{0.35f * w, 0.25f * w / 3});
    auto* row = background->AddComponent<engine::HorizontalLayoutGroup>();
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    int small = static_cast<int>(w * 0.3f / 40);
    row->padding = engine::RectOffset{static_cast<int>(w * 0.3f / 3.2f), small, small, small};
    row->spacing = static_cast<float>(small);
    // Hidden while the icons are added, so a half-built strip is never seen; the early return on
    // an unreadable picture leaves it hidden.
    background->SetActive(false);
    // 5. - 6.
    const std::string folder = localMoreAppsPath + THUMBS_FOLDER;
    for (int j : GetIconArray()) {
        // The reference holds because nothing in this loop waits, so no other coroutine can refill
        // the list meanwhile.
        const XmlContentBottom& icon = xmlContentBottoms[static_cast<std::size_t>(j)];
        engine::SceneObject* item = world.CreateObject("MoreAppsBottom_" + std::to_string(j), background);
        RectOf(item);
        auto* button = item->AddComponent<engine::Button>();
        // The listener gets its own copy, since a later DownloadIcons clears the list while the
        // button may still exist.
        std::string link = icon.buttonClickLink;
        button->onClick.AddListener([this, link] { MoreAppsBottomClicked(link); });
        std::string name = PromoUrls::CacheName(icon.buttonDownloadLink);
        if (!IsFilePresent(name, folder))
            continue;
        // The cache is read as a file, never fetched as a "file://" address.
        std::string why;
        std::optional<std::string> path = engine::Files::Inside(folder, name, why);
        // A refused path, a failed read and a failed decode all end as a null texture, so one test
        // below covers the three.
        std::optional<std::vector<std::uint8_t>> bytes = path ? engine::Files::ReadBytes(*path) : std::nullopt;
        std::shared_ptr<engine::Texture2D> texture = bytes ? DecodePicture(*bytes, *path) : nullptr;
        if (!texture) {
            Log::Info("error = cannot read " + folder + "/" + name);
            co_return;
        }
        auto* picture = item->AddComponent<engine::Image>();
        picture->sprite = WholeSprite(std::move(texture));
    }
    // 7.
    background->SetActive(true);
}

// Draws distinct indexes into xmlContentBottoms and redraws duplicates. It ends because fewer than
// n are chosen whenever it draws: two icons give both in random order, and none gives an empty
// result without a draw.
std::vector<int> MoreAppsThumb::GetIconArray() const
{
    int n = static_cast<int>(xmlContentBottoms.size());
    std::vector<int> chosen;
    while (static_cast<int>(chosen.size()) < std::min(3, n)) {
        int pick = engine::Random::Range(0, n);
        if (std::find(chosen.begin(), chosen.end(), pick) == chosen.end())
            chosen.push_back(pick);
    }
    return chosen;
}

// reopen is false because the strip's links do not come from an open web view that would have to
// return.
void MoreAppsThumb::MoreAppsBottomClicked(const std::string& link) { Gate(link, false); }

} // namespace ZorvikPlugin::MoreApps
