#include "engine/services/uuid.h"

#include <uuid/uuid.h>

namespace engine {

std::string Uuid::NewV4()
{
    uuid_t id;
    // _random, not uuid_generate: that one may fall back to a time-and-MAC (version 1) id.
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return std::string(text, 36);
}

} // namespace engine
