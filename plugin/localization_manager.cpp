/*
 * Parses a "~"-separated table into one set of maps per language and answers lookups from it. Load
 * splits the text into rows and has Build pick one language's block of columns, for the device's
 * language and for English. Build throws on a fault; Load catches it and drops both tables, so
 * callers of the getters receive their default instead of an exception. The getters share Get,
 * which asks the device's table before the English one.
 */
#include "plugin/localization_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <stdexcept>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/services/device.h"
#include "plugin/plugin_manager.h"

namespace ZorvikPlugin::Localization::CSV {

namespace {

class LocalizationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cells are views into `row`, so the row has to outlive them. Empty cells are kept: "a~~b"
// gives "a", "" and "b". Even an empty row gives one cell, which is why callers read cell 0
// without a check.
std::vector<std::string_view> Split(std::string_view row, char separator)
{
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    while (true) {
        std::size_t at = row.find(separator, start);
        cells.push_back(row.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return cells;
        start = at + 1;
    }
}

std::string Trim(std::string_view s, std::string_view chars)
{
    std::size_t first = s.find_first_not_of(chars);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = s.find_last_not_of(chars);
    return std::string(s.substr(first, last - first + 1));
}

std::string TrimSpace(std::string_view s) { return Trim(s, " \t\n\r\f\v"); }

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// "line N" counts from 1, as an editor shows the text.
std::string Line(std::size_t row) { return "line " + std::to_string(row + 1); }

} // namespace

LocalizationData LocalizationData::Build(const std::vector<std::string>& rows, const std::string& language)
{
    if (rows.size() < 2)
        throw LocalizationError("the table needs a header line and a line of kinds");

    // The language's place among the header's non-empty cells, which are taken as they stand.
    int position = -1;
    // The key column's own heading counts too: in "Key~English~~French~" Key has place 0, English
    // 1 and French 2. Empty cells take no place, so this counts headings and not columns.
    int counted = 0;
    for (std::string_view cell : Split(rows[0], separator)) {
        if (cell.empty())
            continue;
        if (position < 0 && SameIgnoringCase(cell, language))
            position = counted;
        ++counted;
    }

    const std::vector<std::string_view> kindCells = Split(rows[1], separator);
    const std::string countText = Trim(kindCells[0], trimChars);
    int kinds = 0;
    auto [end, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), kinds);
    // from_chars stops at the first character that does not fit a number, so the end is compared
    // as well: "2x", or a 2 with a carriage return left on it, is refused rather than read as 2.
    if (countText.empty() || ec != std::errc() || end != countText.data() + countText.size())
        throw LocalizationError(Line(1) + ": \"" + countText + "\" is not the number of kinds");
    // NOTE: a count past the cells that follow it would read kind names that are not there.
    if (kinds < 1 || static_cast<std::size_t>(kinds) > kindCells.size() - 1)
        throw LocalizationError(Line(1) + ": " + std::to_string(kinds) + " kinds, but " +
                                std::to_string(kindCells.size() - 1) + " kind cells follow");

    LocalizationData table;
    std::vector<std::string> kindNames;
    for (int k = 1; k <= kinds; ++k) {
        std::string name = Trim(kindCells[static_cast<std::size_t>(k)], trimChars);
        if (table.data.contains(name))
            throw LocalizationError(Line(1) + ": the kind \"" + name + "\" is named twice");
        // Indexing creates an empty map for the kind, which is what the duplicate check above
        // finds when the name comes again.
        table.data[name];
        kindNames.push_back(std::move(name));
    }

    // The first cell of the language's block, counted after the key in cell 0. With 2 kinds, place
    // 2 gives 2 * 1 + 1 = 3, so the block is cells 3 and 4. A language missing from the header has
    // place -1; the clamp then gives cell 1, the first block.
    const std::size_t first = static_cast<std::size_t>(kinds) * static_cast<std::size_t>(std::max(position - 1, 0)) + 1;
    std::map<std::string, std::set<std::string>> given; // kind -> keys with a non-empty cell
    for (std::size_t r = 2; r < rows.size(); ++r) {
        const std::vector<std::string_view> cells = Split(rows[r], separator);
        const std::string key = TrimSpace(cells[0]);
        // A line feed at the end of the text leaves an empty last row; it and other rows without a
        // key are skipped before their length is checked.
        if (key.empty())
            continue;
        if (cells.size() < first + static_cast<std::size_t>(kinds))
            throw LocalizationError(Line(r) + " (\"" + key + "\"): " + std::to_string(cells.size()) +
                                    " cells, but the block of " + language + " ends at cell " +
                                    std::to_string(first + static_cast<std::size_t>(kinds) - 1));
        for (int k = 0; k < kinds; ++k) {
            std::string value = Trim(cells[first + static_cast<std::size_t>(k)], trimChars);
            // No entry is made for an empty cell, so a lookup goes on to English instead of
            // showing a blank.
            if (value.empty())
                continue;
            const std::string& kind = kindNames[static_cast<std::size_t>(k)];
            // Tracked apart from `table`, since a key whose resource failed to load has no entry
            // there but still counts as given.
            if (!given[kind].insert(key).second)
                throw LocalizationError(Line(r) + ": the key \"" + key + "\" is given twice under \"" + kind + "\"");
            if (kind == "Font" || kind == "Sprite") {
                std::shared_ptr<engine::Asset> asset =
                    kind == "Font" ? std::static_pointer_cast<engine::Asset>(engine::Resources::Load<Font>(value))
                                   : std::static_pointer_cast<engine::Asset>(engine::Resources::Load<engine::Sprite>(value));
                if (!asset) {
                    // Looked up, it falls through to English and then to the caller's default.
                    engine::Log::Warning("Localization: \"" + key + "\" names the " + kind + " \"" + value +
                                         "\", which is not a built-in resource");
                    continue;
                }
                table.data[kind][key] = std::move(asset);
            } else {
                table.data[kind][key] = std::move(value);
            }
        }
    }
    return table;
}

// The pointer leads into `data`, so it holds only while this table lives and the entry stays in
// it.
const LocalizationData::Value* LocalizationData::Find(const std::string& column, const std::string& id) const
{
    auto kind = data.find(column);
    if (kind == data.end())
        return nullptr;
    auto value = kind->second.find(id);
    return value == kind->second.end() ? nullptr : &value->second;
}

LocalizationManager::LocalizationManager()
{
    PluginManager* root = PluginManager::Instance();
    std::shared_ptr<engine::TextAsset> text;
    if (root && root->Resources)
        text = root->Resources->Localization;
    Load(text, engine::DeviceInfo::Language());
}

LocalizationManager::LocalizationManager(std::shared_ptr<engine::TextAsset> text, const std::string& language)
{
    Load(text, language);
}

void LocalizationManager::Load(const std::shared_ptr<engine::TextAsset>& text, const std::string& language)
{
    if (!text)
        return;
    try {
        std::vector<std::string> rows;
        for (std::string_view row : Split(text->text(), '\n'))
            rows.emplace_back(row);
        auto device = std::make_shared<LocalizationData>(LocalizationData::Build(rows, language));
        localizationData_2 = device;
        // An English device shares one table instead of parsing twice. This match is exact, while
        // Build's header match ignores case.
        defLocalizationData =
            language == "English" ? device : std::make_shared<LocalizationData>(LocalizationData::Build(rows, "English"));
        isReady = true;
    } catch (const std::exception& e) {
        // The device's table may be set already when building the English one throws; both go, so
        // no half-loaded state remains.
        localizationData_2.reset();
        defLocalizationData.reset();
        engine::Log::Error(std::string("Localization: ") + (text->path().empty() ? "the table" : text->path()) + ": " +
                           e.what() + "; every text shows its default");
    }
}

std::string LocalizationManager::GetText(const std::string& id, const std::string& defaultText) const
{
    return Get<std::string>(id, defaultText, "Text");
}

std::shared_ptr<Font> LocalizationManager::GetFont(const std::string& id, std::shared_ptr<Font> defaultFont) const
{
    return Get<std::shared_ptr<Font>>(id, std::move(defaultFont), "Font");
}

std::shared_ptr<engine::Sprite> LocalizationManager::GetSprite(const std::string& id,
                                                               std::shared_ptr<engine::Sprite> defaultSprite) const
{
    return Get<std::shared_ptr<engine::Sprite>>(id, std::move(defaultSprite), "Sprite");
}

// Has to run before a table that names fonts is loaded, since Build loads each font as it reads
// its cell. The loader itself reads nothing from the file: the Font only keeps the path.
void RegisterFontLoader()
{
    engine::Resources::RegisterLoader(typeid(Font), {".ttf", ".otf"},
                                      [](const std::filesystem::path&, const std::string& path) {
                                          auto font = std::make_shared<Font>();
                                          font->SetPath(path);
                                          return std::static_pointer_cast<engine::Asset>(font);
                                      });
}

} // namespace ZorvikPlugin::Localization::CSV
