/*
 * Loads content text and parses it as JSON, reporting failure as an empty optional plus an error
 * record that is filled in only when the caller passes one.
 */
#include "engine/io/content_file.h"

#include <fstream>
#include <sstream>

namespace engine {

std::string ContentError::Text() const
{
    if (line > 0)
        return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

std::optional<JsonNode> ParseContentJson(std::string_view text, const std::string& file, ContentError* error)
{
    // Nesting is refused past 512 levels: freeing and writing a tree recurse once per level.
    JsonParseResult parsed = JsonNode::Parse(text);
    if (parsed.ok)
        return std::move(parsed.node);
    if (error)
        *error = ContentError{file, parsed.line, parsed.message + " (column " + std::to_string(parsed.column) + ")"};
    return std::nullopt;
}

std::optional<std::string> ReadContentText(const std::filesystem::path& path, ContentError* error)
{
    // The overloads taking an error code keep these checks from throwing.
    std::error_code ec;
    std::string name = path.generic_string();
    if (!std::filesystem::exists(path, ec)) {
        if (error)
            *error = ContentError{name, 0, "not found"};
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error)
            *error = ContentError{name, 0, "is not a file"};
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on the output stream, not on this one, so it passes as an
    // empty string; a failed open is caught here.
    if (!in && !in.eof()) {
        if (error)
            *error = ContentError{name, 0, "cannot be read"};
        return std::nullopt;
    }
    return std::move(text).str();
}

} // namespace engine
