#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/object.h"

namespace engine {

class SceneObject;

// Base of loaded assets (sprites, clips, templates, textures, data). Shared: every user holds a
// std::shared_ptr, so "release unused assets" frees what nothing references any more.
class Asset : public Object {
public:
    const std::string& path() const { return assetPath; }
    void SetPath(std::string p) { assetPath = std::move(p); }

private:
    std::string assetPath;
};

// An object tree kept out of every scene, copied by Instantiate. Its objects get no hooks.
class Template : public Asset {
public:
    explicit Template(std::unique_ptr<SceneObject> root);
    ~Template() override;
    SceneObject& root() const { return *rootObject; }

private:
    std::unique_ptr<SceneObject> rootObject;
};

// A text or a JSON data file.
class TextAsset : public Asset {
public:
    explicit TextAsset(std::string t) : content(std::move(t)) {}
    const std::string& text() const { return content; }

private:
    std::string content;
};

// Finds the asset an {"asset": "path"} field names; null when there is none of that kind.
using AssetResolver = std::function<std::shared_ptr<Asset>(const std::string& path, const std::type_info& type)>;

} // namespace engine
