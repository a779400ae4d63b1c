/*
 * Numbers objects from 1 upwards and gives each a shared handle whose pointer is nulled on
 * destruction.
 */
#include "engine/core/object.h"

namespace engine {

namespace {
int lastInstanceId = 0;
}

int Object::NextInstanceId() { return ++lastInstanceId; }

Object::Object() : instanceId(NextInstanceId()), liveHandle(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle()
{
    if (liveHandle)
        liveHandle->object = nullptr;
}

} // namespace engine
