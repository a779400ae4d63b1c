/*
 * Keeps one strip of characters alive across scenes by moving it between the loader's object and
 * the play scene's camera. The store loads in a routine started at initialisation, and a play
 * scene's own routine waits on IsLoading before it binds, because binding reads the database.
 * While a scene is bound, characters pass between the current tab and the handler's
 * paletteObjects, and pointer events go on to the content. Unloading undoes this in a fixed order:
 * save, empty the strip, return the scene's characters to the store, save again, go back under the
 * loader.
 */
#include "characters/palette/character_palette.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "characters/character/character_behaviour.h"
#include "characters/palette/animation_selector.h"
#include "characters/palette/batch_palette_content.h"
#include "characters/palette/creator_host_link.h"
#include "core/framework/mv_json_helper.h"
#include "core/framework/scene_builder.h"
#include "core/framework/scene_delegate.h"
#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/system_handlers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

using engine::JsonNode;
using engine::Log;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

namespace {
// Opening and closing ease by this many times the frame time per frame.
constexpr float VISIBILITY_RATE = 8;
// Where the palette hangs below the camera.
const Vector3 UNDER_CAMERA{0, 0, 10};
// The buttons and arrows keep this far inside the camera's edges.
constexpr float BUTTON_INSET = 2;

// Does not clamp t: a value above 1 runs past b, so callers limit it themselves.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Runs one step of a sequence that must go on whatever the step throws.
void Guarded(const char* step, const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        Log::Error(std::string("CharacterPalette: ") + step + " failed: " + e.what());
    } catch (...) {
        Log::Error(std::string("CharacterPalette: ") + step + " failed");
    }
}
} // namespace

CharacterPalette::CharacterPalette()
{
    RegisterMethod("TogglePalette", [this] { TogglePalette(); });
    RegisterMethod("ToggleWorld", [this] { ToggleWorld(); });
    RegisterMethod("ToggleCharacters", [this] { ToggleCharacters(); });
    RegisterMethod("ToggleFavourites", [this] { ToggleFavourites(); });
}

void CharacterPalette::OnCreated() { IObject::OnCreated(); }

// ---------------------------------------------------------------- the loader's calls

void CharacterPalette::InitFromSceneBuilder()
{
    // Assigned even on a repeated call; the guard below skips the rest once the store has finished
    // loading.
    id = ID::CHARACTER_PALETTE;
    if (isInitialized)
        return;
    if (auto* loader = Core::Systems::SceneBuilder::Instance())
        transform().SetParent(&loader->transform(), false);
    SetISystem(nullptr);

    // A reference set by the template wins; the search, which also covers inactive children, only
    // fills a gap.
    if (!canvas)
        canvas = GetComponentInChildren<engine::Canvas>(engine::Inactive::Include);
    if (!content)
        content = GetComponentInChildren<BatchPaletteContent>(engine::Inactive::Include);
    if (content)
        content->Init(this);
    else
        Log::Error("CharacterPalette: the template has no BatchPaletteContent; the strip stays empty");

    if (engine::Transform* cache = transform().Find("CustomCharacterCache")) {
        customCharacterCache = cache->object();
        customCharacterCache->SetActive(false);
    }
    ShowToggleState();
    StartCoroutine(LoadStore());
    if (engine::Collider2D* touch = TouchCollider())
        touch->transform().SetLocalPosition({0, 0, -2});
}

engine::Routine CharacterPalette::LoadStore()
{
    // Raised before the database is replaced, since SceneLoaded polls this flag to know when the
    // store can be read.
    IsLoading = true;
    database = std::make_unique<CharacterDatabase>(this);
    // Carries the failure out of the handler, so that the recovery below runs as ordinary code
    // after the exception is done with.
    bool failed = false;
    try {
        engine::Routine loading = database->Load(data);
        co_await loading;
    } catch (const std::exception& e) {
        Log::Error(std::string("CharacterPalette: the store did not load: ") + e.what() + "; starting empty");
        failed = true;
    }
    // NOTE: whatever happened, the store stops loading: every play scene's scene-loaded routine
    // waits for it, and with it the scene loader.
    if (failed) {
        // A new store rather than the one that threw, so that entries read before the failure do
        // not mix with the defaults.
        database = std::make_unique<CharacterDatabase>(this);
        database->LoadDefaults(data);
    }
    // Waits until here so that the icon comes from whichever store was kept, the loaded one or the
    // defaults.
    ShowWorldIcon();
    IsLoading = false;
    isInitialized = true;
    // Inactive from here until BindPlayScene switches the object on; a menu scene leaves it off.
    object()->SetActive(false);
}

engine::Routine CharacterPalette::OnSceneLoaded(Core::SceneDelegate* sceneDelegate, JsonNode config)
{
    // Either cast step may give null, which SceneLoaded takes as a scene without a host.
    auto* host = sceneDelegate ? dynamic_cast<InteractiveSystem*>(sceneDelegate->GetInteractiveSystem()) : nullptr;
    return SceneLoaded(Ref<InteractiveSystem>(host), std::move(config));
}

// The wait can outlast both the caller and the scene. The parameters are therefore held by value
// in the routine's frame, and the host as a Ref that can be asked again after each pause.
engine::Routine CharacterPalette::SceneLoaded(Ref<InteractiveSystem> sceneHost, JsonNode config)
{
    // A scene without a host (a menu) has no handler to read: the palette stays idle there.
    if (sceneHost) {
        // Set for a host without a play-mode handler too; TogglePalette finds its sound through
        // it.
        SetISystem(sceneHost.Get());
        if (sceneHost->PlayModeHandler()) {
            // Looks again once per frame. With the store already loaded, the loop is skipped and
            // the scene binds without losing a frame.
            while (IsLoading)
                co_await engine::NextFrame{};
            // The scene may have gone while the store loaded.
            if (InteractiveSystem* host = sceneHost.Get(); host && host->PlayModeHandler())
                BindPlayScene(*host, config);
        }
    }
    // In every scene: one window, reused (its Init keeps the window it made before).
    if (AnimationSelector* selector = animationSelector.Get())
        selector->Init(&transform());
}

const engine::SceneObject* CharacterPalette::PoofEffect() const
{
    AnimationSelector* selector = animationSelector.Get();
    return selector && selector->poofEffect ? &selector->poofEffect->root() : nullptr;
}

// Needs a loaded database and a host whose play-mode handler exists; SceneLoaded checks both just
// before the call, and neither is checked again here.
void CharacterPalette::BindPlayScene(InteractiveSystem& host, const JsonNode& config)
{
    GameSystemHandler* handler = host.PlayModeHandler();
    currentHost = &host;
    engine::Camera* camera = host.Camera();
    if (canvas)
        canvas->worldCamera = camera;
    object()->SetActive(true);
    if (camera)
        transform().SetParent(&camera->transform(), false);
    // Replaces the whole local position. UpdatePositions later rewrites only y, so the depth of 10
    // set here stays for the life of the scene.
    transform().SetLocalPosition(UNDER_CAMERA);

    if (config["CharacterCreator"].AsBool()) {
        // The inner cast asks whether the host is a creator's host at all, the outer one turns it
        // into the component type that a Ref can watch. A host that is not one leaves null, and
        // CharacterCreator() then answers null too.
        characterCreator = dynamic_cast<engine::Component*>(dynamic_cast<ICharacterCreatorHost*>(&host));
        handler->SetCharacterPalette(nullptr, this);
        SetCurrentTab(database->GetCustomCharactersTab());
        if (ICharacterCreatorHost* creator = CharacterCreator())
            creator->SetCharacterPalette(this);
        if (worldTypeImage)
            if (engine::Transform* parent = worldTypeImage->transform().parent())
                parent->object()->SetActive(false);
    } else {
        characterCreator = nullptr;
        handler->SetCharacterPalette(ISystemTab::GetSystemTab(&host), this);
        // The world has to be set before the icon and the tab are fetched, because both are read
        // from the store's current state. The type is reset for the same reason: without it the
        // scene would open on the type last chosen in the previous one.
        database->SetWorld(MV_JSONHelper::GetWorldName(config).value_or(""));
        ShowWorldIcon();
        database->currentType = CharacterType::ADULT;
        SetCurrentTab(database->GetTab());
    }
    SetButtonPositions();
}

void CharacterPalette::OnSceneUnload()
{
    // Every step on its own: one that throws must not keep the palette in the scene that is going,
    // where it would die with it.
    Guarded("closing", [this] {
        // TogglePalette flips the state, so without this check a closed strip would be opened
        // here.
        if (isShowing)
            TogglePalette();
    });
    Guarded("saving", [this] { SaveState(); });
    Guarded("emptying the strip", [this] {
        if (content)
            content->SetObjects(nullptr);
    });
    Guarded("taking the characters out of the scene", [this] {
        GameSystemHandler* handler = CurrentGameSystem();
        if (!handler)
            return;
        // Walks a copy, so the loop stays valid even if storing a character changes the handler's
        // list.
        std::vector<Ref<IObject>> objects = handler->paletteObjects;
        for (auto& o : objects)
            Guarded("unloading a character", [&] {
                // Entries whose object is gone, or is no PaletteObject, fail the cast and are
                // passed over; the clear below drops them with the rest.
                if (auto* po = dynamic_cast<PaletteObject*>(o.Get()); po && database)
                    database->PutInBuffer(po, true);
            });
        handler->paletteObjects.clear();
    });
    // Cleared only now, because the step above reaches the handler through CurrentGameSystem,
    // which reads this Ref.
    currentHost = nullptr;
    characterCreator = nullptr;
    // NOTE: again, now that the strip's and the scene's characters have stored their states while
    // they were unloaded: the first write has the states from before this scene.
    Guarded("saving the unloaded characters", [this] { SaveState(); });
    Guarded("going back to the loader", [this] {
        if (auto* loader = Core::Systems::SceneBuilder::Instance())
            transform().SetParent(&loader->transform(), false);
    });
    Guarded("deactivating", [this] { object()->SetActive(false); });
    Guarded("letting go of the host", [this] { SetISystem(nullptr); });
}

void CharacterPalette::ResetToDefaults()
{
    // The strip and currentTab let go of the old store's tab before that store is replaced. The
    // strip then stays empty until the next SetCurrentTab.
    if (content)
        content->SetObjects(nullptr);
    currentTab = nullptr;
    database = std::make_unique<CharacterDatabase>(this);
    database->LoadDefaults(data);
    ShowWorldIcon();
}

void CharacterPalette::OnDestroyed()
{
    // The scene tabs are the run's, bound to this store: with the palette gone they would point at it.
    ISystemTab::Clear();
    IObject::OnDestroyed();
}

// ---------------------------------------------------------------- open, close, tabs

void CharacterPalette::TogglePalette()
{
    // Only the target changes here; the strip itself moves over the following frames as
    // UpdatePositions eases towards it.
    isShowing = !isShowing;
    ShowToggleState();
    if (InteractiveSystem* host = GetISystem())
        if (Core::Systems::SoundManager* audio = host->Audio())
            audio->PlayOneShot(audio->GetAudioClip(PALETTE_SOUND), 1);
}

void CharacterPalette::ShowToggleState()
{
    if (!toggleButton)
        return;
    if (engine::Transform* on = toggleButton->transform().Find("on"))
        on->object()->SetActive(isShowing);
    if (engine::Transform* off = toggleButton->transform().Find("off"))
        off->object()->SetActive(!isShowing);
}

void CharacterPalette::ShowWorldIcon()
{
    if (worldTypeImage && database)
        worldTypeImage->sprite = database->GetCurrentWorldSprite();
}

void CharacterPalette::SaveState()
{
    if (database)
        database->SaveAll();
}

void CharacterPalette::SaveCharacterState(IObject* paletteObject)
{
    if (database)
        database->SaveCharacterState(dynamic_cast<PaletteObject*>(paletteObject));
}

void CharacterPalette::SetCurrentTab(std::shared_ptr<PaletteTab> tab)
{
    // Stored before it is handed on, so that content asking CurrentTab() while it fills already
    // sees the new tab. A null tab empties the strip.
    currentTab = std::move(tab);
    if (content)
        content->SetObjects(currentTab);
}

void CharacterPalette::ToggleWorld()
{
    if (!database)
        return;
    ShowWorldIcon();
    SetCurrentTab(database->GetTab());
}

void CharacterPalette::ToggleCharacters()
{
    if (!database)
        return;
    // While the favourites object is active the press keeps the character type and just fetches
    // the tab again; otherwise, or when no such object is set, the type switches first.
    if (!favouritesEnabled || !favouritesEnabled->activeSelf())
        database->ToggleCharacterType();
    SetCurrentTab(database->GetTab());
}

void CharacterPalette::ToggleFavourites()
{
    if (database)
        SetCurrentTab(database->GetCustomCharactersTab());
}

// ---------------------------------------------------------------- scene

GameSystemHandler* CharacterPalette::CurrentGameSystem() const
{
    InteractiveSystem* host = currentHost.Get();
    return host ? host->PlayModeHandler() : nullptr;
}

ICharacterCreatorHost* CharacterPalette::CharacterCreator() const
{
    return dynamic_cast<ICharacterCreatorHost*>(characterCreator.Get());
}

bool CharacterPalette::IsCharacterCreatorMode() const
{
    ICharacterCreatorHost* creator = CharacterCreator();
    return creator && creator->IsCreatorMode();
}

bool CharacterPalette::IsObjectInCurrentScene(const PaletteObject* paletteObject) const
{
    GameSystemHandler* handler = CurrentGameSystem();
    if (!handler || !paletteObject)
        return false;
    // Compares identity, not guid: another object with the same guid does not count here, but does
    // in the overload below.
    return std::any_of(handler->paletteObjects.begin(), handler->paletteObjects.end(),
                       [&](const Ref<IObject>& o) { return o.Get() == paletteObject; });
}

bool CharacterPalette::IsObjectInCurrentScene(const std::string& guid) const
{
    GameSystemHandler* handler = CurrentGameSystem();
    if (!handler)
        return false;
    return std::any_of(handler->paletteObjects.begin(), handler->paletteObjects.end(), [&](const Ref<IObject>& o) {
        // An entry whose object is gone gives null and is skipped.
        auto* po = dynamic_cast<PaletteObject*>(o.Get());
        return po && po->PreferredGuid() == guid;
    });
}

void CharacterPalette::TransferObjectToCurrentScene(PaletteObject* paletteObject)
{
    if (!paletteObject)
        return;
    // Comes before the handler check, so the guid leaves the tab even when no play scene is bound.
    if (currentTab)
        currentTab->Remove(paletteObject->PreferredGuid());
    GameSystemHandler* handler = CurrentGameSystem();
    if (!handler)
        return;
    // Keeps the list free of duplicates when the same character is transferred twice.
    if (!IsObjectInCurrentScene(paletteObject))
        handler->paletteObjects.emplace_back(paletteObject);
    ISystemTab::AddObjectTo(paletteObject, dynamic_cast<ISystemTab*>(handler->Tab()));
}

void CharacterPalette::TransferObjectFromCurrentScene(PaletteObject* paletteObject)
{
    if (!paletteObject)
        return;
    if (currentTab)
        currentTab->Add(paletteObject->PreferredGuid());
    GameSystemHandler* handler = CurrentGameSystem();
    if (!handler)
        return;
    auto& list = handler->paletteObjects;
    // Entries whose object is gone read null, never match, and stay in the list.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<IObject>& o) { return o.Get() == paletteObject; }),
               list.end());
    ISystemTab::RemoveObjectFrom(paletteObject, dynamic_cast<ISystemTab*>(handler->Tab()));
}

void CharacterPalette::UpdatePositions()
{
    // Each frame covers the fraction t of the remaining way, so the motion slows towards its end.
    // A frame of 0.02 s gives t = 0.16: from closed, visibility becomes 0.16, y goes from -12 to
    // -11.36 and the camera offset to -0.48 with the default positions. The cap matters from 0.125
    // s up, where a long frame would otherwise overshoot.
    const float t = std::min(1.f, engine::Time::deltaTime() * VISIBILITY_RATE);
    paletteVisiblity = Lerp(paletteVisiblity, isShowing ? 1.f : 0.f, t);
    Vector3 p = transform().localPosition();
    p.y = Lerp(paletteHidePosition, paletteShowPosition, paletteVisiblity);
    transform().SetLocalPosition(p);
    camOffsetY = Lerp(cameraHidePosition, cameraShowPosition, paletteVisiblity);
}

void CharacterPalette::SetButtonPositions()
{
    InteractiveSystem* host = GetISystem();
    if (!host)
        return;
    // The camera's width is centred on x = 0: a width of 20 puts the toggle button and right arrow
    // at 8 and the left arrow at -8.
    const float half = host->cameraSize.x / 2;
    auto place = [](engine::Transform& t, float x) {
        Vector3 p = t.localPosition();
        t.SetLocalPosition({x, p.y, 0});
    };
    if (toggleButton)
        place(toggleButton->transform(), half - BUTTON_INSET);
    if (content && content->rightScroll)
        place(content->rightScroll->transform(), half - BUTTON_INSET);
    if (content && content->leftScroll)
        place(content->leftScroll->transform(), -half + BUTTON_INSET);
}

// ---------------------------------------------------------------- touches

bool CharacterPalette::OnHandleInteractee(IObject* interactee)
{
    if (!isShowing || !content)
        return false;
    // Pets and four-legged animals are palette objects too, but never taken back.
    return content->OnCharacterDropped(dynamic_cast<CharacterBehaviour*>(interactee));
}

void CharacterPalette::IUpdate()
{
    if (isShowing && content)
        content->UpdatePositions(true);
}

IObject* CharacterPalette::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    // NOTE: closed, the palette's box lies just below the screen's bottom edge, where a press on
    // the floor would otherwise be swallowed by a strip nobody sees.
    if (!isShowing)
        return nullptr;
    return content ? content->OnPointerDown(worldPoint, pointerId) : nullptr;
}

IObject* CharacterPalette::OnPointerDrag(Vector2 worldPoint, int pointerId)
{
    // Unlike OnPointerDown, neither this nor OnPointerUp asks whether the strip is open, so a
    // press begun while open still gets its drag and release if the strip closes midway.
    return content ? content->OnPointerDrag(worldPoint, pointerId) : nullptr;
}

IObject* CharacterPalette::OnPointerUp(Vector2 worldPoint, int pointerId)
{
    return content ? content->OnPointerUp(worldPoint, pointerId) : nullptr;
}

bool CharacterPalette::OnTap(Vector2 worldPoint, int pointerId)
{
    return content && content->OnTap(worldPoint, pointerId) != nullptr;
}
