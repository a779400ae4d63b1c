// Reading the runner's JSON files (dumps, saved arrangements) in the end-to-end tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace dump_reading {

using nlohmann::json;

inline json ReadJson(const std::filesystem::path& p)
{
    std::ifstream in(p);
    return json::parse(in);
}

// The dumped object at `path` in any loaded scene, or null.
inline const json* FindObject(const json& dump, const std::string& path)
{
    for (const auto& s : dump["scenes"])
        for (const auto& o : s["objects"])
            if (o["path"] == path)
                return &o;
    return nullptr;
}

} // namespace dump_reading
