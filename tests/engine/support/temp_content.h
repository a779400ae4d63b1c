/*
 * Creates an empty folder under the system's temporary directory, lets a test write files into it
 * by relative path, and deletes it in the destructor.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A content folder of a test's own, removed with it.
class TempContent {
public:
    TempContent()
    {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running at once apart, the counter the objects within
        // one.
        root = std::filesystem::temp_directory_path() /
               ("plimbo_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~TempContent()
    {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::string str() const { return root.string(); }
    std::filesystem::path Write(const std::string& relative, const std::string& text) const
    {
        auto file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path root;
};
