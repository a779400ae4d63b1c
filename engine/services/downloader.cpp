#include "engine/services/downloader.h"

#include "engine/core/log.h"

namespace engine {

namespace {

std::shared_ptr<ExpansionDownloader>& CurrentDownloader()
{
    static std::shared_ptr<ExpansionDownloader> current;
    return current;
}

DesktopExpansionDownloader& DefaultDownloader()
{
    static DesktopExpansionDownloader downloader;
    return downloader;
}

} // namespace

ExpansionDownloader& ExpansionDownloader::Get()
{
    auto& current = CurrentDownloader();
    return current ? *current : DefaultDownloader();
}

void ExpansionDownloader::Set(std::shared_ptr<ExpansionDownloader> downloader)
{
    CurrentDownloader() = std::move(downloader);
}

void DesktopExpansionDownloader::Fetch()
{
    ++fetchCount;
    Log::Info("Expansion file fetch requested");
    if (!fetchedPath.empty())
        mainPath = fetchedPath;
}

} // namespace engine
