/*
 * Points the engine's process-wide paths at a fresh temporary folder for one test, so storage and
 * player code runs on real files away from the user's own. SetUp remembers the earlier paths,
 * switches them and then drops what was cached from them; TearDown puts the paths back the same
 * way before it removes the folder. A subclass that overrides them calls this SetUp first and this
 * TearDown last.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/framework/player_info.h"
#include "core/framework/storage_manager.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"

// A data folder, a content folder (built-in resources under Resources/) and a streaming-assets
// folder of the test's own, removed afterwards; a world with one scene for routines.
class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running side by side apart, and the counter does so
        // for tests within one program. Ids get reused, hence the removal of any leftover folder
        // next.
        root = std::filesystem::temp_directory_path() /
               ("plimbo-core-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "content/StreamingAssets");
        previousData = engine::Files::PersistentDataPath();
        previousStreaming = engine::Files::StreamingAssetsPath();
        previousContent = engine::Resources::ContentRoot();
        engine::Files::SetPersistentDataPath((root / "data").string());
        engine::Files::SetStreamingAssetsPath((root / "content/StreamingAssets").string());
        engine::Resources::SetContentRoot(root / "content");
        // After the path switch, or resources and preferences loaded for an earlier test would
        // still answer here.
        engine::Resources::ClearCache();
        engine::Preferences::Reload();
        StorageManager::ResetLocations();
        PlayerInfo::Forget();
        world.SetFixedDeltaTime(0.1f);
        world.CreateScene("Test");
    }
    void TearDown() override
    {
        engine::Resources::ClearCache();
        engine::Files::SetPersistentDataPath(previousData);
        engine::Files::SetStreamingAssetsPath(previousStreaming);
        engine::Resources::SetContentRoot(previousContent);
        engine::Preferences::Reload();
        StorageManager::ResetLocations();
        PlayerInfo::Forget();
        std::error_code ec;
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        std::filesystem::remove_all(root, ec);
    }

    // Writes a file below the test's root ("data/Storage/x", "content/Resources/Storage/y.json").
    std::filesystem::path Put(const std::string& relative, const std::string& text) const
    {
        auto file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::string Text(const std::string& relative) const
    {
        // The marker tells an absent file from an empty one, which reads as "".
        return engine::Files::ReadText((root / relative).string()).value_or("<missing>");
    }
    bool Has(const std::string& relative) const { return std::filesystem::exists(root / relative); }

    std::filesystem::path root;
    engine::World world;

private:
    std::string previousData;
    std::string previousStreaming;
    std::filesystem::path previousContent;
};
