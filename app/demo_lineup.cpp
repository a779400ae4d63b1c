#include "app/demo_lineup.h"

#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/io/json.h"

void DemoLineup::OnFirstFrame()
{
    if (!host) {
        engine::Log::Error("DemoLineup '" + object()->name() + "': no host; nothing is placed");
        return;
    }
    for (size_t i = 0; i < guids.size(); ++i) {
        engine::JsonNode item = engine::JsonNode::Object();
        item.Set("guid", guids[i]);
        if (i < positions.size())
            item.Set("pos", engine::JsonNode::FromVector(positions[i]));
        // A guid that resolves to nothing is logged by the host and skipped.
        host->GenerateIObject(item);
    }
}
