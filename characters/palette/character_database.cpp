/*
 * Keeps a palette's characters by guid, their saved states and their places in scenes, and turns
 * guids from stored JSON into live objects. Texts read from storage go through one path: parse,
 * fall back to an empty object, then drop keys that are no palette guid. Lookups try the cache
 * first, then load and instantiate, park the new object inactive and apply its saved state; scene
 * tabs use that same lookup to place characters under their host. Changes gather in memory and
 * reach the JSON files only through the SaveAll calls. The scene tabs are static and reach the
 * store through one shared pointer, so it must be bound before anything is placed.
 */
#include "characters/palette/character_database.h"

#include <algorithm>
#include <exception>

#include "characters/character/character_behaviour.h"
#include "core/framework/asset_loader.h"
#include "core/framework/custom_asset_manager.h"
#include "core/framework/storage_manager.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"

using engine::JsonNode;
using engine::Log;
using engine::Ref;
using engine::SceneObject;

// ---------------------------------------------------------------- guids

namespace {

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Checks the shape only: 36 characters, dashes at 8, 13, 18 and 23, lower-case hex elsewhere,
// which gives groups of 8-4-4-4-12. An upper-case digit fails, so one id cannot pass in two
// spellings.
bool IsLowerUuid(std::string_view s)
{
    if (s.size() != 36)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !IsLowerHex(s[i]))
            return false;
    }
    return true;
}

// A key of a palette file: a customised guid, or a template guid as the bundles' tables write them
// (letters, digits, '-' and '_'; never a folder, a dot or a blank).
bool IsAcceptedPaletteKey(std::string_view guid)
{
    // Tested first because customised guids contain '/', which the character test below refuses.
    if (IsCustomisedGuid(guid))
        return true;
    // all_of is true for an empty range, so without this test the empty key would pass.
    if (guid.empty())
        return false;
    return std::all_of(guid.begin(), guid.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// The object the text reads as, or "{}" with one line naming the file: a palette file that is
// empty, damaged or not an object must not cost the player the rest of the run.
JsonNode ReadObjectText(std::string_view text, const std::string& origin)
{
    if (text.empty()) {
        Log::Warning("CharacterDatabase: " + origin + " is empty; read as {}");
        return JsonNode::Object();
    }
    engine::JsonParseResult parsed = JsonNode::Parse(text);
    if (!parsed.ok) {
        Log::Warning("CharacterDatabase: " + origin + ": " + parsed.error + "; read as {}");
        return JsonNode::Object();
    }
    // Text such as "[1]" parses well but has no keys, and the callers walk the result by key.
    if (!parsed.node.IsObject()) {
        Log::Warning("CharacterDatabase: " + origin + " holds " + parsed.node.KindName() + ", not an object; read as {}");
        return JsonNode::Object();
    }
    return parsed.node;
}

// The object without the keys no palette file may hold (logged, each).
JsonNode WithAcceptedKeys(const JsonNode& node, const std::string& origin)
{
    // Builds a second object instead of removing keys from the first, so the index of the loop
    // stays in step with the node.
    JsonNode kept = JsonNode::Object();
    for (int i = 0; i < node.Count(); ++i) {
        std::string key(node.KeyAt(i));
        if (IsAcceptedPaletteKey(key))
            kept.Set(key, node[i]);
        else
            Log::Warning("CharacterDatabase: " + origin + ": the guid \"" + key + "\" is no palette guid; skipped");
    }
    return kept;
}

} // namespace

bool IsCustomisedGuid(std::string_view guid)
{
    // The slot ids match as whole strings. "CharacterBehaviour/SLOT_0" could not pass the folder
    // test below, as "SLOT_0" is no UUID.
    for (const std::string& slot : CustomSlotIds())
        if (guid == slot)
            return true;
    for (std::string_view folder : {std::string_view("CharacterBehaviour/"), std::string_view("BodyWear/")})
        if (guid.starts_with(folder))
            return IsLowerUuid(guid.substr(folder.size()));
    return false;
}

const std::vector<std::string>& CustomSlotIds()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> ids = {"CharacterBehaviour/SLOT_0", "CharacterBehaviour/SLOT_1",
                                                 "CharacterBehaviour/SLOT_2", "CharacterBehaviour/SLOT_3",
                                                 "CharacterBehaviour/SLOT_4"};
    return ids;
}

// ---------------------------------------------------------------- worlds

void CharacterPaletteData::Load(CharacterDatabase&, const ICharacterPaletteData& entry)
{
    name = entry.Name();
    // Shared, not copied: sprites are immutable assets here, and a copy would cost a texture each.
    worldIcon = entry.WorldIcon();
    // An entry of this class hands over its list pointers, so a later change to a list shows in
    // every holder. The island can be taken only here, since the interface has no accessor for it.
    if (const auto* d = dynamic_cast<const CharacterPaletteData*>(&entry)) {
        adultGUIDs = d->adultGUIDs;
        kidGUIDs = d->kidGUIDs;
        babyGUIDs = d->babyGUIDs;
        petGUIDs = d->petGUIDs;
        island = d->island;
    } else {
        // Another implementation offers only references to its lists, so they are copied into
        // vectors that this object owns a share of.
        adultGUIDs = std::make_shared<std::vector<std::string>>(entry.AdultGUIDs());
        kidGUIDs = std::make_shared<std::vector<std::string>>(entry.KidGUIDs());
        babyGUIDs = std::make_shared<std::vector<std::string>>(entry.BabyGUIDs());
        petGUIDs = std::make_shared<std::vector<std::string>>(entry.PetGUIDs());
    }
}

namespace {
// Returns one element per guid, in order, and nullptr where a guid yields no character, so
// positions match the guid list and callers must check each pointer. Characters not in the cache
// are created by this call. A null list gives an empty result.
std::vector<PaletteObject*> LoadAll(CharacterDatabase& database, const std::shared_ptr<std::vector<std::string>>& guids)
{
    std::vector<PaletteObject*> loaded;
    if (!guids)
        return loaded;
    for (const std::string& guid : *guids)
        loaded.push_back(database.GetCharacterByGuid(guid));
    return loaded;
}
} // namespace

std::vector<PaletteObject*> CharacterPaletteData::LoadAdults(CharacterDatabase& d) { return LoadAll(d, adultGUIDs); }
std::vector<PaletteObject*> CharacterPaletteData::LoadKids(CharacterDatabase& d) { return LoadAll(d, kidGUIDs); }
std::vector<PaletteObject*> CharacterPaletteData::LoadBabies(CharacterDatabase& d) { return LoadAll(d, babyGUIDs); }
std::vector<PaletteObject*> CharacterPaletteData::LoadPets(CharacterDatabase& d) { return LoadAll(d, petGUIDs); }

// The pointers are dereferenced unchecked, so code that assigns a list must never leave it null;
// an empty vector stands for "no characters".
const std::vector<std::string>& CharacterPaletteData::GUIDsOf(CharacterType type) const
{
    switch (type) {
    case CharacterType::KID: return *kidGUIDs;
    case CharacterType::BABY: return *babyGUIDs;
    case CharacterType::PET: return *petGUIDs;
    default: return *adultGUIDs;
    }
}

// ---------------------------------------------------------------- tab

bool PaletteTab::Add(const std::string& guid)
{
    if (std::find(characters.begin(), characters.end(), guid) != characters.end())
        return false;
    characters.push_back(guid);
    return true;
}

// Goes through Add, so repeats are dropped and the first position wins: adding {"a", "b", "a"} to
// an empty tab leaves "a", "b". The result says nothing about whether anything was appended.
bool PaletteTab::AddAll(const std::vector<std::string>& guids)
{
    for (const std::string& g : guids)
        Add(g);
    return true;
}

bool PaletteTab::Remove(const std::string& guid)
{
    auto it = std::find(characters.begin(), characters.end(), guid);
    if (it == characters.end())
        return false;
    // Erasing in place keeps the order of the remaining guids, which is the order of the strip.
    characters.erase(it);
    return true;
}

void PaletteTab::RemoveAll(const std::vector<std::string>& guids)
{
    for (const std::string& g : guids)
        Remove(g);
}

// ---------------------------------------------------------------- scene tabs

std::vector<std::pair<std::string, std::unique_ptr<ISystemTab>>> ISystemTab::systemTabs;
std::vector<std::unique_ptr<ISystemTab>> ISystemTab::unkept;
CharacterDatabase* ISystemTab::database = nullptr;

ISystemTab::ISystemTab(JsonNode node)
{
    JsonNode c = node["characters"];
    // A "characters" value of another kind, such as an array, is replaced as well, because the
    // other methods use it by key.
    characters = c.IsObject() ? c : JsonNode::Object();
}

engine::Routine ISystemTab::Init(CharacterDatabase* db)
{
    // Bound before the first suspension, so the store is known to the tabs even while the file is
    // still being read.
    database = db;
    std::shared_ptr<ReadOperation> read = StorageManager::Read(SYSTEM_TABS_FILE, "{}");
    engine::Routine reading = read->Read();
    co_await reading;
    // An operation that reports no origin is logged under the fixed file name, so a warning still
    // says which file it means.
    ReplaceAll(read->data, read->origin.empty() ? std::string(SYSTEM_TABS_FILE) : read->origin);
}

// Destroys every kept tab before building the new ones. Pointers returned earlier by GetSystemTab
// for a non-empty id are invalid afterwards and must be fetched again.
void ISystemTab::ReplaceAll(std::string_view text, const std::string& origin)
{
    JsonNode file = ReadObjectText(text, origin);
    systemTabs.clear();
    for (int i = 0; i < file.Count(); ++i) {
        auto tab = std::make_unique<ISystemTab>(file[i]);
        tab->sceneId = std::string(file.KeyAt(i));
        // These keys later go to the character lookup in ApplyPlacement, so names that are no
        // palette guid are dropped here, with the file named in the log.
        tab->characters = WithAcceptedKeys(tab->characters, origin);
        // std::move only casts at this point, so tab->sceneId can still be read as an argument,
        // and the pair copies it as its own key.
        systemTabs.emplace_back(tab->sceneId, std::move(tab));
    }
}

ISystemTab* ISystemTab::GetSystemTab(const std::string& sceneId)
{
    if (sceneId.empty()) {
        // Each request with an empty id makes a separate tab, so two such requests share no
        // characters. The tabs stay until Clear.
        unkept.push_back(std::make_unique<ISystemTab>());
        return unkept.back().get();
    }
    for (auto& [id, tab] : systemTabs)
        if (id == sceneId)
            return tab.get();
    auto tab = std::make_unique<ISystemTab>();
    tab->sceneId = sceneId;
    systemTabs.emplace_back(sceneId, std::move(tab));
    // Read back from the vector because `tab` was moved from. The tab lives on the heap, so this
    // pointer survives later growth of the vector; only ReplaceAll and Clear end it.
    return systemTabs.back().second.get();
}

ISystemTab* ISystemTab::GetSystemTab(InteractiveSystem* host)
{
    ISystemTab* tab = GetSystemTab(host && host->sceneId ? *host->sceneId : std::string());
    // One tab serves every host with the same scene id, and the latest to ask becomes the one
    // ApplyPlacement places into.
    tab->ISystem = host;
    return tab;
}

void ISystemTab::AddObjectTo(PaletteObject* paletteObject, ISystemTab* tab)
{
    if (!tab || !paletteObject)
        return;
    const std::string guid = paletteObject->PreferredGuid();
    // Starts with an empty state, replacing what the tab held for this guid; SaveObjectData fills
    // in the real state later.
    tab->characters.Set(guid, JsonNode::Object());
    for (auto& [id, other] : systemTabs) {
        // The target is passed over, or the entry just added would be taken out again. An unkept
        // target equals no kept tab, so a character moved there still leaves its old scene: held
        // by "A" and added to an unkept tab, it disappears from "A".
        if (other.get() == tab || !other->characters.HasKey(guid))
            continue;
        other->characters.Remove(guid);
        Log::Info("Removed character " + paletteObject->object()->name() + " from " + other->ToString());
        break;
    }
}

void ISystemTab::RemoveObjectFrom(PaletteObject* paletteObject, ISystemTab* tab)
{
    if (!tab || !paletteObject)
        return;
    tab->characters.Remove(paletteObject->PreferredGuid());
}

// Produces the layout ReplaceAll reads. Tabs in `unkept` are not visited, so their characters do
// not reach the file.
JsonNode ISystemTab::ToFileJSON()
{
    JsonNode file = JsonNode::Object();
    for (auto& [id, tab] : systemTabs)
        file.Set(id, JsonNode::Object().Set("characters", tab->characters));
    return file;
}

void ISystemTab::SaveAll() { StorageManager::Write(SYSTEM_TABS_FILE, ToFileJSON().ToString()); }

// Invalidates every tab pointer handed out so far. With the database unset, ApplyPlacement returns
// an empty list until Bind or Init is called.
void ISystemTab::Clear()
{
    systemTabs.clear();
    unkept.clear();
    database = nullptr;
}

std::vector<Ref<IObject>> ISystemTab::ApplyPlacement()
{
    std::vector<Ref<IObject>> placed;
    // The host is held through a Ref and tested on each call; without a host or a bound store
    // nothing is placed.
    InteractiveSystem* host = ISystem.Get();
    if (!database || !host)
        return placed;
    // A snapshot: placing may move a guid between tabs.
    for (const auto& [guid, state] : characters.Items()) {
        // NOTE: one bad custom file (a read or a placement that throws) must not stop the rest of
        // the scene's characters, nor the scene loader that awaits this.
        try {
            PaletteObject* o = database->GetCharacterByGuid(guid);
            // A guid that yields no character is skipped, but its entry stays in `characters` and
            // is written again on the next save.
            if (!o)
                continue;
            // A newly made character arrives inactive and without a parent, as the store parks it.
            // It gets its parent, its host and its active flag before the saved state is applied.
            o->transform().SetParent(&host->transform(), true);
            o->SetISystem(host);
            o->object()->SetActive(true);
            o->PlaceInsideScene(state);
            // Reached only when the placement did not throw, so the result lists just the
            // characters that were placed completely.
            placed.emplace_back(o);
        } catch (const std::exception& e) {
            Log::Error("ISystemTab: placing " + guid + " failed: " + e.what() + "; skipped");
        }
    }
    return placed;
}

// Objects that are no PaletteObject are ignored. The state goes into memory under the preferred
// guid, the key AddObjectTo uses; SaveAll writes it out.
void ISystemTab::SaveObjectData(IObject* paletteObject)
{
    auto* o = dynamic_cast<PaletteObject*>(paletteObject);
    if (!o)
        return;
    characters.Set(o->PreferredGuid(), o->GetSceneStateData(this));
}

// ---------------------------------------------------------------- store

CharacterDatabase::CharacterDatabase(CharacterPalette* owner) : palette(owner) {}

void CharacterDatabase::ReadStates(std::string_view text, const std::string& origin)
{
    characterStatesData = WithAcceptedKeys(ReadObjectText(text, origin), origin);
}

// The worlds are taken by value so that the coroutine frame owns them; a reference could outlive
// the caller's vector while the reads are suspended.
engine::Routine CharacterDatabase::Load(std::vector<CharacterPaletteData> templateWorlds)
{
    std::shared_ptr<ReadOperation> read = StorageManager::Read(CHARACTER_DATA_FILE, "{}");
    engine::Routine reading = read->Read();
    co_await reading;
    ReadStates(read->data, read->origin.empty() ? std::string(CHARACTER_DATA_FILE) : read->origin);

    engine::Routine tabs = ISystemTab::Init(this);
    co_await tabs;

    // Ids already listed are left alone, so running this again adds no second copy of a slot.
    for (const std::string& slot : CustomSlotIds())
        AddCustomCharacter(slot);
    LoadWorlds(templateWorlds);
}

void CharacterDatabase::LoadDefaults(const std::vector<CharacterPaletteData>& templateWorlds)
{
    characterStatesData = JsonNode::Object();
    ISystemTab::Clear();
    // Must follow Clear, which unsets the database pointer; in the reverse order the tabs would
    // have no store to place from.
    ISystemTab::Bind(this);
    // Also forgets custom characters saved beyond the five slots, which are then added back in
    // their fixed order.
    allCustomCharacters.clear();
    for (const std::string& slot : CustomSlotIds())
        AddCustomCharacter(slot);
    LoadWorlds(templateWorlds);
}

void CharacterDatabase::LoadWorlds(const std::vector<CharacterPaletteData>& templateWorlds)
{
    data.clear();
    for (const CharacterPaletteData& entry : templateWorlds) {
        auto world = std::make_unique<CharacterPaletteData>();
        world->Load(*this, entry);
        data.push_back(std::move(world));
    }
}

// SaveCustomCharacter calls this on each save of the same character, so a known id is ignored and
// keeps its position.
void CharacterDatabase::AddCustomCharacter(const std::string& id)
{
    if (std::find(allCustomCharacters.begin(), allCustomCharacters.end(), id) == allCustomCharacters.end())
        allCustomCharacters.push_back(id);
}

// Returns the one live character for a guid, making it on demand. A first request loads,
// instantiates if needed, caches, parks and restores the state; a later one gets the cached object
// untouched, with its current parent and active flag. Returns nullptr when nothing can be loaded
// or the object has no PaletteObject.
PaletteObject* CharacterDatabase::GetPaletteObjectByGuid(const std::string& guid)
{
    if (PaletteObject* cached = FetchCharacterFromCache(guid))
        return cached;
    AssetLoader* assets = AssetLoader::instance.Get();
    SceneObject* found = nullptr;
    if (assets) {
        // NOTE: a guid the tables do not know goes to the customised-asset store, which reads the
        // file of that name: only a customised guid may get that far.
        if (assets->GetPathFromGUID(guid) || IsCustomisedGuid(guid))
            found = assets->LoadObjectByGUID(guid, PickOf<PaletteObject>());
    }
    if (!found) {
        Log::Info(guid + " Not found");
        return nullptr;
    }
    PaletteObject* asset = found->GetComponent<PaletteObject>();
    SceneObject* made = found;
    // A live object that carries a customised guid is used as it is. Anything else counts as a
    // template and is instantiated, so that state applied below changes the instance and not the
    // loaded asset.
    if (!(asset && !asset->CustomizedGuid().empty() && found->isLive())) {
        made = engine::World::Current().Instantiate(*found);
        // Named as the template, as the host names what it rebuilds: scene paths stay the same
        // whether a character came from the scene's file or from the palette.
        if (made)
            made->SetName(found->name());
    }
    auto* o = made ? made->GetComponent<PaletteObject>() : nullptr;
    if (!o)
        return nullptr;
    PutCharacterInCache(guid, o);
    // With `false` the object is only switched off and detached; it waits there until a scene tab
    // or another caller gives it a parent.
    PutInBuffer(o, false);
    // States are stored under the preferred guid, so the saved state is found only when the caller
    // asks by that guid.
    o->FromJSON(characterStatesData[guid]);
    return o;
}

const CharacterPaletteData* CharacterDatabase::CurrentWorld() const
{
    // LoadWorlds replaces the list without touching the index, so the index may lie past the end,
    // and an empty list has no valid index at all.
    if (currentIndex < 0 || currentIndex >= static_cast<int>(data.size()))
        return nullptr;
    return dynamic_cast<const CharacterPaletteData*>(data[currentIndex].get());
}

std::unique_ptr<PaletteTab> CharacterDatabase::GetTab()
{
    auto tab = std::make_unique<PaletteTab>();
    const int type = static_cast<int>(currentType);
    // The range test matters because GUIDsOf answers with the adults for an unknown type; here
    // such a type gives an empty tab instead. A missing world does too.
    if (const CharacterPaletteData* world = CurrentWorld(); world && type >= 0 && type <= 3)
        tab->AddAll(world->GUIDsOf(currentType));
    engine::World::Current().UnloadUnusedAssets();
    return tab;
}

std::unique_ptr<PaletteTab> CharacterDatabase::GetCustomCharactersTab()
{
    auto tab = std::make_unique<PaletteTab>();
    tab->AddAll(allCustomCharacters);
    return tab;
}

std::shared_ptr<engine::Sprite> CharacterDatabase::GetCurrentWorldSprite() const
{
    if (currentIndex < 0 || currentIndex >= static_cast<int>(data.size()) || !data[currentIndex])
        return nullptr;
    return data[currentIndex]->WorldIcon();
}

// The first world whose island name matches wins. An unknown name leaves the current world as it
// was.
void CharacterDatabase::SetWorld(const std::string& islandName)
{
    for (size_t i = 0; i < data.size(); ++i) {
        const auto* world = dynamic_cast<const CharacterPaletteData*>(data[i].get());
        if (world && IslandName(world->island) == islandName) {
            currentIndex = static_cast<int>(i);
            return;
        }
    }
}

// Moves to the next type that has characters in the current world. ADULT ends the search even when
// its list is empty, and with no current world it is the only type that does.
void CharacterDatabase::ToggleCharacterType()
{
    const CharacterPaletteData* world = CurrentWorld();
    int type = static_cast<int>(currentType);
    for (int step = 0; step < 4; ++step) {
        // Wraps around: after 3 comes (3 + 1) % 4 = 0.
        type = (type + 1) % 4;
        if (type == static_cast<int>(CharacterType::ADULT))
            break;
        if (world && !world->GUIDsOf(static_cast<CharacterType>(type)).empty())
            break;
    }
    currentType = static_cast<CharacterType>(type);
}

// Each level moves one world on, and the recursion goes on while the world reached has no
// characters of the current type. With three worlds, starting at 0 and only world 2 filled, level
// 0 moves to 1 and level 1 to 2. The limit ends the search when none qualifies: levels 0 to 4 run,
// so there are at most five steps, and the index stays where the last one put it.
void CharacterDatabase::ToggleWorld(int recursionLevel)
{
    if (data.empty() || recursionLevel > recursionLimit)
        return;
    currentIndex = (currentIndex + 1) % static_cast<int>(data.size());
    const CharacterPaletteData* world = CurrentWorld();
    if (!world || world->GUIDsOf(currentType).empty())
        ToggleWorld(recursionLevel + 1);
}

// Records the state in memory only, replacing the earlier one for the same preferred guid; SaveAll
// writes it to storage.
void CharacterDatabase::SaveCharacterState(PaletteObject* paletteObject)
{
    if (!paletteObject)
        return;
    characterStatesData.Set(paletteObject->PreferredGuid(), paletteObject->ToJSON());
}

void CharacterDatabase::SaveAll()
{
    StorageManager::Write(CHARACTER_DATA_FILE, characterStatesData.ToString());
    ISystemTab::SaveAll();
    // Written as an array rather than an object, which keeps the ids in the order they were added.
    JsonNode ids = JsonNode::Array();
    for (const std::string& id : allCustomCharacters)
        ids.Add(JsonNode(id));
    StorageManager::Write(CUSTOM_CHARACTERS_TAB_FILE, ids.ToString());
}

void CharacterDatabase::SaveCustomCharacter(CharacterBehaviour* character)
{
    if (!character)
        return;
    // NOTE: the customisable first. Saving it gives a new character its customised guid and a new
    // outfit its own; recorded before, the state would name the template guids, and the next load
    // would swap the customised outfit back for the template's and orphan its file.
    if (CustomAssetManager::instance)
        CustomAssetManager::instance->SaveCustomizable(character);
    SaveCharacterState(character);
    // Read after SaveCustomizable, which may have just assigned it. The id is listed only if a
    // file of that name exists, so a character without a stored customisation gets no entry.
    const std::string& guid = character->CustomizedGuid();
    if (!guid.empty() && StorageManager::IsFileExist(guid))
        AddCustomCharacter(guid);
}

// Makes a blank custom character under the given id, saves it at once and caches it, replacing any
// cache entry for that id. Returns nullptr, with a warning, for a bad id, a missing prefab or a
// prefab without a CharacterBehaviour.
CharacterBehaviour* CharacterDatabase::GetEmptyCustomCharacter(const std::string& slotId, engine::Transform* parent)
{
    if (!IsCustomisedGuid(slotId)) {
        Log::Warning("CharacterDatabase: " + slotId + " is no custom character id; no empty character made");
        return nullptr;
    }
    AssetLoader* assets = AssetLoader::instance.Get();
    Ref<SceneObject> source = assets ? assets->LoadAssetByPath<SceneObject>(CUSTOM_CHARACTER_PATH) : Ref<SceneObject>();
    if (!source) {
        Log::Warning(std::string(CUSTOM_CHARACTER_PATH) + " Not found");
        return nullptr;
    }
    SceneObject* made = engine::World::Current().Instantiate(*source, parent ? parent->object() : nullptr);
    auto* character = made ? made->GetComponent<CharacterBehaviour>() : nullptr;
    if (!character) {
        Log::Warning(std::string(CUSTOM_CHARACTER_PATH) + " holds no character");
        // Without this the instance would stay in the world with nobody holding a pointer to it.
        if (made)
            engine::World::Current().Destroy(made);
        return nullptr;
    }
    character->SetISystem();
    // The id must be set before the save, since SaveCustomCharacter reads the guid from the
    // character to list it.
    character->SetCustomizableData(slotId, JsonNode::Object());
    SaveCustomCharacter(character);
    PutCharacterInCache(slotId, character);
    return character;
}

void CharacterDatabase::ResetCustomCharacter(CharacterBehaviour*& character, engine::Vector3 localPosition,
                                             engine::Vector3 localScale)
{
    if (!character)
        return;
    // A copy, so the steps below do not depend on a string held by the character being replaced.
    const std::string guid = character->CustomizedGuid();
    // Has to come before the new character is made: that one saves itself under the same guid, and
    // deleting afterwards would remove its customisation.
    if (IsCustomisedGuid(guid) && CustomAssetManager::instance)
        CustomAssetManager::instance->DestroyCustomizable(guid);
    RemoveCharacterFromCache(guid);
    // The old character must still exist here, because the new one takes over its parent. It is
    // destroyed only after that.
    CharacterBehaviour* fresh = GetEmptyCustomCharacter(guid, character->transform().parent());
    if (fresh) {
        fresh->transform().SetLocalPosition(localPosition);
        fresh->transform().SetLocalScale(localScale);
    }
    engine::World::Current().Destroy(character->object());
    // The caller's pointer is null if no new character could be made, for instance when the old
    // one had no customised guid; the old object is gone in either case.
    character = fresh;
}

// Parks a character out of its scene, or with `destroy` also unloads and destroys it. The cache
// entry is not removed here; the next lookup finds the object going and drops it.
void CharacterDatabase::PutInBuffer(PaletteObject* paletteObject, bool destroy)
{
    if (!paletteObject)
        return;
    paletteObject->object()->SetActive(false);
    paletteObject->transform().SetParent(nullptr, true);
    if (destroy) {
        paletteObject->UnloadObject();
        engine::World::Current().Destroy(paletteObject->object());
    }
}

namespace {
// Destroyed, or queued to be at the end of the frame with itself or an ancestor (a page going with
// its characters): either way gone for the cache.
bool IsGoing(const PaletteObject& o)
{
    // Comes first because the walk below uses the transform, which needs an object that still
    // exists.
    if (o.isDestroyed() || !o.object() || !o.object()->isLive())
        return true;
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (t->object()->isDestroyQueued() || t->object()->isDestroyed())
            return true;
    return false;
}
} // namespace

PaletteObject* CharacterDatabase::FetchCharacterFromCache(const std::string& guid)
{
    auto it = allCharacters.find(guid);
    if (it == allCharacters.end())
        return nullptr;
    PaletteObject* o = it->second.Get();
    // A character queued for destruction still has a valid pointer this frame. Handing it out
    // would give the caller an object that vanishes at the end of the frame, so it counts as
    // absent and the caller builds a new one.
    if (!o || IsGoing(*o)) {
        allCharacters.erase(it);
        return nullptr;
    }
    return o;
}

// Replaces the entry for the guid; a character held there before is neither destroyed nor
// detached.
void CharacterDatabase::PutCharacterInCache(const std::string& guid, PaletteObject* paletteObject)
{
    allCharacters[guid] = paletteObject;
}

void CharacterDatabase::RemoveCharacterFromCache(const std::string& guid) { allCharacters.erase(guid); }

// ---------------------------------------------------------------- template entry

bool engine::FieldTraits<CharacterPaletteData>::Read(const JsonNode& j, CharacterPaletteData& v, const FieldContext& ctx)
{
    // Refused before any field is assigned, so `v` keeps its old content.
    if (!j.IsObject())
        return false;
    v.name = j["name"].AsString();
    v.island = static_cast<IslandNames>(j["island"].AsInt(-1));
    // Without the key the icon already in `v` stays, unlike the name, the island and the lists,
    // which are always assigned.
    if (j.HasKey("worldIcon"))
        FieldTraits<std::shared_ptr<engine::Sprite>>::Read(j["worldIcon"], v.worldIcon, ctx);
    // Makes a new vector for each list, so worlds sharing the old one see no change. Items that
    // are not strings are reported, if a problem handler is set, and skipped: ["a", 5, "b"] gives
    // "a", "b". The pointer returned is never null, as GUIDsOf and Write require.
    auto list = [&](const char* key) {
        auto guids = std::make_shared<std::vector<std::string>>();
        for (const JsonNode& g : j[key].Children())
            if (g.IsString())
                guids->push_back(g.AsString());
            else if (ctx.problem)
                ctx.problem(std::string("\"") + key + "\" holds a " + g.KindName() + ", not a guid");
        return guids;
    };
    v.adultGUIDs = list("adultGUIDs");
    v.kidGUIDs = list("kidGUIDs");
    v.babyGUIDs = list("babyGUIDs");
    v.petGUIDs = list("petGUIDs");
    return true;
}

// Uses the same keys as Read, with the island as its number. The guids are written out in full, so
// the sharing of lists between worlds is not recorded.
engine::JsonNode engine::FieldTraits<CharacterPaletteData>::Write(const CharacterPaletteData& v)
{
    auto list = [](const std::vector<std::string>& guids) {
        JsonNode a = JsonNode::Array();
        for (const std::string& g : guids)
            a.Add(JsonNode(g));
        return a;
    };
    JsonNode node = JsonNode::Object();
    node.Set("name", v.name);
    node.Set("island", static_cast<int>(v.island));
    node.Set("worldIcon", FieldTraits<std::shared_ptr<engine::Sprite>>::Write(v.worldIcon));
    node.Set("adultGUIDs", list(*v.adultGUIDs));
    node.Set("kidGUIDs", list(*v.kidGUIDs));
    node.Set("babyGUIDs", list(*v.babyGUIDs));
    node.Set("petGUIDs", list(*v.petGUIDs));
    return node;
}

void engine::FieldTraits<CharacterPaletteData>::Copy(CharacterPaletteData& d, const CharacterPaletteData& s, const FieldContext&)
{
    // The lists are shared, as a world loaded from the entry shares them.
    d = s;
}
