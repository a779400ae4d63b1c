#pragma once

#include <vector>

#include "engine/core/time.h"

class Utilities {
public:
    // A uniformly drawn element; a default value for an empty list (callers pass non-empty ones).
    template <class T>
    static T GetRandom(const std::vector<T>& list)
    {
        if (list.empty())
            return T{};
        return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    }
};
