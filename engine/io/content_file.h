#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace engine {

// Why a content file could not be used at all.
struct ContentError {
    std::string file;
    int line = 0; // 1-based; 0 when the problem has no place in the file (missing, unreadable)
    std::string message;

    // "file:line: message", or "file: message" without a line.
    std::string Text() const;
};

// A content file's whole text, or the error ("not found", "is not a file", "cannot be read").
std::optional<std::string> ReadContentText(const std::filesystem::path& path, ContentError* error);
// JSON of a content file, or the error with the line of the first problem, its column and a
// short excerpt of it; never throws. Nesting past 512 levels is an error.
std::optional<JsonNode> ParseContentJson(std::string_view text, const std::string& file, ContentError* error);

} // namespace engine
