// Reading the runner's JSON files (dumps, saved arrangements) in the end-to-end tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

inline std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fields of `object`'s first component of `type`, or null (also for a null object).
inline const json* FieldsOf(const json* object, const std::string& type)
{
    if (!object)
        return nullptr;
    for (const auto& c : (*object)["components"])
        if (c["type"] == type)
            return &c["fields"];
    return nullptr;
}
inline const json* FieldsOf(const json& object, const std::string& type) { return FieldsOf(&object, type); }

// The saved item with that guid among `items` (a saved arrangement's "items", or a node's
// "children"), or null.
inline const json* Item(const json& items, const std::string& guid)
{
    for (const auto& i : items)
        if (i.is_object() && i.value("guid", "") == guid)
            return &i;
    return nullptr;
}

// The names of the objects directly below `parent` in the dump, in dump order.
inline std::vector<std::string> NamesBelow(const json& dump, const std::string& parent)
{
    std::vector<std::string> out;
    for (const auto& s : dump["scenes"])
        for (const auto& o : s["objects"]) {
            const std::string path = o["path"];
            if (path.rfind(parent + "/", 0) == 0 && path.find('/', parent.size() + 1) == std::string::npos)
                out.push_back(o["name"]);
        }
    return out;
}

// How many dumped objects, in any loaded scene, bear that name.
inline int CountNamed(const json& dump, const std::string& name)
{
    int n = 0;
    for (const auto& s : dump["scenes"])
        for (const auto& o : s["objects"])
            n += o["name"] == name;
    return n;
}

// How often `what` stands in `text`, not overlapping.
inline int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace dump_reading
