#pragma once

#include <string>
#include <vector>

#include "core/scene/interactive_system.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/vector.h"

// Demo content: puts objects made from their template guids into a scene at the places listed,
// as the host rebuilds a saved arrangement. The character room has no scene id (so no arrangement
// of its own, which would lose what the characters hold), and no palette brings its characters
// yet: this stands in for both until the palette does.
class DemoLineup : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("host", &DemoLineup::host);
        f.Field("guids", &DemoLineup::guids);
        f.Field("positions", &DemoLineup::positions);
    }

    // Once the scene runs, before the host's first release of what it holds.
    void OnFirstFrame() override;

    engine::Ref<InteractiveSystem> host;
    std::vector<std::string> guids;
    // World positions, one per guid; a guid without one is made where its template stands.
    std::vector<engine::Vector3> positions;
};
