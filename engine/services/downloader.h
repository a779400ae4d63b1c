#pragma once

#include <memory>
#include <string>

namespace engine {

// The store's expansion-file service: the large data file that ships beside the application.
class ExpansionDownloader {
public:
    virtual ~ExpansionDownloader() = default;

    // Whether the platform has such a service at all.
    virtual bool IsAvailable() const = 0;
    // Path of the main expansion file when it is on the device, empty when it is missing.
    virtual std::string MainExpansionFilePath() const = 0;
    // Starts fetching the missing file; the result shows in MainExpansionFilePath later.
    virtual void Fetch() = 0;

    // The current downloader: a DesktopExpansionDownloader unless one was set. Set(nullptr)
    // restores that one.
    static ExpansionDownloader& Get();
    static void Set(std::shared_ptr<ExpansionDownloader> downloader);
};

// The desktop has no expansion files: unavailable and without a path unless a test says otherwise.
class DesktopExpansionDownloader : public ExpansionDownloader {
public:
    bool IsAvailable() const override { return available; }
    std::string MainExpansionFilePath() const override { return mainPath; }
    void Fetch() override;

    void SetAvailable(bool value) { available = value; }
    void SetMainExpansionFilePath(std::string path) { mainPath = std::move(path); }
    // The path Fetch() makes appear (empty: the fetch brings nothing).
    void SetFetchedPath(std::string path) { fetchedPath = std::move(path); }
    int FetchCount() const { return fetchCount; }

private:
    bool available = false;
    std::string mainPath;
    std::string fetchedPath;
    int fetchCount = 0;
};

} // namespace engine
