#pragma once

// TEMPORARY: the game's file storage (StorageManager) and its asset resolution by guid
// (AssetLoader) are being written beside this code. Until they are in, the arrangement file and the
// mode handlers reach them through these hooks, shaped like the calls they make of them. An empty
// hook behaves as an empty store: nothing is written, every read gives its default, nothing
// resolves. Removed when the two classes land; the callers then call them directly.

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace StorageSeam {

// StorageManager::Write (file, text): the whole text, replacing any earlier file. False on failure.
inline std::function<bool(const std::string& file, std::string_view text)> write;
// StorageManager::Read (file, default) awaited, then its data: the text found, else the default.
inline std::function<std::string(const std::string& file, const std::string& fallback)> read;
// AssetLoader's object lookups: the template's root object (or, for a customised guid, a live
// instance made for this call), or null.
inline std::function<engine::SceneObject*(const std::string& guid)> loadObjectByGUID;
inline std::function<engine::SceneObject*(const std::string& path)> loadObjectByPath;

} // namespace StorageSeam
