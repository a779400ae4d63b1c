/*
 * Fetches, caches and saves bytes for the plug-in and probes for a connection. The public calls
 * that need the network wrap a private routine and hand it to Run, which starts it on the
 * PluginManager root; results come back through the action, not a return value. Relative paths
 * pass through InsideOf before a file is read or written, and addresses pass IsFetchable before a
 * request is made.
 */
#include "plugin/utilities.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/web.h"
#include "plugin/more_apps_thumb.h"
#include "plugin/plugin_manager.h"
#include "plugin/zorvik_plugin_config.h"

namespace ZorvikPlugin {

using engine::Log;

namespace {

// Inside gives no value for a refused path and puts the reason in `why`, which goes into the log
// line.
std::optional<std::string> InsideOf(const std::string& folder, const std::string& path)
{
    std::string why;
    std::optional<std::string> full = engine::Files::Inside(folder, path, why);
    if (!full)
        Log::Warning("Utilities: path \"" + path + "\" refused: " + why);
    return full;
}

// Needs the root to exist already; without one, a warning is all that happens here.
void Run(engine::Routine routine)
{
    if (PluginManager* root = PluginManager::Instance())
        root->RunCoroutine(std::move(routine));
    else
        Log::Warning("Utilities: no plug-in root to run on");
}

} // namespace

std::optional<std::string> Utilities::PersistentPath(const std::string& path)
{
    return InsideOf(engine::Files::PersistentDataPath(), path);
}

bool Utilities::IsGoodAnswer(long responseCode, const std::string& error)
{
    // Both tests must hold: 204 with no error passes, while 304, 404 or a 200 with an error text
    // does not.
    return error.empty() && responseCode >= 200 && responseCode < 300;
}

void Utilities::GetDataFromCacheOrInternetOrAssets(std::string server, std::string path, BytesAction action)
{
    Run(CacheOrInternetOrAssets(std::move(server), std::move(path), std::move(action)));
}

// The parameters are taken by value because a coroutine keeps its own copies across co_await;
// references could dangle once the caller has returned.
engine::Routine Utilities::CacheOrInternetOrAssets(std::string server, std::string path, BytesAction action)
{
    std::optional<std::string> cached = PersistentPath(path);
    // A refused path ends here, before it can become part of an address.
    if (!cached) {
        action(std::nullopt);
        co_return;
    }
    // A cached file wins without any check of its age, so a newer server copy is not seen while
    // the file exists.
    if (auto bytes = engine::Files::ReadBytes(*cached)) {
        action(std::move(bytes));
        co_return;
    }
    std::string url = server + "/" + path;
    bool online = engine::WebClient::InternetReachability() != engine::NetworkReachability::NotReachable;
    if (online && MoreApps::PromoUrls::IsFetchable(url)) {
        engine::WebRequestPtr request = engine::WebClient::Get().GetBytes(url);
        co_await request;
        if (IsGoodAnswer(request->responseCode, request->error)) {
            Bytes bytes(request->bytes().begin(), request->bytes().end());
            // The write's result is not tested: the caller gets the fetched bytes even when they
            // could not be stored.
            engine::Files::WriteBytes(*cached, bytes);
            action(std::move(bytes));
            co_return;
        }
    }
    // Reached when offline, when the address is not fetchable or when the answer was not good. The
    // shipped copy is not put in the cache, so a later call tries the server again.
    std::optional<std::string> shipped = InsideOf(engine::Files::StreamingAssetsPath(), path);
    action(shipped ? engine::Files::ReadBytes(*shipped) : std::nullopt);
}

void Utilities::SendGetRequest(std::string url, BytesAction action) { Run(GetRoutine(std::move(url), std::move(action))); }

engine::Routine Utilities::GetRoutine(std::string url, BytesAction action)
{
    if (!MoreApps::PromoUrls::IsFetchable(url)) {
        Log::Warning("Utilities: \"" + url + "\" is not an https address; not fetched");
        action(std::nullopt);
        co_return;
    }
    engine::WebRequestPtr request = engine::WebClient::Get().GetBytes(url);
    co_await request;
    if (IsGoodAnswer(request->responseCode, request->error))
        action(Bytes(request->bytes().begin(), request->bytes().end()));
    else
        action(std::nullopt);
}

bool Utilities::SaveDataInPersistantStorage(const std::string& path, const Bytes& bytes)
{
    std::optional<std::string> full = PersistentPath(path);
    // A refused path stops at the left operand: nothing is written and the result is false.
    return full && engine::Files::WriteBytes(*full, bytes);
}

bool Utilities::SaveTextInPersistantStorage(const std::string& path, const std::string& text)
{
    std::optional<std::string> full = PersistentPath(path);
    return full && engine::Files::WriteText(*full, text);
}

void Utilities::CheckInternetConnection(std::function<void(bool)> action, std::vector<std::string> sites)
{
    if (sites.empty()) {
        const ZorvikPluginConfig& config = ZorvikPluginConfig::Get();
        sites = {config.VERSION_URL, config.XML_URL, config.VIDEO_XML_URL};
    }
    Run(ProbeRoutine(std::move(action), std::move(sites)));
}

// Sites are tried one after another in list order, so the action waits for each failing request
// before the next begins.
engine::Routine Utilities::ProbeRoutine(std::function<void(bool)> action, std::vector<std::string> sites)
{
    for (const std::string& site : sites) {
        // Skipped sites count as failures: a list with no fetchable address reports false without
        // a request.
        if (!MoreApps::PromoUrls::IsFetchable(site))
            continue;
        engine::WebRequestPtr request = engine::WebClient::Get().GetText(site, std::nullopt, 64 * 1024);
        co_await request;
        // Only the error is tested, not the 2xx range, since the question is whether the site
        // answers.
        if (request->error.empty()) {
            action(true);
            co_return;
        }
    }
    action(false);
}

} // namespace ZorvikPlugin
