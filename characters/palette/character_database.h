#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "characters/character/palette_object.h"
#include "core/framework/mv_json_helper.h"
#include "core/scene/mode_handler_links.h"
#include "engine/core/fields.h"
#include "engine/core/json.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Sprite;
class Transform;
} // namespace engine
class CharacterBehaviour;
class CharacterPalette;
class CharacterDatabase;
class InteractiveSystem;

// The guids the palette files may name. The store writes and deletes files named by customised guids,
// so a file that says "../Room" must never reach the customised-asset store: only the five creator
// slots and a class folder followed by a lower-case UUID pass. Template guids are not checked here:
// they only ever go through the bundles' tables.
bool IsCustomisedGuid(std::string_view guid);
// The five creator slots, "CharacterBehaviour/SLOT_0" first.
const std::vector<std::string>& CustomSlotIds();

// One world of the palette as the store sees it.
class ICharacterPaletteData {
public:
    virtual ~ICharacterPaletteData() = default;
    virtual const std::string& Name() const = 0;
    virtual std::shared_ptr<engine::Sprite> WorldIcon() const = 0;
    virtual const std::vector<std::string>& AdultGUIDs() const = 0;
    virtual const std::vector<std::string>& KidGUIDs() const = 0;
    virtual const std::vector<std::string>& BabyGUIDs() const = 0;
    virtual const std::vector<std::string>& PetGUIDs() const = 0;
    virtual void Load(CharacterDatabase& database, const ICharacterPaletteData& entry) = 0;
    virtual std::vector<PaletteObject*> LoadAdults(CharacterDatabase& database) = 0;
    virtual std::vector<PaletteObject*> LoadKids(CharacterDatabase& database) = 0;
    virtual std::vector<PaletteObject*> LoadBabies(CharacterDatabase& database) = 0;
    virtual std::vector<PaletteObject*> LoadPets(CharacterDatabase& database) = 0;
};

// One world entry of the palette template: {"name", "island" (the IslandNames value), "worldIcon"
// (a sprite), "adultGUIDs", "kidGUIDs", "babyGUIDs", "petGUIDs"}.
class CharacterPaletteData : public ICharacterPaletteData {
public:
    const std::string& Name() const override { return name; }
    std::shared_ptr<engine::Sprite> WorldIcon() const override { return worldIcon; }
    const std::vector<std::string>& AdultGUIDs() const override { return *adultGUIDs; }
    const std::vector<std::string>& KidGUIDs() const override { return *kidGUIDs; }
    const std::vector<std::string>& BabyGUIDs() const override { return *babyGUIDs; }
    const std::vector<std::string>& PetGUIDs() const override { return *petGUIDs; }
    // The name, the icon, the island and the four lists, the lists shared with the entry.
    void Load(CharacterDatabase& database, const ICharacterPaletteData& entry) override;
    std::vector<PaletteObject*> LoadAdults(CharacterDatabase& database) override;
    std::vector<PaletteObject*> LoadKids(CharacterDatabase& database) override;
    std::vector<PaletteObject*> LoadBabies(CharacterDatabase& database) override;
    std::vector<PaletteObject*> LoadPets(CharacterDatabase& database) override;

    // The list of one type; the adults for a value outside the four.
    const std::vector<std::string>& GUIDsOf(CharacterType type) const;

    std::string name;
    IslandNames island = IslandNames::None;
    std::shared_ptr<engine::Sprite> worldIcon;
    // Shared between the template entry and every instance loaded from it.
    std::shared_ptr<std::vector<std::string>> adultGUIDs = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> kidGUIDs = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> babyGUIDs = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> petGUIDs = std::make_shared<std::vector<std::string>>();
};

// The ordered guids (preferred guids) the palette strip is built from.
class PaletteTab {
public:
    virtual ~PaletteTab() = default;
    // Appended unless held already; true when appended.
    virtual bool Add(const std::string& guid);
    // Always true.
    virtual bool AddAll(const std::vector<std::string>& guids);
    // The first equal entry; true when one was removed.
    virtual bool Remove(const std::string& guid);
    virtual void RemoveAll(const std::vector<std::string>& guids);

    std::vector<std::string> characters;
};

// Which palette characters stand in one scene and how: {"characters": {preferred guid: scene state}}.
// The tabs of every scene id live for the run in `systemTabs`, written whole to "SystemTabs.json".
//
// NOTE: a tab for an empty scene id is not kept in the map, so nothing placed there is written; the
// play-mode handler holds a plain pointer to it all the same, so such tabs are parked in `unkept`
// for the rest of the run instead of being dropped at the end of the call that made them.
class ISystemTab : public ISystemTabLink {
public:
    static constexpr const char* SYSTEM_TABS_FILE = "SystemTabs.json";

    ISystemTab() = default;
    // Takes the node's "characters" object, a new empty one when it has none.
    explicit ISystemTab(engine::JsonNode node);

    // Reads "SystemTabs.json" ("{}" when missing) and replaces every tab, one per key in file order.
    static engine::Routine Init(CharacterDatabase* database);
    // The parse behind Init, without the read: a text that is empty or no JSON object is logged
    // (naming `origin`) and read as "{}".
    static void ReplaceAll(std::string_view text, const std::string& origin);
    // A tab that is not kept for an empty or missing id; otherwise the kept one, made on first request.
    static ISystemTab* GetSystemTab(const std::string& sceneId);
    static ISystemTab* GetSystemTab(InteractiveSystem* host);
    // A new empty object under the guid in `tab`; the first other kept tab that holds it loses it.
    static void AddObjectTo(PaletteObject* paletteObject, ISystemTab* tab);
    static void RemoveObjectFrom(PaletteObject* paletteObject, ISystemTab* tab);
    // {scene id: {"characters": ...}} over the kept tabs, written whole.
    static void SaveAll();
    static engine::JsonNode ToFileJSON();
    // Forgets every tab (a reset of the stored files, a test).
    static void Clear();
    // The store whose characters ApplyPlacement places (Init sets it).
    static void Bind(CharacterDatabase* store) { database = store; }

    // ---- ISystemTabLink
    std::vector<engine::Ref<IObject>> ApplyPlacement() override;
    void SaveObjectData(IObject* paletteObject) override;

    // The scene id the tab is kept under; empty for an unkept tab.
    std::string ToString() const { return sceneId; }

    // Not used.
    void* gameInteractiveSystem = nullptr;
    engine::Ref<InteractiveSystem> ISystem;
    engine::JsonNode characters = engine::JsonNode::Object();
    std::string sceneId;

    // Scene id -> tab, in insertion order (the order the file listed them, then first requests).
    static std::vector<std::pair<std::string, std::unique_ptr<ISystemTab>>> systemTabs;

private:
    static std::vector<std::unique_ptr<ISystemTab>> unkept;
    // The database whose GetCharacterByGuid places the characters.
    static CharacterDatabase* database;
};

// The palette's store: the worlds, the shown world and type, a non-owning cache of the live palette
// characters, their saved states ("CharacterPalette.json") and the custom character ids. Made by the
// palette once per run.
//
// NOTE: the cache owns nothing. The object hierarchy owns the characters; an entry whose object or
// scene object is gone reads as absent and is dropped on the lookup that finds it so.
class CharacterDatabase {
public:
    static constexpr const char* CHARACTER_DATA_FILE = "CharacterPalette.json";
    static constexpr const char* CUSTOM_CHARACTERS_TAB_FILE = "FavouritesTab.json";
    static constexpr const char* CUSTOM_CHARACTER_PATH = "Assets/Common/Characters/Base/CustomCharacter.prefab";

    explicit CharacterDatabase(CharacterPalette* palette);

    // The start-up load: states, scene tabs, the five slots, then one fresh world per template entry.
    // Whatever goes wrong, the routine ends (an empty store) so that the palette stops loading.
    engine::Routine Load(std::vector<CharacterPaletteData> templateWorlds);
    // The parse behind Load's first step; a damaged text is logged and read as "{}".
    void ReadStates(std::string_view text, const std::string& origin);
    // The store as a first run has it, reading no file: no states, no scene tabs, the five slots and
    // the worlds. What a failed load falls back to, and a reset of the stored files.
    void LoadDefaults(const std::vector<CharacterPaletteData>& templateWorlds);

    template <class T = PaletteObject>
    T* GetCharacterByGuid(const std::string& guid)
    {
        return dynamic_cast<T*>(GetPaletteObjectByGuid(guid));
    }
    PaletteObject* GetPaletteObjectByGuid(const std::string& guid);
    // The current world's list of `currentType`; then unused assets are released.
    std::unique_ptr<PaletteTab> GetTab();
    std::unique_ptr<PaletteTab> GetCustomCharactersTab();
    std::shared_ptr<engine::Sprite> GetCurrentWorldSprite() const;
    void SetWorld(const std::string& islandName);
    void ToggleCharacterType();
    // Steps to the next world with characters of the current type; not bound to any button.
    void ToggleWorld(int recursionLevel = 0);
    void SaveCharacterState(PaletteObject* paletteObject);
    // "CharacterPalette.json", "SystemTabs.json", "FavouritesTab.json", in this order.
    void SaveAll();
    void SaveCustomCharacter(CharacterBehaviour* character);
    CharacterBehaviour* GetEmptyCustomCharacter(const std::string& slotId, engine::Transform* parent);
    void ResetCustomCharacter(CharacterBehaviour*& character, engine::Vector3 localPosition, engine::Vector3 localScale);
    void PutInBuffer(PaletteObject* paletteObject, bool destroy);
    PaletteObject* FetchCharacterFromCache(const std::string& guid);
    void PutCharacterInCache(const std::string& guid, PaletteObject* paletteObject);
    void RemoveCharacterFromCache(const std::string& guid);

    const CharacterPaletteData* CurrentWorld() const;

    int availableCharacterSlots = 5;
    CharacterPalette* palette = nullptr;
    std::vector<std::unique_ptr<ICharacterPaletteData>> data;
    int currentIndex = 0;
    CharacterType currentType = CharacterType::ADULT;
    std::map<std::string, engine::Ref<PaletteObject>> allCharacters;
    // In insertion order, each id once.
    std::vector<std::string> allCustomCharacters;
    engine::JsonNode characterStatesData = engine::JsonNode::Object();
    int recursionLimit = 4;

private:
    void AddCustomCharacter(const std::string& id);
    void LoadWorlds(const std::vector<CharacterPaletteData>& templateWorlds);
};

// A world entry is read from the palette template as a plain record.
namespace engine {
template <>
struct FieldTraits<CharacterPaletteData> {
    static bool Read(const JsonNode& j, CharacterPaletteData& v, const FieldContext& ctx);
    static JsonNode Write(const CharacterPaletteData& v);
    static void Copy(CharacterPaletteData& d, const CharacterPaletteData& s, const FieldContext& ctx);
};
} // namespace engine
