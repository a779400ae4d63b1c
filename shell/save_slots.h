#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/json.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

class IObject;

// The save slot and the template chosen in this run; -1 until chosen.
struct Globals {
    static inline int slotNumber = -1;
    static inline int TemplateSlotNumber = -1;
};

// The preference record of a slot, its default and the scene id the template buttons send.
namespace SaveSlots {
inline constexpr const char* RECORD_PREFIX = "SaveAllData";
inline constexpr const char* SCENE_ID_PREFIX = "SaveAllData ";
inline constexpr const char* EMPTY_RECORD = "{\"items\":[]}";
inline constexpr const char* TEMPLATE_PREFIX = "Template";
inline constexpr int COUNT = 6;
std::string RecordKey(int slot);
// The slot's record, parsed; a missing or damaged record reads as the empty one (logged when damaged).
engine::JsonNode ReadRecord(int slot);
// Where the i-th of the six slot or template buttons stands: three columns 5 apart from x -5,
// rows at y 1 and -3.
engine::Vector3 ButtonPosition(int i);
// A copy of the template at `position` (world), under `parent` keeping that place, local scale 1.
engine::SceneObject* PlaceButton(const engine::Template& t, engine::Vector3 position, engine::SceneObject* parent);
} // namespace SaveSlots

// The slot screen: six create buttons on one panel and six load buttons on the other.
class SelectionScreen : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("createBtnPrefab", &SelectionScreen::createBtnPrefab);
        f.Field("loadBtnPrefab", &SelectionScreen::loadBtnPrefab);
        f.Field("createCanvas", &SelectionScreen::createCanvas);
        f.Field("loadCanvas", &SelectionScreen::loadCanvas);
    }

    SelectionScreen();
    void OnFirstFrame() override;

    void PopulateAllBtns(int count);
    // The older panels: the slot, then the scene "Create" or "Load" straight through the engine.
    void CreateMode(int slot);
    void PlayMode(int slot);
    void ShowCreatePanel();
    void ShowLoadPanel();

    std::shared_ptr<engine::Template> createBtnPrefab;
    std::shared_ptr<engine::Template> loadBtnPrefab;
    engine::Ref<engine::SceneObject> createCanvas;
    engine::Ref<engine::SceneObject> loadCanvas;
};

// Numbering shared by the three button kinds: the counter is reset by every button made and read
// on each one's first frame, so the copies made in one frame are numbered 0, 1, ... in the order
// they start. A button made in a later frame starts again at 0.
class CreateBtn : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("myIndex", &CreateBtn::myIndex);
    }

    CreateBtn();
    void OnCreated() override { btnIndex = 0; }
    void OnFirstFrame() override { myIndex = btnIndex++; }
    // The slot, then the template selection through the navigator.
    void OnCreateBtnClick();

    int myIndex = 0;
    static inline int btnIndex = 0;
};

class LoadBtn : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("myIndex", &LoadBtn::myIndex);
    }

    LoadBtn();
    void OnCreated() override { btnIndex = 0; }
    void OnFirstFrame() override { myIndex = btnIndex++; }
    // The template scene the slot's record names, with the bare slot number as configuration.
    // A slot with no record (or none naming a template) loads nothing.
    void OnLoadBtnClick();

    int myIndex = 0;
    static inline int btnIndex = 0;
};

class TemplateButton : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("myIndex", &TemplateButton::myIndex);
    }

    TemplateButton();
    void OnCreated() override { TemplateBtnIndex = 0; }
    void OnFirstFrame() override { myIndex = TemplateBtnIndex++; }
    // "Template<n>" with the slot's scene id, in play mode the first time in a run and in create
    // mode after that (until a load button clears the flag).
    void OnTemplateBtnClick();

    int myIndex = 0;
    static inline int TemplateBtnIndex = 0;
    static inline bool CameFromCreateMode = false;
};

// The template selection screen: six template buttons.
class TemplateSelelction : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("templateButtonPrefab", &TemplateSelelction::templateButtonPrefab);
        f.Field("parentObj", &TemplateSelelction::parentObj);
    }

    void OnFirstFrame() override { showTemplateButtons(); }
    void showTemplateButtons();

    std::shared_ptr<engine::Template> templateButtonPrefab;
    engine::Ref<engine::SceneObject> parentObj;
};

// The older slot store: the objects below `scene` kept in the slot's preference record, with the
// template number. Loaded on the first frame, saved on request.
//
// Trap: a receiver writes what it holds into its own JSON, so only the objects with no draggable
// object between them and `scene` are items; saving the held ones too would bring each back twice.
class SaveState : public engine::Component {
public:
    static constexpr const char* LOAD_FOLDER = "Load/";
    static constexpr const char* LOAD_COMPLETE = "----------Load Complete--------------";
    static constexpr const char* SAVE_COMPLETE = "----------Save Complete-------------- ";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("scene", &SaveState::scene);
        f.Field("slotName", &SaveState::slotName);
    }

    SaveState();
    void OnFirstFrame() override { LoadAll(); }

    void LoadAll();
    void SaveAll();
    // Saves, then loads the scene straight through the engine.
    void ChangeLevel(const std::string& sceneName);

    engine::Ref<engine::SceneObject> scene;
    std::string json_Simple;
    std::string slotName;

private:
    // The draggable objects of `scene`'s tree that are items of the record, in hierarchy order.
    std::vector<IObject*> Items() const;
};

// An editor panel of the scene creator; nothing in the game calls it.
class MorvaneCreator : public engine::Component {
public:
    struct ItemObject {
        std::string name;
        engine::Ref<engine::SceneObject> Item;
        std::shared_ptr<engine::AudioClip> clip;
    };

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("bgBtn", &MorvaneCreator::bgBtn);
        f.Field("backgroundSprites", &MorvaneCreator::backgroundSprites);
        f.Field("backgroundSpriteRenderer", &MorvaneCreator::backgroundSpriteRenderer);
        f.Field("counter", &MorvaneCreator::counter);
        f.Field("propertiesBtn", &MorvaneCreator::propertiesBtn);
        f.Field("propertiePanel", &MorvaneCreator::propertiePanel);
        f.Field("sizeSlider", &MorvaneCreator::sizeSlider);
    }

    // The last one created; null when it has gone.
    static MorvaneCreator* Instance();
    void OnCreated() override;
    // Keeps the object and, while the size slider shows, puts its x scale on the slider.
    void setSelectObject(IObject* selected);

    engine::Ref<engine::Button> bgBtn;
    std::vector<std::shared_ptr<engine::Sprite>> backgroundSprites;
    engine::Ref<engine::SpriteRenderer> backgroundSpriteRenderer;
    int counter = 0;
    engine::Ref<IObject> selectedObject;
    engine::Ref<engine::Button> propertiesBtn;
    engine::Ref<engine::SceneObject> propertiePanel;
    engine::Ref<engine::Slider> sizeSlider;
    std::vector<ItemObject> itemList;

private:
    static engine::Ref<MorvaneCreator> instance;
};
