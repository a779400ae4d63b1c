#pragma once

#include <string>

#include "engine/core/json.h"

// A customisable scene object (a character, an outfit): what it saves to the customised-asset store
// and how a fresh instance takes a loaded file back.
class ICustomizable {
public:
    struct CustomizableData {
        std::string templateGuid; // the template the customised object is made from
        std::string fileName;     // its customised guid, the storage name of its file
        engine::JsonNode data;    // its own keys; the store adds "PrefabGuid"
    };

    virtual ~ICustomizable() = default;

    virtual CustomizableData GetCustomizableData() = 0;
    // Applied to a new instance of the template right after it is made.
    virtual void SetCustomizableData(const std::string& customizedGuid, engine::JsonNode data) = 0;
};
