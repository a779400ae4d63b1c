#pragma once

#include <functional>
#include <set>
#include <string>

#include "core/framework/customizable.h"
#include "core/framework/object_pick.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

// The store of customised assets: custom characters and outfits saved as JSON files in the storage
// folder, each named by its customised guid ("CharacterBehaviour/SLOT_0", "BodyWear/<uuid>") and
// holding the object's own keys plus "PrefabGuid", the template it is made from. Nothing is kept in
// memory: every load reads the file again and makes a new instance. One instance.
class CustomAssetManager : public engine::Component {
public:
    static engine::Ref<CustomAssetManager> instance;
    // Where a file's "PrefabGuid" finds its template: the asset loader's guid lookup, set by the loader
    // when it registers (it sits above this store, which it asks for the guids its tables lack). Null,
    // nothing loads, while there has been no loader.
    static engine::SceneObject* (*templateLookup)(const std::string& guid, ObjectPick pick);

    // Registers as `instance`; a second manager destroys its own object.
    void OnCreated() override;
    void Init() {}

    // Writes the object's data with "PrefabGuid" to its file name. False when nothing was written.
    bool SaveCustomizable(ICustomizable* object);

    // A new instance of the file's template with the file applied; null when the file is missing,
    // names no template, or the template is not customisable.
    template <class T>
        requires ObjectKind<T>
    engine::Ref<T> LoadCustomAsset(const std::string& customizedGuid)
    {
        return PickedAs<T>(LoadCustomObject(customizedGuid, PickOf<T>()));
    }
    // The same through the asynchronous read, as a routine on this manager's object.
    template <class T>
        requires ObjectKind<T>
    void LoadCustomAssetAsync(const std::string& customizedGuid, std::function<void(engine::Ref<T>)> callback)
    {
        std::function<void(engine::SceneObject*)> done = [callback = std::move(callback)](engine::SceneObject* o) {
            if (callback)
                callback(PickedAs<T>(o));
        };
        StartCoroutine(LoadAsync(customizedGuid, PickOf<T>(), std::move(done)));
    }
    void DestroyCustomizable(const std::string& customizedGuid);

    // Type-erased form of LoadCustomAsset.
    engine::SceneObject* LoadCustomObject(const std::string& customizedGuid, ObjectPick pick);

private:
    // `origin` names the file the text came from in log lines (its folder included).
    engine::SceneObject* MakeFromText(const std::string& customizedGuid, const std::string& text,
                                      const std::string& origin, ObjectPick pick);
    engine::Routine LoadAsync(std::string customizedGuid, ObjectPick pick,
                              std::function<void(engine::SceneObject*)> done);

    // Guids whose file is being turned into an instance right now: a file whose "PrefabGuid" leads
    // back to one of them (itself, or a cycle of files) would otherwise recurse without end.
    static std::set<std::string>& Resolving();
};
