#pragma once

#include <string>

namespace engine {

// Small named settings kept in "preferences.json" in the persistent data folder. Values keep
// their kind: an int read as a float converts, anything else read as the wrong kind answers the
// default. Changes live in memory until Save().
//
// The file is read on first use. A missing file is an empty set; a corrupt one logs one line,
// reads as empty and is left alone until the next Save().
class Preferences {
public:
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float fallback = 0.f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the whole set atomically. False (and a log line) when it could not.
    static bool Save();
    // Drops what is in memory, unsaved changes included, and reads the file again; for a
    // change of the data folder.
    static void Reload();
};

} // namespace engine
