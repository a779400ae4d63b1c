/*
 * Lays out a tab's characters as a horizontal strip of pages that the player drags, swipes and
 * taps. SetObjects cuts the tab's guids into Batch pages filled with placeholders, then a page
 * routine has the chosen page swap in its characters. batchIndex names the page whose load last
 * finished, nextBatchIndex the one the strip slides to. Pointer calls arrive as down, drag, up
 * with one pointer id, and end in a scroll, a page turn or a character leaving for the scene. List
 * changes only mark a page's layout dirty; nothing moves until UpdatePositions runs.
 */
#include "characters/palette/batch_palette_content.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "characters/character/character_behaviour.h"
#include "characters/palette/character_database.h"
#include "characters/palette/character_palette.h"
#include "characters/palette/creator_host_link.h"
#include "core/framework/asset_loader.h"
#include "core/framework/scene_builder.h"
#include "core/framework/scene_links.h"
#include "core/framework/storage_manager.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

using engine::Log;
using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

namespace {
// How far the eased strip and its entries move toward their targets each frame.
constexpr float STRIP_EASE = 0.3f;
constexpr float ENTRY_EASE = 0.2f;
// The fling a release adds: this many times the last drag step.
constexpr float FLING = 5;
// Closer than this to its place (local units), an entry is put there.
constexpr float SETTLED = 1e-4f;

// A null pointer answers false, since dynamic_cast of null gives null, so callers that need a real
// entry test for null separately.
bool IsPlaceHolder(const PaletteObject* o) { return dynamic_cast<const PalettePlaceHolder*>(o) != nullptr; }
bool IsLive(const Ref<PaletteObject>& o) { return o && o->object() && o->object()->isLive(); }
} // namespace

// ---------------------------------------------------------------- strip

void BatchPaletteContent::Init(CharacterPalette* owner)
{
    // Runs on each Init call, while the guard below lets the batch-size routine start once only.
    // The target starts at the strip's present place, so the first UpdatePositions has nothing to
    // ease toward.
    palette = owner;
    targetPosition = transform().localPosition().x;
    if (batchSizeStarted)
        return;
    batchSizeStarted = true;
    // NOTE: on the loader's object, which outlives every scene: the palette itself goes inactive
    // between scenes, and a routine of an inactive object stops.
    auto* loader = Core::Systems::SceneBuilder::Instance();
    engine::Component* runner = loader && loader->object()->activeInHierarchy() ? static_cast<engine::Component*>(loader) : this;
    runner->StartCoroutine(BatchSizeRoutine());
}

// Waits a frame at a time until the palette, its interactive system and a positive camera width
// are all there. SetObjects reads BatchSize when it cuts a tab, so a value set here applies from
// the next tab on and does not re-cut pages already built.
engine::Routine BatchPaletteContent::BatchSizeRoutine()
{
    while (!palette || !palette->GetISystem() || CameraWidth() <= 0)
        co_await engine::NextFrame{};
    // Guards the division; with a gap of zero or less BatchSize keeps the value it had.
    if (gap > 0) {
        // Truncated toward zero: a camera 17.8 wide with a gap of 2 holds 8, not 9.
        int size = static_cast<int>(CameraWidth() / gap);
        // At least one entry per page, even when the gap is wider than the camera.
        BatchSize = std::max(1, size);
    }
}

// Answers 0 while the palette or its interactive system is not there yet, which BatchSizeRoutine
// takes as "keep waiting".
float BatchPaletteContent::CameraWidth() const
{
    InteractiveSystem* host = palette ? palette->GetISystem() : nullptr;
    return host ? host->cameraSize.x : 0.f;
}

float BatchPaletteContent::PaletteLocalX(Vector2 worldPoint) const
{
    if (!palette)
        return worldPoint.x;
    return palette->transform().InverseTransformPoint({worldPoint.x, worldPoint.y, 0}).x;
}

// Goes by batchIndex, which PageRoutine moves only after a load has finished, and SetObjects
// resets to -1. Callers must handle null: before the first page is ready, with an empty tab, or
// when the page object is gone.
Batch* BatchPaletteContent::LoadedBatch() const
{
    if (batchIndex < 0 || batchIndex >= static_cast<int>(batches.size()))
        return nullptr;
    return batches[batchIndex].Get();
}

// Replaces the whole strip: stops the page routine, disposes of the old pages, resets the drag and
// the limits, then builds placeholder pages and opens the middle one. A null or empty tab stops
// after the reset and leaves an empty strip with both limits at 0.
void BatchPaletteContent::SetObjects(std::shared_ptr<PaletteTab> tab)
{
    // A routine still turning to a page of the old list would index the new one.
    if (pageRoutine) {
        StopCoroutine(pageRoutine);
        pageRoutine = {};
    }
    for (auto& b : batches)
        if (b) {
            // Caught per page, so one page that fails to unload does not keep the rest from being
            // disposed of.
            try {
                b->Unload(true);
            } catch (const std::exception& e) {
                Log::Error(std::string("BatchPaletteContent: unloading a page failed: ") + e.what());
            }
        }
    batches.clear();
    batchIndex = nextBatchIndex = -1;
    width = leftLimit = rightLimit = leftLimitSoft = rightLimitSoft = 0;
    dragObject = nullptr;
    // Ends a drag in progress: further events from that finger no longer match the id and get
    // nullptr.
    dragPointerId = EMPTY;
    currentTab = std::move(tab);
    if (!currentTab || currentTab->characters.empty())
        return;

    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> collected;
    for (const std::string& guid : currentTab->characters) {
        // A character already standing in the scene is left out, so it cannot be in both places at
        // once.
        if (!guid.empty() && !(palette && palette->IsObjectInCurrentScene(guid)))
            collected.push_back(guid);
        // Seven usable guids with a BatchSize of 3 give pages of 3, 3 and 1; the short last page
        // is added after the loop.
        if (static_cast<int>(collected.size()) >= BatchSize) {
            pages.push_back(std::move(collected));
            collected.clear();
        }
    }
    if (!collected.empty())
        pages.push_back(std::move(collected));

    for (size_t i = 0; i < pages.size(); ++i) {
        SceneObject* o = engine::World::Current().CreateObject("Batch " + std::to_string(i), object());
        auto* page = o->AddComponent<Batch>();
        page->Init(pages[i], palette, this);
        batches.emplace_back(page);
    }

    // Each page is one camera width wide and the row is centred on the strip's origin. With W = 16
    // and 3 pages, width is 48, the limits are -24 and 24, and the page centres lie at -16, 0 and
    // 16; the soft limits, -16 and 16, are the outer centres.
    const float W = CameraWidth();
    width = W * static_cast<float>(batches.size());
    leftLimit = -width / 2;
    rightLimit = width / 2;
    leftLimitSoft = leftLimit + W / 2;
    rightLimitSoft = rightLimit - W / 2;
    for (size_t i = 0; i < batches.size(); ++i)
        batches[i]->transform().SetLocalPosition({leftLimit + W / 2 + static_cast<float>(i) * W, restLine, zOrder});

    // Integer division: 3 pages open at index 1, 4 pages at index 2.
    if (!batches.empty())
        StartPageRoutine(static_cast<int>(batches.size()) / 2);
}

void BatchPaletteContent::StartPageRoutine(int index)
{
    if (index < 0 || index >= static_cast<int>(batches.size()))
        return;
    if (pageRoutine)
        StopCoroutine(pageRoutine);
    // An inactive object gets an empty handle and no routine, so the page stays as placeholders
    // and batchIndex does not change.
    pageRoutine = object()->activeInHierarchy() ? StartCoroutine(PageRoutine(index)) : engine::RoutineHandle();
}

// Turns the other pages back to placeholders before loading the target, so that characters of two
// pages are not held together. Being stopped at a wait is expected: the next run cleans up or
// resumes whatever was left half done.
engine::Routine BatchPaletteContent::PageRoutine(int index)
{
    // By the time this wait ends, StartPageRoutine has stored the handle, so the reset on the last
    // line clears it for good.
    co_await engine::NextFrame{};
    if (index < 0 || index >= static_cast<int>(batches.size()))
        co_return;
    // NOTE: every other page goes back to placeholders, not only `batchIndex`: a routine stopped
    // half-way (a new swipe) leaves a page with live characters that no index names.
    for (int i = 0; i < static_cast<int>(batches.size()); ++i) {
        Batch* page = batches[i].Get();
        if (i == index || !page)
            continue;
        const auto& entries = page->paletteObjects;
        const bool live = page->IsLoaded || std::any_of(entries.begin(), entries.end(), [](const Ref<PaletteObject>& o) {
                              return IsLive(o) && !IsPlaceHolder(o.Get());
                          });
        if (live)
            page->Unload(false);
    }
    Batch* target = batches[index].Get();
    // A page that is already loaded is kept as it is, as when a swipe at either end of the strip
    // lands on the same page again.
    if (target && !target->IsLoaded) {
        engine::Routine loading = target->Load(palette ? palette->Database() : nullptr);
        co_await loading;
    }
    // Set only after the load, so LoadedBatch does not name this page while it is still filling.
    // After SetObjects this is also the moment the strip gets a page to slide to.
    batchIndex = nextBatchIndex = index;
    pageRoutine = {};
}

// Moves the entries inside each page first, then the strip itself. While a finger holds the strip
// it follows the target at once; otherwise it covers a share of the remaining distance per call.
// From 0 toward 10 it goes to 3, 5.1, 6.57.
void BatchPaletteContent::UpdatePositions(bool eased)
{
    for (auto& b : batches)
        if (b)
            b->UpdatePositions(eased);
    const bool held = dragPointerId != EMPTY;
    // The strip must move by the opposite of the page's own offset to centre it: a page at 16
    // needs the strip at -16. Skipped while held, so the finger's target is not overwritten.
    if (!held && nextBatchIndex >= 0 && nextBatchIndex < static_cast<int>(batches.size()) && batches[nextBatchIndex])
        targetPosition = -batches[nextBatchIndex]->transform().localPosition().x;
    Vector3 p = transform().localPosition();
    const float factor = eased && !held ? STRIP_EASE : 1.f;
    p.x += (targetPosition - p.x) * factor;
    if (std::fabs(targetPosition - p.x) < SETTLED)
        p.x = targetPosition;
    // The limits come from SetObjects; with no pages both are 0 and the strip is pinned to 0.
    p.x = std::clamp(p.x, leftLimit, rightLimit);
    if (p.x != transform().localPosition().x)
        transform().SetLocalPosition(p);
}

// Starts a drag for one pointer; a second finger is refused with nullptr until the first is
// released. The pressed character is only remembered here, since the drag decides whether it is
// pulled out or the strip scrolls.
IObject* BatchPaletteContent::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    if (dragPointerId != EMPTY)
        return nullptr;
    dragObject = GetDragCharacter(worldPoint);
    dragStart = worldPoint;
    dragPointerId = pointerId;
    const float x = PaletteLocalX(worldPoint);
    // Distance from the strip to the finger, kept for the whole drag so the strip does not jump.
    // Finger at 3 and strip at -8 give 11; when the finger reaches 1 the target is -10, the same 2
    // units to the left.
    offset = x - transform().localPosition().x;
    lastTouchX = currentTouchX = x;
    return palette;
}

// Scrolls until the finger is DRAG_THRESHOLD above the press point, then gives up the character.
// The height is measured from the press, not from the last event, so a slow pull counts as well.
IObject* BatchPaletteContent::OnPointerDrag(Vector2 worldPoint, int pointerId)
{
    if (pointerId != dragPointerId)
        return nullptr;
    PaletteObject* pressed = dragObject.Get();
    if (pressed && worldPoint.y - dragStart.y >= DRAG_THRESHOLD) {
        if (palette)
            palette->TransferObjectToCurrentScene(pressed);
        RemoveObjectFromPalette(pressed);
        // The strip lets go before the character's own OnPointerDown takes over the same pointer;
        // from then on this id no longer matches here.
        dragPointerId = EMPTY;
        dragObject = nullptr;
        return pressed->OnPointerDown(worldPoint, pointerId);
    }
    lastTouchX = currentTouchX;
    currentTouchX = PaletteLocalX(worldPoint);
    targetPosition = currentTouchX - offset;
    return palette;
}

IObject* BatchPaletteContent::OnPointerUp(Vector2 worldPoint, int pointerId)
{
    if (pointerId != dragPointerId)
        return nullptr;
    dragObject = nullptr;
    dragPointerId = EMPTY;
    targetPosition += (currentTouchX - lastTouchX) * FLING;
    // No page: a swipe would clamp to [0, -1].
    if (std::fabs(worldPoint.x - dragStart.x) > SWIPE_DISTANCE && !batches.empty()) {
        const int last = static_cast<int>(batches.size()) - 1;
        // Moving left brings the next page, moving right the previous one. Pressed at x = 4 and
        // released at -2 on page 1 of 3, the distance 6 exceeds SWIPE_DISTANCE and page 2 is next.
        // The clamp keeps a swipe at either end on its page.
        const int next = std::clamp(worldPoint.x < dragStart.x ? batchIndex + 1 : batchIndex - 1, 0, last);
        nextBatchIndex = next;
        ShowArrows();
        StartPageRoutine(next);
    }
    return palette;
}

// Goes by nextBatchIndex, so the arrows change on the swipe itself and do not wait for the load.
// With 3 pages and index 0 only the right one shows.
void BatchPaletteContent::ShowArrows()
{
    const int last = static_cast<int>(batches.size()) - 1;
    if (leftScroll)
        leftScroll->SetActive(nextBatchIndex > 0);
    if (rightScroll)
        rightScroll->SetActive(nextBatchIndex < last);
}

// In creator mode the tapped character goes to the creator and leaves the strip only if
// SetCharacter accepts it; otherwise the character handles the tap itself. The character is
// returned in both cases, null only when nothing was hit.
PaletteObject* BatchPaletteContent::OnTap(Vector2 worldPoint, int pointerId)
{
    PaletteObject* found = GetDragCharacter(worldPoint);
    if (!found)
        return nullptr;
    if (palette && palette->IsCharacterCreatorMode()) {
        if (auto* character = dynamic_cast<CharacterBehaviour*>(found))
            if (ICharacterCreatorHost* creator = palette->CharacterCreator(); creator && creator->SetCharacter(character, true))
                RemoveObjectFromPalette(found);
    } else {
        found->OnTap(worldPoint, pointerId);
    }
    return found;
}

// False tells the caller that no page could take the character, and nothing has been changed then.
bool BatchPaletteContent::OnCharacterDropped(PaletteObject* paletteObject)
{
    Batch* page = LoadedBatch();
    if (!paletteObject || !page)
        return false;
    // Must come before the page takes it: AddObjectInBatch refuses a character that still counts
    // as being in the current scene.
    if (palette)
        palette->TransferObjectFromCurrentScene(paletteObject);
    page->OnCharacterDropped(paletteObject);
    return true;
}

// Takes the character off the strip without destroying it and undoes what AddObjectInBatch did to
// it: touch collider, parent and scale. Each page is searched, as the character need not be on the
// loaded one.
void BatchPaletteContent::RemoveObjectFromPalette(PaletteObject* paletteObject)
{
    if (!paletteObject)
        return;
    Log::Info("removing " + paletteObject->object()->name());
    for (auto& b : batches)
        if (b)
            b->RemoveObjectFromBatch(paletteObject);
    paletteObject->EnableTouchCollider(true);
    // NOTE: out from under the page, which a new tab destroys with everything below it; the
    // finger's drop gives the character its receiver.
    if (InteractiveSystem* host = paletteObject->GetISystem())
        paletteObject->transform().SetParent(&host->transform(), true);
    paletteObject->transform().SetLocalScale({1, 1, 1});
}

PaletteObject* BatchPaletteContent::GetDragCharacter(Vector2 worldPoint)
{
    Batch* page = LoadedBatch();
    return page ? page->GetDragCharacter(worldPoint) : nullptr;
}

// ---------------------------------------------------------------- page

void Batch::Init(const std::vector<std::string>& guids, CharacterPalette* owner, BatchPaletteContent* strip)
{
    // Fills the page with placeholders and puts them in place without easing, so the page is laid
    // out before any character is loaded. A guid whose placeholder could not be made gets no
    // entry.
    palette = owner;
    content = strip;
    if (content)
        transform().SetParent(&content->transform(), false);
    for (const std::string& guid : guids)
        if (!guid.empty())
            if (PaletteObject* ph = MakePlaceHolder(guid))
                paletteObjects.emplace_back(ph);
    layoutDirty = true;
    UpdatePositions(false);
    IsLoaded = false;
}

// Builds one from the template, or a bare object with just the component when the template is not
// found. Answers null when the template lacks the component, after destroying the copy; callers
// must allow for that.
PaletteObject* Batch::MakePlaceHolder(const std::string& guid)
{
    AssetLoader* assets = AssetLoader::instance.Get();
    Ref<SceneObject> source = assets ? assets->LoadAssetByPath<SceneObject>(PalettePlaceHolder::TEMPLATE_PATH) : Ref<SceneObject>();
    SceneObject* made = nullptr;
    if (source) {
        made = engine::World::Current().Instantiate(*source, object());
    } else {
        LogMissingOnce("PalettePlaceHolder.template",
                       std::string(PalettePlaceHolder::TEMPLATE_PATH) + " Not found; the palette's placeholders are bare");
        made = engine::World::Current().CreateObject("PalettePlaceHolder", object());
        made->AddComponent<PalettePlaceHolder>();
    }
    auto* ph = made ? made->GetComponent<PalettePlaceHolder>() : nullptr;
    if (!ph) {
        if (made)
            engine::World::Current().Destroy(made);
        return nullptr;
    }
    ph->guid = guid;
    ph->Init();
    ph->SetParent(palette, &transform());
    return ph;
}

// Replaces each placeholder in its own slot, so the left-to-right order holds. Entries that are
// already characters are skipped, which lets a load that was stopped half-way continue on the next
// call.
engine::Routine Batch::Load(CharacterDatabase* store)
{
    for (size_t i = 0; i < paletteObjects.size(); ++i) {
        auto* ph = dynamic_cast<PalettePlaceHolder*>(paletteObjects[i].Get());
        if (!ph || !store)
            continue;
        PaletteObject* character = nullptr;
        // NOTE: a custom file that throws while it is read or applied leaves its placeholder and
        // lets the rest of the page load.
        try {
            character = ph->LoadOriginalObject(store);
            if (character) {
                character->SetParent(palette, &transform());
                // The character appears exactly where its placeholder stood; later layout eases it
                // from there.
                character->transform().SetLocalPosition(ph->transform().localPosition());
                ph->UnloadObject();
                // Stored before AddObjectInBatch runs, which then finds the character in the list
                // and does not append it a second time.
                paletteObjects[i] = character;
                layoutDirty = true;
                character->object()->SetActive(true);
                AddObjectInBatch(character);
            }
        } catch (const std::exception& e) {
            Log::Error("Batch: loading " + ph->guid + " failed: " + e.what() + "; its placeholder stays");
            character = nullptr;
        }
        // Only a character that was really loaded costs a frame; failed or skipped entries go
        // straight on.
        if (character)
            co_await engine::NextFrame{};
    }
    IsLoaded = true;
}

// With dispose the page object itself is destroyed and its placeholders, being its children, go
// with it. Without it each live character gives its slot to a new placeholder and the page can be
// loaded again.
void Batch::Unload(bool dispose)
{
    layoutDirty = true;
    for (auto& entry : paletteObjects) {
        PaletteObject* o = entry.Get();
        if (!IsLive(entry) || IsPlaceHolder(o))
            continue;
        // Made before the character is unloaded, because the guid is read from it.
        PaletteObject* replacement = dispose ? nullptr : MakePlaceHolder(o->PreferredGuid());
        try {
            o->UnloadObject();
        } catch (const std::exception& e) {
            Log::Error("Batch: unloading " + o->object()->name() + " failed: " + e.what());
        }
        // UnloadObject may have thrown or left the object alive, so it is destroyed here if it
        // still exists.
        if (o->object() && o->object()->isLive())
            engine::World::Current().Destroy(o->object());
        entry = replacement;
    }
    if (dispose) {
        paletteObjects.clear();
        engine::World::Current().Destroy(object());
    } else {
        UpdatePositions(false);
    }
    IsLoaded = false;
}

// Prepares a character for life on the page: touch collider off, page as parent, page scale.
// Adding one that is already listed does not duplicate it. False for null or for a character in
// the current scene, with nothing changed on it.
bool Batch::AddObjectInBatch(PaletteObject* paletteObject)
{
    layoutDirty = true;
    if (!paletteObject || (palette && palette->IsObjectInCurrentScene(paletteObject)))
        return false;
    paletteObject->SetISystem(palette ? palette->GetISystem() : nullptr);
    paletteObject->EnableTouchCollider(false);
    paletteObject->SetParent(palette, &transform());
    auto same = [&](const Ref<PaletteObject>& o) { return o.Get() == paletteObject; };
    if (std::none_of(paletteObjects.begin(), paletteObjects.end(), same))
        paletteObjects.emplace_back(paletteObject);
    paletteObject->transform().SetLocalScale({scaleFactor, scaleFactor, scaleFactor});
    return true;
}

void Batch::Relayout()
{
    targets.resize(paletteObjects.size());
    const float half = Width() / 2;
    for (size_t i = 0; i < paletteObjects.size(); ++i) {
        PaletteObject* o = paletteObjects[i].Get();
        // NOTE: `restLine` is the page's local height, PositionAfterSettingBottom answers a world
        // position: the template's numbers are tuned for that pairing.
        const float y = o ? o->PositionAfterSettingBottom(restLine).y : restLine;
        // Centres the entries on the page's origin. Width is gap * (count + 1), so 3 entries with
        // a gap of 4 give a half of 8 and x = -4, 0, 4; 2 entries give -2 and 2. An empty entry
        // still takes up its place.
        targets[i] = {gap - half + static_cast<float>(i) * gap, y, zOrder};
    }
    layoutDirty = false;
}

void Batch::UpdatePositions(bool eased)
{
    // The size check also catches a list that changed without the flag, so targets[i] below stays
    // in range.
    if (layoutDirty || targets.size() != paletteObjects.size())
        Relayout();
    for (size_t i = 0; i < paletteObjects.size(); ++i) {
        PaletteObject* o = paletteObjects[i].Get();
        if (!o)
            continue;
        engine::Transform& t = o->transform();
        const Vector3 p = t.localPosition();
        const Vector3 target = targets[i];
        // An entry at its target is not written again, so a page at rest costs only this
        // comparison. It works because the snap below lands on the exact value.
        if (p == target)
            continue;
        Vector3 next = target;
        if (eased) {
            next = p + (target - p) * ENTRY_EASE;
            // Snapped once closer than this: the eased step alone would stop short in float steps.
            if ((target - next).SqrMagnitude() < SETTLED * SETTLED)
                next = target;
        }
        t.SetLocalPosition(next);
    }
}

// The first hit in list order wins, so where two characters overlap the one further left in the
// list is taken. Placeholders cannot be picked.
PaletteObject* Batch::GetDragCharacter(Vector2 worldPoint)
{
    for (auto& entry : paletteObjects) {
        PaletteObject* o = entry.Get();
        if (!o || IsPlaceHolder(o))
            continue;
        if (engine::Collider2D* touch = o->TouchCollider(); touch && touch->OverlapPoint(worldPoint))
            return o;
    }
    return nullptr;
}

// Only drops the list entry; the object lives on and keeps its parent. An unknown object leaves
// the list as it was.
void Batch::RemoveObjectFromBatch(PaletteObject* paletteObject)
{
    layoutDirty = true;
    auto same = [&](const Ref<PaletteObject>& o) { return o.Get() == paletteObject; };
    auto it = std::find_if(paletteObjects.begin(), paletteObjects.end(), same);
    if (it != paletteObjects.end())
        paletteObjects.erase(it);
}

void Batch::OnCharacterDropped(PaletteObject* paletteObject)
{
    layoutDirty = true;
    if (!paletteObject)
        return;
    // Adding sets up the character and makes the page its parent, so its local x can be compared
    // with the others. It is then taken out of the list so the search below does not meet it, and
    // goes back in at its sorted place.
    AddObjectInBatch(paletteObject);
    RemoveObjectFromBatch(paletteObject);
    const float x = paletteObject->transform().localPosition().x;
    // Finds the first entry to the right of the drop. With entries at -2 and 2, a drop at 0.5 goes
    // between them, and the next layout spreads the three out. With nothing to the right it goes
    // to the end.
    auto at = std::find_if(paletteObjects.begin(), paletteObjects.end(),
                           [&](const Ref<PaletteObject>& o) { return o && o->transform().localPosition().x > x; });
    paletteObjects.insert(at, Ref<PaletteObject>(paletteObject));
}

// ---------------------------------------------------------------- placeholder

PaletteObject* PalettePlaceHolder::LoadOriginal(CharacterDatabase* store)
{
    if (!store)
        return nullptr;
    // An empty custom character gets the placeholder's parent, the page, as its own.
    originalObject = store->GetCharacterByGuid(guid);
    // NOTE: only a slot with no file at all is made anew. A slot whose file is there but does not
    // resolve now (its bundle failed to open) would lose the player's character to an empty one.
    if (!originalObject && guid.find("SLOT") != std::string::npos && !StorageManager::IsFileExist(guid))
        originalObject = store->GetEmptyCustomCharacter(guid, transform().parent());
    return originalObject.Get();
}

// Keeps the puff hidden until UnloadObject plays it.
void PalettePlaceHolder::Init()
{
    if (poof)
        poof->SetActive(false);
}

// A placeholder does not take a press.
IObject* PalettePlaceHolder::OnPointerDown(Vector2, int) { return nullptr; }

void PalettePlaceHolder::UnloadObject()
{
    if (poof) {
        poof->SetActive(true);
        if (auto* particles = poof->GetComponent<engine::ParticleSystem>())
            particles->Play();
    }
    // Its look may sit on a child; the puff's own renderers keep drawing.
    for (engine::SpriteRenderer* sprite : GetComponentsInChildren<engine::SpriteRenderer>())
        if (!poof || !sprite->transform().IsChildOf(&poof->transform()))
            sprite->SetEnabled(false);
    // The delay leaves the puff time to play; an inactive object would not show it and is
    // destroyed at once. The lambda holds a Ref because the page may be disposed of within those
    // seconds and take this object with it.
    if (object()->activeInHierarchy())
        LateExec([o = Ref<SceneObject>(object())] {
            if (o)
                engine::World::Current().Destroy(o.Get());
        }, engine::Seconds(DESTROY_SECONDS));
    else
        engine::World::Current().Destroy(object());
}
