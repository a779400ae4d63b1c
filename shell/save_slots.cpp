/*
 * Carries a player's choice of save slot and template from the button screens into a scene, and
 * keeps that scene's objects in one preference record per slot. The buttons put their numbers into
 * the static Globals before they ask for a scene, because the components of the next scene have no
 * other link to them here. SaveState then reads the slot from Globals, rebuilds the objects from
 * the record on its first frame, and writes the record back on SaveAll. The template number goes
 * into the same record, which is how a load button knows which scene to open.
 */
#include "shell/save_slots.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/framework/game_manager_2.h"
#include "core/framework/stub.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/ui/slider.h"

using engine::JsonNode;
using engine::Log;
using engine::Vector3;

namespace SaveSlots {

// Slot 2 gives "SaveAllData2", without a space. The scene id sent by the template buttons has one
// ("SaveAllData 2"), so the two never name the same entry.
std::string RecordKey(int slot) { return RECORD_PREFIX + std::to_string(slot); }

// The result is an object in every case, so callers can index it without checking. A damaged
// record is only read as empty: its stored text stays until SaveAll overwrites it.
JsonNode ReadRecord(int slot)
{
    const std::string key = RecordKey(slot);
    const std::string text = engine::Preferences::GetString(key, EMPTY_RECORD);
    engine::JsonParseResult parsed = JsonNode::Parse(text);
    // Valid JSON is not enough: a record such as [1] parses but is refused, since callers look up
    // members by name.
    if (!parsed.ok || !parsed.node.IsObject()) {
        Log::Warning("Save slot record \"" + key + "\" is damaged (" + (parsed.ok ? "not an object" : parsed.error) +
                     "); read as empty");
        return JsonNode::Parse(EMPTY_RECORD).node;
    }
    return parsed.node;
}

Vector3 ButtonPosition(int i)
{
    // For i = 4 the column is 1 and the row is 1, which gives x 0 and y -3.
    const int column = i % 3, row = i / 3;
    return {-5.f + 5.f * static_cast<float>(column), 1.f - 4.f * static_cast<float>(row), 0};
}

engine::SceneObject* PlaceButton(const engine::Template& t, Vector3 position, engine::SceneObject* parent)
{
    engine::World& world = engine::World::Current();
    engine::SceneObject* copy = world.Instantiate(t, position, engine::Quaternion::Identity());
    if (!copy)
        return nullptr;
    if (parent)
        copy->transform().SetParent(&parent->transform(), true);
    // Set after the parenting, which keeps the world place and may change the local scale to do
    // so; the other way round the 1 could be lost.
    copy->transform().SetLocalScale({1, 1, 1});
    return copy;
}

} // namespace SaveSlots

// ---------------------------------------------------------------- slot screen

SelectionScreen::SelectionScreen()
{
    RegisterMethod("ShowCreatePanel", [this] { ShowCreatePanel(); });
    RegisterMethod("ShowLoadPanel", [this] { ShowLoadPanel(); });
    // A message whose argument is not an int is dropped without a log line; PlayMode below does
    // the same.
    RegisterMethod("CreateMode", [this](const engine::MessageArg& a) {
        if (const int* i = std::get_if<int>(&a))
            CreateMode(*i);
    });
    RegisterMethod("PlayMode", [this](const engine::MessageArg& a) {
        if (const int* i = std::get_if<int>(&a))
            PlayMode(*i);
    });
}

void SelectionScreen::OnFirstFrame() { PopulateAllBtns(SaveSlots::COUNT); }

// The create and load buttons of one slot stand at the same place, so the two panels are meant to
// be shown one at a time. A missing template leaves out only its own kind of button.
void SelectionScreen::PopulateAllBtns(int count)
{
    if (!createBtnPrefab || !loadBtnPrefab)
        Log::Warning("SelectionScreen '" + object()->name() + "': a button template is missing; its buttons are not made");
    for (int i = 0; i < count; ++i) {
        const Vector3 at = SaveSlots::ButtonPosition(i);
        if (createBtnPrefab)
            SaveSlots::PlaceButton(*createBtnPrefab, at, createCanvas.Get());
        if (loadBtnPrefab)
            SaveSlots::PlaceButton(*loadBtnPrefab, at, loadCanvas.Get());
    }
}

void SelectionScreen::CreateMode(int slot)
{
    // Stored before the load is asked for, so that whatever starts in the new scene finds the slot
    // already set.
    Globals::slotNumber = slot;
    engine::World::Current().LoadScene("Create");
}

void SelectionScreen::PlayMode(int slot)
{
    Globals::slotNumber = slot;
    engine::World::Current().LoadScene("Load");
}

void SelectionScreen::ShowCreatePanel()
{
    if (createCanvas)
        createCanvas->SetActive(true);
    if (loadCanvas)
        loadCanvas->SetActive(false);
}

void SelectionScreen::ShowLoadPanel()
{
    if (createCanvas)
        createCanvas->SetActive(false);
    if (loadCanvas)
        loadCanvas->SetActive(true);
}

// ---------------------------------------------------------------- buttons

CreateBtn::CreateBtn() { RegisterMethod("OnCreateBtnClick", [this] { OnCreateBtnClick(); }); }

void CreateBtn::OnCreateBtnClick()
{
    Globals::slotNumber = myIndex;
    Core::GameManager_2::LoadScene("TemplateSelectionScreen");
}

LoadBtn::LoadBtn() { RegisterMethod("OnLoadBtnClick", [this] { OnLoadBtnClick(); }); }

void LoadBtn::OnLoadBtnClick()
{
    Globals::slotNumber = myIndex;
    JsonNode record = SaveSlots::ReadRecord(myIndex);
    // Cleared ahead of the template check, so a click on an empty slot resets the flag as well.
    TemplateButton::CameFromCreateMode = false;
    // NOTE: an empty slot's record names no template; "Template" alone is no scene.
    JsonNode number = record["template"][0];
    // SaveAll writes the template as an array of one number, hence the index 0. A record with [3]
    // passes and opens "Template3"; a missing entry or [2.5] stops here.
    if (!number.IsNumber() || !number.IsInteger()) {
        Log::Info("LoadBtn " + std::to_string(myIndex) + ": slot \"" + SaveSlots::RecordKey(myIndex) +
                  "\" names no template; nothing to load");
        return;
    }
    // The configuration is the slot number alone, where OnTemplateBtnClick sends an object with a
    // scene id and a mode. A receiver has to accept both shapes.
    Core::GameManager_2::LoadScene(SaveSlots::TEMPLATE_PREFIX + std::to_string(number.AsInt()), JsonNode(myIndex));
}

TemplateButton::TemplateButton() { RegisterMethod("OnTemplateBtnClick", [this] { OnTemplateBtnClick(); }); }

void TemplateButton::OnTemplateBtnClick()
{
    JsonNode config = JsonNode::Object();
    config.Set("sceneId", SaveSlots::SCENE_ID_PREFIX + std::to_string(Globals::slotNumber));
    // The flag is read here and set on the next line; swapped, the "playMode" branch could never
    // be taken. With slot 1 and the flag false, the object is {"sceneId":"SaveAllData
    // 1","playMode":true}.
    config.Set(CameFromCreateMode ? "createMode" : "playMode", true);
    CameFromCreateMode = true;
    // SaveAll writes this number into the slot's record, where OnLoadBtnClick finds it again.
    Globals::TemplateSlotNumber = myIndex;
    Core::GameManager_2::LoadScene(SaveSlots::TEMPLATE_PREFIX + std::to_string(myIndex), config);
}

void TemplateSelelction::showTemplateButtons()
{
    if (!templateButtonPrefab) {
        Log::Warning("TemplateSelelction '" + object()->name() + "' has no button template; no templates offered");
        return;
    }
    // The loop index sets only the place; the number a click uses is the one the button gives
    // itself on its first frame.
    for (int i = 0; i < SaveSlots::COUNT; ++i)
        SaveSlots::PlaceButton(*templateButtonPrefab, SaveSlots::ButtonPosition(i), parentObj.Get());
}

// ---------------------------------------------------------------- slot store

SaveState::SaveState()
{
    RegisterMethod("ChangeLevel", [this](const engine::MessageArg& a) {
        if (const std::string* s = std::get_if<std::string>(&a))
            ChangeLevel(*s);
        else
            Log::Warning("SaveState '" + object()->name() + "': ChangeLevel needs a scene name");
    });
    RegisterMethod("SaveAll", [this] { SaveAll(); });
}

namespace {

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The template of a saved name. A name that still carries the engine's copy mark ("Cup(Clone)",
// saved before it was ever loaded) names no file: the name before the mark does.
std::shared_ptr<engine::Template> TemplateNamed(const std::string& name)
{
    if (name.empty())
        return nullptr;
    // The full name is tried first, so a template whose own name contains a bracket is still
    // found.
    if (auto t = engine::Resources::Load<engine::Template>(SaveState::LOAD_FOLDER + name))
        return t;
    const std::size_t mark = name.find('(');
    if (mark == std::string::npos)
        return nullptr;
    std::string bare = name.substr(0, mark);
    // "Cup (Clone)" is cut to "Cup " and then to "Cup". A name that is all mark, such as
    // "(Clone)", ends up empty and yields null.
    while (!bare.empty() && bare.back() == ' ')
        bare.pop_back();
    return bare.empty() ? nullptr : engine::Resources::Load<engine::Template>(SaveState::LOAD_FOLDER + bare);
}

// The object's host (the one above it), which registers and initialises it; without one the
// object is initialised here.
void InitialiseForPlay(IObject& o)
{
    // Failures are caught per object, so one that throws does not stop the rest of the record from
    // loading.
    try {
        if (InteractiveSystem* host = o.GetComponentInParent<InteractiveSystem>()) {
            o.SetISystem(host);
            // Init is not called on this path, and InitInPlayMode only when the host's
            // PlayModeHandler() is false.
            if (!host->PlayModeHandler())
                o.InitInPlayMode();
        } else {
            o.Init();
            o.InitInPlayMode();
        }
    } catch (const std::exception& e) {
        Log::Error("SaveState: '" + o.object()->name() + "' failed to initialise: " + e.what());
    }
}

} // namespace

// Works in two passes: every item is first created, read and initialised, and only then are the
// objects released in sorted order. A bad item costs only itself. Objects already below the scene
// object are left there, so a second call would add another set.
void SaveState::LoadAll()
{
    engine::SceneObject* root = scene.Get();
    if (!root) {
        Log::Warning("SaveState '" + object()->name() + "' has no scene object; nothing loaded");
        return;
    }
    JsonNode record = SaveSlots::ReadRecord(Globals::slotNumber);
    std::vector<IObject*> loaded;
    for (const JsonNode& item : record["items"].Children()) {
        const std::string name = item["name"].AsString();
        std::shared_ptr<engine::Template> t = TemplateNamed(name);
        if (!t) {
            Log::Warning("SaveState: no template \"" + std::string(LOAD_FOLDER) + name + "\"; item skipped");
            continue;
        }
        // The template's own position stands in twice: here as the default for "pos", and below
        // when a stored value is infinite or not a number.
        Vector3 pos = item["pos"].AsVector3(t->root().transform().localPosition());
        if (!IsFinite(pos)) {
            Log::Warning("SaveState: item \"" + name + "\" has no usable \"pos\"; placed where its template stands");
            pos = t->root().transform().localPosition();
        }
        engine::SceneObject* copy = engine::World::Current().Instantiate(*t, pos, engine::Quaternion::Identity(), root);
        auto* o = copy ? copy->GetComponent<IObject>() : nullptr;
        if (!o) {
            Log::Warning("SaveState: template \"" + name + "\" holds no draggable object; item skipped");
            // Without this the rejected copy would stay in the scene with nothing to manage it.
            if (copy)
                engine::World::Current().Destroy(copy);
            continue;
        }
        try {
            // An object whose data throws is kept as far as it was read, and still goes through
            // initialisation and release.
            o->FromJSON(item);
        } catch (const std::exception& e) {
            Log::Error("SaveState: item \"" + name + "\" could not be read: " + e.what());
        }
        const std::string& full = copy->name();
        // Cuts the engine's copy mark, "Cup(Clone)" becoming "Cup"; a name without a bracket stays
        // whole because substr then takes everything.
        copy->SetName(full.substr(0, full.find('(')));
        loaded.push_back(o);
        InitialiseForPlay(*o);
        // Searched after FromJSON, so that objects it placed under the copy are included, inactive
        // ones too. The search also returns the copy's own component, which has been handled
        // already.
        for (IObject* below : copy->GetComponentsInChildren<IObject>(engine::Inactive::Include))
            if (below != o) {
                loaded.push_back(below);
                InitialiseForPlay(*below);
            }
    }
    // The sort needs the complete list, held objects included. Being stable, it leaves objects
    // that compare equal in the order they were loaded.
    std::stable_sort(loaded.begin(), loaded.end(), [](IObject* a, IObject* b) { return a->CompareTo(*b) < 0; });
    for (IObject* o : loaded)
        if (o && !o->isDestroyed())
            o->OnReleased();
    Stub::Log(LOAD_COMPLETE);
}

std::vector<IObject*> SaveState::Items() const
{
    std::vector<IObject*> out;
    engine::SceneObject* root = scene.Get();
    if (!root)
        return out;
    for (IObject* o : root->GetComponentsInChildren<IObject>(engine::Inactive::Include)) {
        engine::SceneObject* up = o->object()->parent();
        if (!up || up->name() == "Contents")
            continue;
        // A held object is in its receiver's JSON already.
        bool held = false;
        // The walk stops short of the scene object, so a component on that object does not count
        // as a holder. For scene > Box > Cup, Cup meets Box and is held, while Box starts at the
        // scene object and is an item.
        for (engine::SceneObject* p = up; p && p != root; p = p->parent())
            if (p->GetComponent<IObject>()) {
                held = true;
                break;
            }
        if (!held)
            out.push_back(o);
    }
    return out;
}

// Builds the record anew and replaces the old one whole, so an object no longer in the scene drops
// out of the slot.
void SaveState::SaveAll()
{
    JsonNode record = JsonNode::Object();
    record.Set("template", JsonNode::Array().Add(Globals::TemplateSlotNumber));
    JsonNode items = JsonNode::Array();
    for (IObject* o : Items()) {
        JsonNode j = o->ToJSON();
        // An object whose JSON tests as false is left out of the record.
        if (j)
            items.Add(j);
    }
    record.Set("items", items);
    json_Simple = record.ToString();
    engine::Preferences::SetString(SaveSlots::RecordKey(Globals::slotNumber), json_Simple);
    engine::Preferences::Save();
    Stub::Log(SAVE_COMPLETE);
}

void SaveState::ChangeLevel(const std::string& sceneName)
{
    // Saved first, because the items are collected from the live scene that the load replaces.
    SaveAll();
    engine::World::Current().LoadScene(sceneName);
}

// ---------------------------------------------------------------- creator panel

engine::Ref<MorvaneCreator> MorvaneCreator::instance;

MorvaneCreator* MorvaneCreator::Instance() { return instance.Get(); }

void MorvaneCreator::OnCreated() { instance = this; }

// A null selection clears the kept object and leaves the slider where it was. The slider is set
// only at the moment of selection, so one that is shown later is not brought up to date here.
void MorvaneCreator::setSelectObject(IObject* selected)
{
    selectedObject = selected;
    engine::Slider* slider = sizeSlider.Get();
    if (selected && slider && slider->object()->activeInHierarchy())
        slider->SetValue(selected->LocalScale().x);
}
