/*
 * Runs the screen where a character is dressed: a tab fills the item panel with catalogue buttons,
 * and a press applies that button's entry to the character in the chamber. The catalogue is set up
 * on the first frame; Init must hand over the host before saving or resetting can work.
 * `character` is the shared state that SetCharacter fills and that presses, the face update,
 * saving and the move read afresh. `settingNewCharacter` holds the running move and doubles as a
 * lock against a second character. The save button saves, fades out and lets the host switch the
 * view.
 */
#include "characters/creator/character_creator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "characters/character/character_behaviour.h"
#include "characters/character/look_handlers.h"
#include "characters/creator/character_asset_manager.h"
#include "characters/creator/creator_scene.h"
#include "characters/palette/character_database.h"
#include "characters/palette/character_palette.h"
#include "core/framework/asset_loader.h"
#include "core/framework/transition_manager.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/math/easing.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

namespace Character::Creator {

namespace {

using ApplyOperation = void (CharacterBehaviour::*)(std::shared_ptr<engine::Asset>);
using ButtonList = const WearableButtons& (CharacterAssetManager::*)() const;

// Member pointers let one loop in OnCategorySelected serve all categories. `name` must equal the
// tab object's name exactly, case included: "Eyewear" matches, "EyeWear" does not.
struct Category {
    const char* name;
    ButtonList list;
    ApplyOperation apply;
};

// The tab names, the catalogue's button list each shows and the character operation that applies a
// pressed item.
const Category CATEGORY_TABLE[] = {
    {"Shirt", &CharacterAssetManager::shirts, &CharacterBehaviour::ApplyShirt},
    {"Pant", &CharacterAssetManager::pants, &CharacterBehaviour::ApplyPant},
    {"Shoes", &CharacterAssetManager::shoes, &CharacterBehaviour::ApplyShoes},
    {"Eyewear", &CharacterAssetManager::eyewears, &CharacterBehaviour::ApplyEyeWear},
    {"HeadWear", &CharacterAssetManager::headwears, &CharacterBehaviour::ApplyHeadWear},
    {"Hair", &CharacterAssetManager::hairs, &CharacterBehaviour::ApplyHair},
    {"Beard", &CharacterAssetManager::beards, &CharacterBehaviour::ApplyBeard},
    {"Mouth", &CharacterAssetManager::mouths, &CharacterBehaviour::ApplyMouth},
    {"Nose", &CharacterAssetManager::noses, &CharacterBehaviour::ApplyNose},
    {"Eyes", &CharacterAssetManager::eyes, &CharacterBehaviour::ApplyEyes},
    {"Eyebrows", &CharacterAssetManager::eyebrows, &CharacterBehaviour::ApplyEyebrows},
    {"Cape", &CharacterAssetManager::capes, &CharacterBehaviour::ApplyCape},
    {"Drape", &CharacterAssetManager::drapes, &CharacterBehaviour::ApplyDrape},
};

const Category* CategoryNamed(const std::string& name)
{
    for (const Category& c : CATEGORY_TABLE)
        if (name == c.name)
            return &c;
    return nullptr;
}

// The tab's images in hierarchy order: its background first, then its icon.
std::vector<engine::Image*> TabImages(SceneObject& tab) { return tab.GetComponentsInChildren<engine::Image>(engine::Inactive::Include); }

} // namespace

CharacterCreator::CharacterCreator()
{
    // A tab passes its own object's name: the events of this engine carry no object argument.
    RegisterMethod("OnCategorySelected", [this](const engine::MessageArg& arg) {
        // Null when the event carries no string; that case takes the same path as an unknown name,
        // with an empty name in the warning.
        const std::string* name = std::get_if<std::string>(&arg);
        SceneObject* tab = name ? FindCategory(*name) : nullptr;
        if (!tab) {
            engine::Log::Warning("CharacterCreator: no category tab named '" + (name ? *name : std::string()) + "'");
            RemoveChildren(itemContent.Get());
            return;
        }
        OnCategorySelected(tab);
    });
    RegisterMethod("GreenButtonClicked", [this] { GreenButtonClicked(); });
    RegisterMethod("Exit", [this] { Exit(); });
}

// ---------------------------------------------------------------- engine hooks

void CharacterCreator::OnFirstFrame()
{
    if (!transparentSprite)
        transparentSprite = _transparentSprite;
    // A catalogue already set on the object wins; the guid is only the fallback.
    if (!characterAssetManager)
        LoadCatalogue();
    if (characterAssetManager)
        characterAssetManager->Init(cache.Get());
    else
        engine::Log::Error("CharacterCreator '" + object()->name() + "': no wearable catalogue; the item panel stays empty");
}

// Goes from guid to path to template to a copy under this object. Without a guid or a loader it
// returns silently, and OnFirstFrame reports the lack of a catalogue.
void CharacterCreator::LoadCatalogue()
{
    if (catalogueGuid.empty() || !AssetLoader::instance)
        return;
    std::optional<std::string> path = AssetLoader::instance->GetPathFromGUID(catalogueGuid);
    if (path)
        catalogueTemplate = AssetLoader::instance->LoadAssetFromPath<engine::Template>(*path);
    if (!catalogueTemplate) {
        engine::Log::Error("CharacterCreator: the catalogue '" + catalogueGuid + "' was not found");
        return;
    }
    SceneObject* copy = engine::World::Current().Instantiate(*catalogueTemplate, object());
    // Stays null when the copy does not carry the component itself.
    characterAssetManager = copy ? copy->GetComponent<CharacterAssetManager>() : nullptr;
}

void CharacterCreator::OnLateFrame()
{
    // The animator writes the face every frame; the chosen mouth and brows win afterwards.
    CharacterBehaviour* c = character.Get();
    if (!c)
        return;
    // The cast gives null for an empty slot or another handler type, and the face part is then
    // left to the animator.
    if (auto* mouth = dynamic_cast<MouthHandler*>(c->skinData.handlers[SkinData::MOUTH].get()))
        mouth->UpdateMouth();
    if (auto* brows = dynamic_cast<EyebrowHandler*>(c->skinData.handlers[SkinData::EYEBROW].get()))
        brows->UpdateEyebrows();
}

// ---------------------------------------------------------------- set-up and tabs

void CharacterCreator::Init(CharacterCreatorInteractiveSystem* host)
{
    iSystem = host;
    // A hundred canvas units per camera unit: a camera size of 19 by 10 gives a canvas of 1900 by
    // 1000.
    if (host && canvas)
        if (auto* rect = canvas->GetComponent<engine::RectTransform>())
            rect->SetSizeDelta(host->cameraSize * 100.f);
    // Only forgets the handle, without stopping a move. A handle left over here would make
    // SetCharacter refuse every character.
    settingNewCharacter = {};
}

SceneObject* CharacterCreator::FindCategory(const std::string& name) const
{
    // The tab strip is searched first, so a tab there wins over an object of the same name under
    // the canvas.
    for (SceneObject* root : {categoryContent.Get(), canvas ? canvas->object() : nullptr})
        if (root)
            if (engine::Transform* t = root->transform().Find(name))
                return t->object();
    return nullptr;
}

void CharacterCreator::OnCategorySelected(SceneObject* category)
{
    if (!category)
        return;
    const CharacterAssetManager* catalogue = characterAssetManager.Get();
    // The old tab is put back before the new one is marked. When the same tab is pressed twice it
    // is dimmed and lit again, and so ends up lit.
    if (lastSelectedIcon && catalogue)
        lastSelectedIcon->color = catalogue->faintColor;
    if (lastSelectedCategory && catalogue)
        lastSelectedCategory->sprite = catalogue->unselectedCategory;

    std::vector<engine::Image*> images = TabImages(*category);
    lastSelectedCategory = images.size() > 0 ? images[0] : nullptr;
    // A tab with a single image has a background but no icon to tint.
    lastSelectedIcon = images.size() > 1 ? images[1] : nullptr;
    if (lastSelectedCategory && catalogue)
        lastSelectedCategory->sprite = catalogue->selectedCategory;
    if (lastSelectedIcon)
        lastSelectedIcon->color = engine::Color::White();

    // Empties the panel before the early returns below, so a tab without a category row shows
    // nothing instead of the previous tab's items.
    RemoveChildren(itemContent.Get());

    const Category* row = CategoryNamed(category->name());
    if (!row || !catalogue || !itemContent)
        return;
    // A shared copy: the listeners below keep the vector alive, and its identity is what
    // GetWearableAsset finds the row by.
    WearableButtons list = (catalogue->*(row->list))();
    if (!list)
        return;
    const ApplyOperation apply = row->apply;
    for (size_t i = 0; i < list->size(); ++i) {
        SceneObject* item = (*list)[i].Get();
        if (!item)
            continue;
        // Read before the reparenting. Its x and y become the local position under the panel and z
        // is dropped: world (3, 2, 5) becomes local (3, 2, 0).
        const Vector3 world = item->transform().position();
        item->transform().SetParent(&itemContent->transform(), true);
        item->transform().SetLocalScale({1, 1, 1});
        item->transform().SetLocalPosition({world.x, world.y, 0});
        auto* button = item->GetComponent<engine::Button>();
        // The catalogue's button templates may be bare images: the press needs a button.
        if (!button)
            button = item->AddComponent<engine::Button>();
        // The same button returns each time its tab is opened. Without this, the third visit would
        // leave three listeners and apply the item three times per press.
        button->onClick.RemoveAllListeners();
        Ref<SceneObject> pressed = item;
        button->onClick.AddListener([this, pressed, list, apply] {
            // The chamber's character at the time of the press: during a move, the new one.
            CharacterBehaviour* c = character.Get();
            const CharacterAssetManager* cat = characterAssetManager.Get();
            if (!c || !cat || !pressed)
                return;
            (c->*apply)(cat->GetWearableAsset(pressed.Get(), list));
        });
    }
}

void CharacterCreator::RemoveChildren(SceneObject* parent)
{
    if (!parent || !cache)
        return;
    // Collected first because reparenting changes the child list: moving child 0 inside an index
    // loop would make the next child number 0 and skip it.
    std::vector<engine::Transform*> children;
    for (int i = 0; i < parent->transform().childCount(); ++i)
        children.push_back(parent->transform().GetChild(i));
    for (engine::Transform* t : children)
        t->SetParent(&cache->transform(), true);
}

// ---------------------------------------------------------------- the chamber

CharacterDatabase* CharacterCreator::Store(const char* operation) const
{
    // `operation` only names the action for the messages. The host's absence is logged here, and
    // null tells the caller to do nothing.
    CharacterCreatorInteractiveSystem* host = iSystem.Get();
    if (!host) {
        engine::Log::Warning(std::string("CharacterCreator: ") + operation + " before the scene has loaded; nothing done");
        return nullptr;
    }
    CharacterPalette* p = host->BoundPalette(operation);
    return p ? p->Database() : nullptr;
}

// Puts a character into the chamber and sends the previous one back. False means the chamber keeps
// what it had, though with `saveFirst` a save may already have happened.
bool CharacterCreator::SetCharacter(CharacterBehaviour* newCharacter, bool eased, bool saveFirst)
{
    if (settingNewCharacter)
        return false;
    // Runs while `character` is still the old one, and before `newCharacter` is checked: a call
    // with null and `saveFirst` saves the present character and then answers false.
    if (saveFirst)
        SaveData();
    if (!newCharacter || dynamic_cast<NakedCharacterBehaviour*>(newCharacter))
        return false;
    if (!selectedCharacter) {
        engine::Log::Error("CharacterCreator '" + object()->name() + "': no chamber (selectedCharacter)");
        return false;
    }
    CharacterBehaviour* previous = character.Get();
    // The character already in the chamber is placed again but must not be returned to the strip
    // as its own predecessor.
    if (previous == newCharacter)
        previous = nullptr;

    // Leaves its entity parent first, then gets the chamber as transform parent; these are two
    // separate links.
    newCharacter->SetParent(nullptr);
    newCharacter->transform().SetParent(&selectedCharacter->transform(), true);
    // Before the move starts: the move runs while the chamber holds this character.
    character = newCharacter;
    if (eased) {
        // The handle blocks further SetCharacter calls until ChamberMove clears it at its end.
        settingNewCharacter = StartCoroutine(ChamberMove(newCharacter, characterStandPoint, characterScale));
    } else {
        newCharacter->transform().SetLocalPosition(characterStandPoint);
        newCharacter->transform().SetLocalScale(characterScale);
    }

    if (previous) {
        Vector3 p = previous->transform().position();
        previous->transform().SetPosition({p.x, p.y, RETURN_Z});
        // Only an open palette takes it back into the strip; a closed one leaves it where it is.
        CharacterCreatorInteractiveSystem* host = iSystem.Get();
        if (CharacterPalette* strip = host ? host->BoundPalette("returning a character to the strip") : nullptr)
            strip->OnHandleInteractee(previous);
    }
    return true;
}

// Moves the character to the stand over several frames, with `s` running from 0 to 1. Below
// SLOW_FROM it rises to RISE above the target height; after that it settles onto the target in
// smaller or larger steps as SLOW_STEP sets. `moving` is looked up anew each frame because the
// character may be destroyed between frames.
engine::Routine CharacterCreator::ChamberMove(Ref<CharacterBehaviour> moving, Vector3 target, Vector3 targetScale)
{
    float s = 0;
    float startY = 0, middleY = 0, z0 = 0;
    if (CharacterBehaviour* c = moving.Get()) {
        startY = c->transform().localPosition().y;
        z0 = c->transform().localPosition().z;
    }
    middleY = target.y + RISE;
    engine::Transform* chamber = selectedCharacter ? &selectedCharacter->transform() : nullptr;
    while (true) {
        CharacterBehaviour* c = moving.Get();
        // No longer the chamber's (saved onto the stand, replaced by a reset, destroyed): the move
        // is over.
        if (!c || !chamber || character.Get() != c)
            break;
        engine::Transform& t = c->transform();
        // NOTE: a character tapped in the strip is taken out of the strip after the chamber took
        // it, and the strip hands it to the host's transform: it comes back to the chamber here.
        if (t.parent() != chamber)
            t.SetParent(chamber, true);
        const Vector3 scale = t.localScale();
        // Closes a fixed share of the remaining gap each frame: with a share of 0.1, going from 1
        // to 2 gives 1.1, then 1.19. It never quite arrives, which is why the last step sets the
        // scale outright.
        t.SetLocalScale(scale + (targetScale - scale) * SCALE_EASE);
        // Steps are per frame, not per second, so the length of the move follows the frame rate.
        s = std::clamp(s + (s < SLOW_FROM ? FAST_STEP : SLOW_STEP), 0.f, 1.f);
        if (s >= 1) {
            t.SetLocalPosition(target);
            t.SetLocalScale(targetScale);
            break;
        }
        const Vector3 now = t.localPosition();
        // Starts from the current x, so the easing builds on the previous frame's result; y below
        // is eased between fixed heights.
        const float x = engine::Easing::EaseInCirc(now.x, target.x, s);
        // Each phase rescales `s` to its own 0 to 1. Were SLOW_FROM 0.6, an `s` of 0.3 would be
        // halfway up and 0.8 halfway down.
        const float y = s < SLOW_FROM ? engine::Easing::EaseOutCirc(startY, middleY, s / SLOW_FROM)
                                      : engine::Easing::EaseOutCirc(middleY, target.y, (s - SLOW_FROM) / (1 - SLOW_FROM));
        // Depth is not eased: it switches to the target's when the second phase begins.
        const float z = s < SLOW_FROM ? z0 : target.z;
        t.SetLocalPosition({x, y, z});
        co_await engine::NextFrame{};
    }
    // Every way out of the loop comes through here and frees the lock for the next character.
    settingNewCharacter = {};
}

void CharacterCreator::StopChamberMove()
{
    if (settingNewCharacter)
        StopCoroutine(settingNewCharacter);
    // A stopped move does not reach its own last line, so the lock is released here.
    settingNewCharacter = {};
}

void CharacterCreator::SaveData()
{
    CharacterBehaviour* c = character.Get();
    if (!c)
        return;
    CharacterDatabase* store = Store("saving");
    if (!store)
        return;
    // Hands the character over first, so that SaveAll runs with it already in the database.
    store->SaveCustomCharacter(c);
    store->SaveAll();
}

void CharacterCreator::GreenButtonClicked()
{
    CharacterCreatorInteractiveSystem* host = iSystem.Get();
    if (!host || !host->IsCreatorMode() || !host->BoundPalette("the save button"))
        return;
    // False means the press is dropped. Once it succeeds, Leave has to run through to
    // EndViewChange, so nothing below may return early.
    if (!host->BeginViewChange())
        return;
    // Must come before Leave, which clears `character`.
    SaveData();
    StartCoroutine(Leave());
}

// Switches the view behind a fade. The references are fetched again after each wait, since their
// objects may be gone by then; without a transition manager the switch happens at once.
engine::Routine CharacterCreator::Leave()
{
    if (TransitionManager* fade = transitionManager.Get()) {
        engine::Routine out = fade->FadeOut();
        co_await out;
    }
    // Undoes the chamber's scale. Nothing waits between here and the clearing of `character`, so a
    // move still running cannot scale it again.
    if (CharacterBehaviour* c = character.Get())
        c->transform().SetLocalScale({1, 1, 1});
    if (CharacterCreatorInteractiveSystem* host = iSystem.Get())
        host->SwitchToScene();
    // Ends any running move, whose loop checks this field, and stops the face update from touching
    // the character.
    character = nullptr;
    if (TransitionManager* fade = transitionManager.Get()) {
        engine::Routine in = fade->FadeIn();
        co_await in;
    }
    if (CharacterCreatorInteractiveSystem* host = iSystem.Get())
        host->EndViewChange();
}

// Resets the chamber's character without saving it first, and begins no view change.
void CharacterCreator::Exit()
{
    CharacterBehaviour* c = character.Get();
    if (!c)
        return;
    CharacterDatabase* store = Store("resetting a slot");
    if (!store)
        return;
    // Comes before the reset, or the move would go on overwriting the position and scale given
    // there. With no database the method has already returned and the move goes on.
    StopChamberMove();
    store->ResetCustomCharacter(c, characterStandPoint, characterScale);
    character = c;
}

} // namespace Character::Creator
