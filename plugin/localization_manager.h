#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/asset.h"
#include "engine/render/sprite.h"

namespace ZorvikPlugin::Localization::CSV {

// A font the table names. The front-ends draw with faces of their own, so the asset only carries the
// file it was loaded from (its path()).
class Font : public engine::Asset {};

// One parsed language of the table: kind name ("Text", "Font", "Sprite") -> key -> value (a string
// for text, a loaded resource for the others).
class LocalizationData {
public:
    using Value = std::variant<std::string, std::shared_ptr<engine::Asset>>;

    static constexpr char separator = '~';
    static constexpr std::string_view trimChars = " \"";

    // The table of `language` from the rows of the text. Throws LocalizationError on a table fault
    // (row 1's count of kinds not a whole number, below 1 or past its cells; a kind named twice; a
    // key given twice under one kind; a row shorter than the language's block).
    static LocalizationData Build(const std::vector<std::string>& rows, const std::string& language);

    // The value under kind `column` and key `id`, or null.
    const Value* Find(const std::string& column, const std::string& id) const;

    std::map<std::string, std::map<std::string, Value>> data;
};

// The game's texts in the device's language, with English as the fallback and the caller's default
// as the last resort. The table is one text resource of "~"-separated cells (the root's
// `Localization`): row 0 names the languages over their blocks of columns, row 1 gives the number N
// of kinds and their names, and each later row is a key and one block of N cells per language.
//
// Traps in the text format, kept because tables made for the device rely on them: rows end at a
// line feed only, so a carriage return before it stays in the row's last cell; a header cell is
// taken as it stands (an "English\r" matches no language); the key cell is trimmed of white space,
// values and kind names only of blanks and double quotes.
//
// Any table fault makes the whole table unusable: it is logged and every lookup answers its
// default. A missing text is no fault: every lookup answers its default too.
class LocalizationManager {
public:
    // Reads the plug-in root's `Localization` text asset, when one is set.
    LocalizationManager();
    // Reads this text (null: none) for `language` (the device's).
    LocalizationManager(std::shared_ptr<engine::TextAsset> text, const std::string& language);

    std::string GetText(const std::string& id, const std::string& defaultText) const;
    std::shared_ptr<Font> GetFont(const std::string& id, std::shared_ptr<Font> defaultFont) const;
    std::shared_ptr<engine::Sprite> GetSprite(const std::string& id, std::shared_ptr<engine::Sprite> defaultSprite) const;

    // T is std::string (texts) or a std::shared_ptr to an asset kind. The device language's value
    // when present and of type T, else English's, else the default.
    template <class T>
    T Get(const std::string& id, T defaultValue, const std::string& column) const
    {
        if (!isReady)
            return defaultValue;
        for (const LocalizationData* table : {localizationData_2.get(), defLocalizationData.get()}) {
            if (!table)
                continue;
            if (const LocalizationData::Value* v = table->Find(column, id))
                if (auto found = As<T>(*v))
                    return *found;
        }
        return defaultValue;
    }

    std::shared_ptr<LocalizationData> localizationData_2; // the device language's table
    std::shared_ptr<LocalizationData> defLocalizationData; // English; the same table when the device is English
    bool isReady = false;

private:
    void Load(const std::shared_ptr<engine::TextAsset>& text, const std::string& language);

    template <class T>
    static std::optional<T> As(const LocalizationData::Value& v)
    {
        if constexpr (std::is_same_v<T, std::string>) {
            if (const auto* s = std::get_if<std::string>(&v))
                return *s;
        } else {
            if (const auto* a = std::get_if<std::shared_ptr<engine::Asset>>(&v))
                if (auto cast = std::dynamic_pointer_cast<typename T::element_type>(*a))
                    return T(std::move(cast));
        }
        return std::nullopt;
    }
};

// Teaches the resource loader the table's font files.
void RegisterFontLoader();

} // namespace ZorvikPlugin::Localization::CSV
