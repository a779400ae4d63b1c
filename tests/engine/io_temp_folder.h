#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

// A fresh folder per use, removed afterwards. Named by process id because CTest runs every test
// as a process of its own, in parallel.
class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        path = (std::filesystem::temp_directory_path() /
                ("plimbo-io-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + "/" + name; }

    std::string path;
};
