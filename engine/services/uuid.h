#pragma once

#include <string>

namespace engine {

class Uuid {
public:
    // Random (version 4) UUID as 36 characters: lower-case hex in 8-4-4-4-12 groups.
    static std::string NewV4();
};

} // namespace engine
