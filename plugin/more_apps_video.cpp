/*
 * Downloads an XML list of promotional videos, draws entries at random until one prepares, and
 * plays it on a panel whose tap leads to the store page. OnCreated starts the download, which
 * fills URL and calls Prepare; Prepare hands one entry to the player, and OnFrame polls the player
 * and starts playback. CurrentPlaying ties these steps together: it is the index in URL of the
 * entry in use, or -1 while there is none, so code that erases an entry must draw again or reset
 * it.
 */
#include "plugin/more_apps_video.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/io/web.h"
#include "engine/render/video_player.h"
#include "engine/services/url_opener.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "plugin/more_apps_thumb.h"
#include "plugin/plugin_manager.h"
#include "plugin/zorvik_plugin_config.h"

namespace ZorvikPlugin::MoreApps {

using engine::Log;

engine::Text* MoreAppsVideo::GameText() const { return GetComponentInChildren<engine::Text>(engine::Inactive::Include); }

engine::RawImage* MoreAppsVideo::ImageObj() const
{
    return GetComponentInChildren<engine::RawImage>(engine::Inactive::Include);
}

engine::VideoPlayer* MoreAppsVideo::Screen() const
{
    return GetComponentInChildren<engine::VideoPlayer>(engine::Inactive::Include);
}

// Looks the children up again on each call, since they may go while the panel lives. The warned
// flag keeps repeated calls from filling the log.
bool MoreAppsVideo::Complete()
{
    if (GameText() && ImageObj() && Screen())
        return true;
    if (!warned)
        Log::Warning("MoreAppsVideo: '" + object()->name() +
                     "' needs a label, a raw image and a video player below it; it does nothing");
    warned = true;
    return false;
}

void MoreAppsVideo::ShowChildren(bool show)
{
    for (const auto& child : object()->children())
        child->SetActive(show);
}

void MoreAppsVideo::OnCreated()
{
    if (!Complete())
        return;
    ShowChildren(false);
    // The player's own object is switched back on after the hiding; alpha 0 keeps the image unseen
    // should it share that object.
    Screen()->object()->SetActive(true);
    ImageObj()->color = engine::Color{1, 1, 1, 0};
    errorToken = Screen()->errorReceived.Add([this](engine::VideoPlayer&, const std::string&) {
        // The source could not be prepared: this entry goes and another is tried.
        Log::Info("VideoLink error");
        // With three entries and CurrentPlaying 1, the second is erased and Prepare draws from the
        // remaining two. The range test covers an error that arrives while no entry is chosen.
        if (CurrentPlaying >= 0 && CurrentPlaying < static_cast<int>(URL.size()))
            URL.erase(URL.begin() + CurrentPlaying);
        Prepare();
    });
    InternetON = engine::WebClient::InternetReachability() != engine::NetworkReachability::NotReachable;
    if (InternetON)
        StartCoroutine(DownloadVideos());
    else
        ShowChildren(false);
}

void MoreAppsVideo::OnDestroyed()
{
    // The listener captures this, so it must not outlive the panel. A token of 0 means OnCreated
    // returned before adding it.
    if (engine::VideoPlayer* player = Screen(); player && errorToken)
        player->errorReceived.Remove(errorToken);
}

engine::Routine MoreAppsVideo::DownloadVideos()
{
    const std::string address = ZorvikPluginConfig::Get().VIDEO_XML_URL;
    if (!PromoUrls::IsFetchable(address)) {
        Log::Warning("MoreAppsVideo: VIDEO_XML_URL \"" + address + "\" is not an https address; not fetched");
        co_return;
    }
    engine::WebRequestPtr request = engine::WebClient::Get().GetText(address, std::nullopt, XML_CAP);
    co_await request;
    if (!request->error.empty()) {
        Log::Info(request->error);
        co_return;
    }
    engine::XmlParseResult parsed = engine::XmlDocument::Parse(request->text());
    xmlDoc = parsed.document;
    URL.clear();
    // ReferalID starts with "&", so it extends a query that AppLink must already carry: "?id=x"
    // becomes "?id=x&referrer=...".
    for (const engine::XmlNode& link : xmlDoc.SelectNodes("LOAD/Link"))
        URL.push_back({link.Attribute("AppName"), link.Attribute("VideoLink"), link.Attribute("AppLink") + ReferalID});
    Prepare();
}

void MoreAppsVideo::Prepare()
{
    // A pass either erases an unfetchable entry or returns with one given to the player, so the
    // loop ends even if no entry is usable.
    while (!URL.empty()) {
        CurrentPlaying = engine::Random::Range(0, static_cast<int>(URL.size()));
        const MoreApps::URL& entry = URL[static_cast<std::size_t>(CurrentPlaying)];
        if (!PromoUrls::IsFetchable(entry.VideoLink)) {
            Log::Info("VideoLink error");
            URL.erase(URL.begin() + CurrentPlaying);
            continue;
        }
        GameText()->text = entry.AppName;
        Screen()->SetUrl(entry.VideoLink);
        Screen()->Prepare();
        return;
    }
    CurrentPlaying = -1;
    Log::Info("MoreAppsVideo: no video left to play");
}

void MoreAppsVideo::OnFrame()
{
    if (playing || !InternetON || CurrentPlaying < 0 || !Complete())
        return;
    engine::VideoPlayer* player = Screen();
    if (!player->isPrepared())
        return;
    playing = true;
    ShowChildren(true);
    ImageObj()->color = engine::Color{1, 1, 1, 1};
    ImageObj()->texture = vidTexture;
    player->renderMode = engine::VideoRenderMode::RenderTexture;
    player->targetTexture = vidTexture;
    player->Play();
}

void MoreAppsVideo::OnPointerClicked(engine::PointerEventData&)
{
    if (CurrentPlaying < 0 || CurrentPlaying >= static_cast<int>(URL.size()))
        return; // no entry: nothing to open
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->ui)
        return;
    // The callback holds a copy of the link, because by the time the gate is answered the list may
    // have changed or the panel may be gone.
    std::string link = URL[static_cast<std::size_t>(CurrentPlaying)].AppLink;
    root->ui->showParentalDialog(engine::Random::Range(1, 5), engine::Random::Range(1, 9), [link](bool passed) {
        if (!passed)
            return;
        if (PromoUrls::IsOpenable(link))
            engine::UrlOpener::Open(link);
        else
            Log::Warning("MoreAppsVideo: \"" + link + "\" is not an https address; not opened");
    });
}

} // namespace ZorvikPlugin::MoreApps
