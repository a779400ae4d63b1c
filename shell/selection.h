#pragma once

#include <string>
#include <vector>

#include "core/framework/mv_json_helper.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/json.h"
#include "engine/math/vector.h"

namespace Core::Enitites {

// The configuration that enters the character creator: without "nextSceneType", so the loader
// does not treat it as playable. The creator's island item and the home screen's button share it.
engine::JsonNode CharacterCreatorConfig();

// An island on the island screen: a tap opens its scene list (or the creator). Never holds a
// pointer, so it cannot be dragged; a second finger's tap is refused.
class WorldSelectionItem : public IObject {
public:
    static constexpr const char* NO_SCENE_ERROR = "SceneName not Passed";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("sceneName", &WorldSelectionItem::sceneName);
        f.Field("_islandName", &WorldSelectionItem::_islandName);
    }

    // Throws NO_SCENE_ERROR for an empty sceneName (the host logs it).
    void Init() override;
    IObject* OnPointerDown(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerDrag(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerUp(engine::Vector2, int) override { return nullptr; }
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    std::string sceneName;
    IslandNames _islandName = IslandNames::None;
    std::string islandName;
};

// A scene on a scene list: a tap opens it in play mode with its arrangement file. A scene missing
// from the build hides its item when the list opens.
class SceneSelectionItem : public IObject {
public:
    static constexpr const char* NOT_ADDED = " Not Added";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("sceneName", &SceneSelectionItem::sceneName);
        f.Field("sceneID", &SceneSelectionItem::sceneID);
        f.Field("_islandName", &SceneSelectionItem::_islandName);
        f.Field("_PlayImage", &SceneSelectionItem::_PlayImage);
    }

    void OnCreated() override;
    void Init() override {}
    IObject* OnPointerDown(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerDrag(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerUp(engine::Vector2, int) override { return nullptr; }
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    std::string islandName() const { return IslandName(_islandName); }

    std::string sceneName;
    std::string sceneID;
    IslandNames _islandName = IslandNames::None;
    engine::Ref<engine::SceneObject> _PlayImage;
};

// Spreads its levels across the host's camera width, one slot each, starting one slot left of
// this object. The row is not centred: with n levels the last stands (n - 2) slots right.
class DynamicLevels : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("baseLine", &DynamicLevels::baseLine);
        f.Field("levels", &DynamicLevels::levels);
        f.Field("dist", &DynamicLevels::dist);
        f.Field("halfDist", &DynamicLevels::halfDist);
    }

    void Init() override;
    void OnFirstFrame() override;

    engine::Vector3 baseLine;
    std::vector<engine::Ref<IObject>> levels;
    float dist = 0;
    float halfDist = 0;
};

} // namespace Core::Enitites

// Hands the host to the island and scene items below it on its first frame.
class WorldSelectionScreen : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }

    void OnFirstFrame() override;
};

namespace Common::Scripts::Base::Core::Other {

// Marks a scene list; no behaviour.
class SceneSelectionScreen : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }
};

} // namespace Common::Scripts::Base::Core::Other
