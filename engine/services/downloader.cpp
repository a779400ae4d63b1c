/*
 * Keeps the current downloader in a service slot and lets the desktop one imitate a fetch, which
 * counts the request and publishes a preset path at once.
 */
#include "engine/services/downloader.h"

#include "engine/core/log.h"
#include "engine/services/service_slot.h"

namespace engine {

namespace {
using DownloaderSlot = ServiceSlot<ExpansionDownloader, DesktopExpansionDownloader>;
} // namespace

ExpansionDownloader& ExpansionDownloader::Get() { return DownloaderSlot::Get(); }

void ExpansionDownloader::Set(std::shared_ptr<ExpansionDownloader> downloader)
{
    DownloaderSlot::Set(std::move(downloader));
}

void DesktopExpansionDownloader::Fetch()
{
    ++fetchCount;
    Log::Info("Expansion file fetch requested");
    // An empty fetchedPath leaves mainPath as it was.
    if (!fetchedPath.empty())
        mainPath = fetchedPath;
}

} // namespace engine
