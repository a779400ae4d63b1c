/*
 * Keeps named int, float and string settings in one in-memory map, backed by a flat JSON file. The
 * accessors reach the map through Loaded(), which reads the file on first use, so callers need no
 * start-up step. Setters and deletions change memory only; Save writes the whole map out, and
 * Reload reads the file again, dropping unsaved changes. A value's kind comes from its last write
 * or from its form in the file, and the typed getters check it before answering.
 */
#include "engine/io/preferences.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine {

namespace {

// The file is a flat object. 3 and 3.0 stay apart in both directions (JsonNode tells integers
// in text from other numbers; nlohmann writes a float with its fraction), which is how an int
// and a float keep their kinds through the file.
using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

constexpr const char* FILE_NAME = "preferences.json";

struct Store {
    bool loaded = false;
    std::map<std::string, Value> values;
};

// Built on the first call, so code running during static initialization can use it too.
Store& TheStore()
{
    static Store store;
    return store;
}

std::string FilePath() { return Files::Combine(Files::PersistentDataPath(), FILE_NAME); }

// Drops the fraction and saturates: 2.9 gives 2, -2.9 gives -2, 3e9 gives 2147483647. NaN must be
// caught first, because it fails both range tests and would reach the cast, which is undefined for
// it.
int ClampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// The shortest decimal that reads back as the same float, so 0.1f is written as 0.1.
double ForText(float f)
{
    char buffer[32];
    // Widening 0.1f directly gives 0.10000000149011612; passing through the text "0.1" gives the
    // double that prints as 0.1.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    double out = f;
    if (ec == std::errc())
        std::from_chars(buffer, end, out);
    return out;
}

void Load(Store& store)
{
    // Set before reading, so a missing or malformed file counts as loaded and is not read again on
    // every access.
    store.loaded = true;
    store.values.clear();
    std::string path = FilePath();
    std::optional<std::string> text = Files::ReadText(path);
    if (!text)
        return;
    JsonNode root = JsonNode::Parse(*text).node;
    if (!root.IsObject()) {
        Log::Error("Preferences: " + path + " is not a JSON object; starting with no preferences");
        return;
    }
    int skipped = 0;
    for (int i = 0; i < root.Count(); ++i) {
        std::string key(root.KeyAt(i));
        JsonNode value = root[i];
        // Integers are also numbers, so this test has to come first or every int would come back
        // as a float.
        if (value.IsInteger())
            store.values[key] = ClampToInt(value.AsDouble());
        else if (value.IsNumber())
            store.values[key] = value.AsFloat();
        else if (value.IsString())
            store.values[key] = value.AsString();
        else
            ++skipped;
    }
    if (skipped)
        Log::Warning("Preferences: skipped " + std::to_string(skipped) + " value(s) of no preference kind in " + path);
}

Store& Loaded()
{
    Store& store = TheStore();
    if (!store.loaded)
        Load(store);
    return store;
}

// The pointer refers into the map: it survives inserts of other keys, but not erasing this key,
// DeleteAll or Reload.
const Value* Find(const std::string& key)
{
    Store& store = Loaded();
    auto it = store.values.find(key);
    return it == store.values.end() ? nullptr : &it->second;
}

} // namespace

// A stored float is not converted and yields the fallback, whereas GetFloat does accept a stored
// int.
int Preferences::GetInt(const std::string& key, int fallback)
{
    const Value* v = Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : fallback;
}

void Preferences::SetInt(const std::string& key, int value) { Loaded().values[key] = value; }

float Preferences::GetFloat(const std::string& key, float fallback)
{
    const Value* v = Find(key);
    if (!v)
        return fallback;
    if (std::holds_alternative<float>(*v))
        return std::get<float>(*v);
    if (std::holds_alternative<int>(*v))
        return static_cast<float>(std::get<int>(*v));
    return fallback;
}

void Preferences::SetFloat(const std::string& key, float value) { Loaded().values[key] = value; }

std::string Preferences::GetString(const std::string& key, const std::string& fallback)
{
    const Value* v = Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : fallback;
}

void Preferences::SetString(const std::string& key, const std::string& value) { Loaded().values[key] = value; }

bool Preferences::HasKey(const std::string& key) { return Find(key) != nullptr; }

void Preferences::DeleteKey(const std::string& key) { Loaded().values.erase(key); }

void Preferences::DeleteAll() { Loaded().values.clear(); }

bool Preferences::Save()
{
    // Starts from an empty object, so the file ends up holding only what the map holds; entries
    // Load skipped are not carried over.
    Json root = Json::object();
    for (const auto& [key, value] : Loaded().values) {
        if (const int* i = std::get_if<int>(&value))
            root[key] = *i;
        else if (const float* f = std::get_if<float>(&value)) {
            // NaN and infinities have no JSON text; such a key reads as missing after a reload.
            if (std::isfinite(*f))
                root[key] = ForText(*f);
        } else
            root[key] = std::get<std::string>(value);
    }
    // Invalid UTF-8 in a string is replaced rather than thrown.
    return Files::WriteText(FilePath(), root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

void Preferences::Reload()
{
    TheStore().loaded = false;
    Loaded();
}

} // namespace engine
