#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

// Thrown when code dereferences a Ref whose target is gone (or was never set). Hosts that guard an
// entity's set-up catch it, log, and go on.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

class Object;

// Shared between an object and every Ref to it; cleared when the object is destroyed, so a Ref
// can tell in O(1) that its target is gone without touching freed memory.
struct ObjectHandle {
    Object* object = nullptr;
};

// Base of everything with an instance id: scene objects, components and assets.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId; }
    const std::string& name() const { return objectName; }
    virtual void SetName(std::string n) { objectName = std::move(n); }

    const std::shared_ptr<ObjectHandle>& handle() const { return liveHandle; }
    // Cuts every Ref loose. Called when the object is destroyed, before its memory goes.
    void ReleaseHandle();

    static int NextInstanceId();

protected:
    std::string objectName;

private:
    int instanceId;
    std::shared_ptr<ObjectHandle> liveHandle;
};

} // namespace engine
