#include "core/framework/register_storage.h"

void RegisterStorageComponents() {}
