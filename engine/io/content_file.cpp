#include "engine/io/content_file.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

namespace engine {

using nlohmann::json;

std::string ContentError::Text() const
{
    if (line > 0)
        return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

namespace {

// nlohmann's text carries its own prefix and position; the position is given separately here.
std::string ParseMessage(const std::string& what)
{
    auto column = what.find("column ");
    if (column != std::string::npos) {
        auto colon = what.find(": ", column);
        if (colon != std::string::npos)
            return what.substr(colon + 2);
    }
    auto bracket = what.find("] ");
    return bracket != std::string::npos ? what.substr(bracket + 2) : what;
}

} // namespace

std::optional<json> ParseContentJson(std::string_view text, const std::string& file, ContentError* error)
{
    try {
        // The parser is iterative, so deep nesting in a damaged file cannot exhaust the stack here.
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // `byte` counts the characters read, the offending one included.
        std::size_t end = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
        if (error)
            *error = ContentError{file, line, ParseMessage(e.what())};
    } catch (const std::exception& e) {
        if (error)
            *error = ContentError{file, 0, e.what()};
    }
    return std::nullopt;
}

std::optional<std::string> ReadContentText(const std::filesystem::path& path, ContentError* error)
{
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
    if (!in && !in.eof()) {
        if (error)
            *error = ContentError{name, 0, "cannot be read"};
        return std::nullopt;
    }
    return std::move(text).str();
}


} // namespace engine
