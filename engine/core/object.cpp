#include "engine/core/object.h"

namespace engine {

namespace {
int lastInstanceId = 0;
}

int Object::NextInstanceId() { return ++lastInstanceId; }

Object::Object() : instanceId(NextInstanceId()), handle(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle()
{
    if (handle)
        handle->object = nullptr;
}

} // namespace engine
