/*
 * Keeps a strip of draggable items in front of a camera: it copies templates into a row, lays them
 * out, scrolls the row and hands items to the pointer. Init or PalBtn fills `list` through
 * MakeItem and AddIObject, and UpdatePositions turns that list into item places and scroll limits.
 * The pointer handlers set `targetPosition`, and IUpdate moves the content towards it within those
 * limits. TogglePalette starts up to three slides, whose coroutines write the strip's place,
 * `camOffset.y` and `newContentPosition.y`; IUpdate applies the last of these to the content.
 */
#include "shell/object_palette.h"

#include <algorithm>
#include <exception>

#include "core/framework/sound_manager.h"
#include "core/framework/stub.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"

namespace Core::Entities {

using engine::Log;
using engine::Vector2;
using engine::Vector3;

engine::Ref<IEPalette> IEPalette::instance;

namespace {

// The profiles are made again by Init; these are only so that a strip never holds an unset one.
Library::LerpFunction MakeDirect() { return Library::LerpFunction::GetLerpFunction(engine::Easing::Linear, 1); }
Library::LerpFunction MakeBounceBack() { return Library::LerpFunction::GetLerpFunction(engine::Easing::EaseOutCubic, 0.05f); }

} // namespace

IEPalette::IEPalette() : direct(MakeDirect()), bounceBack(MakeBounceBack())
{
    RegisterMethod("TogglePalette", [this] { TogglePalette(true); });
    // A float argument is cut towards zero, so 2.9 picks category 2; an argument that is neither
    // int nor float changes nothing but the log.
    RegisterMethod("PalBtn", [this](const engine::MessageArg& a) {
        if (const int* i = std::get_if<int>(&a))
            PalBtn(*i);
        else if (const float* f = std::get_if<float>(&a))
            PalBtn(static_cast<int>(*f));
        else
            Log::Warning("IEPalette '" + object()->name() + "': PalBtn needs a category number");
    });
}

IEPalette* IEPalette::Instance() { return instance.Get(); }

void IEPalette::OnCreated()
{
    IObject::OnCreated();
    if (!instance)
        instance = this;
    // Only a top-level object can outlive its scene; one placed inside another object goes with it.
    if (!object()->parent())
        engine::World::Current().DontDestroyOnLoad(object());
    else
        Log::Info("IEPalette '" + object()->name() + "' is not at the top of its scene; it goes with it");
}

engine::Transform* IEPalette::Contents() const
{
    engine::SceneObject* c = contents.Get();
    return c ? &c->transform() : nullptr;
}

// False for a null or destroyed item and whenever there is no content, so without content
// ForgetItemsOutside empties the whole list. The last test rules out the content's own transform,
// which is not one of its items.
bool IEPalette::IsInContents(const IObject* item) const
{
    const engine::Transform* c = Contents();
    return item && c && !item->isDestroyed() && item->transform().IsChildOf(c) && &item->transform() != c;
}

void IEPalette::ForgetItemsOutside()
{
    std::erase_if(list, [this](const engine::Ref<IObject>& r) { return !IsInContents(r.Get()); });
}

// Without a host this is 0, and the layout then reckons with a view that has no width.
float IEPalette::HalfCameraWidth() const
{
    InteractiveSystem* host = GetISystem();
    return host ? host->cameraSize.x / 2 : 0.f;
}

IObject* IEPalette::MakeItem(const engine::Template& t, Vector3 local, bool createMode, bool initialise)
{
    // Without content the copy goes under the strip itself; IsInContents then fails for it, so the
    // next layout drops it from `list`.
    engine::SceneObject* copy = engine::World::Current().Instantiate(t, contents.Get() ? contents.Get() : object());
    if (!copy)
        return nullptr;
    copy->SetName(t.root().name());
    copy->transform().SetLocalPosition(local);
    auto* item = copy->GetComponent<IObject>();
    if (!item) {
        Log::Warning("IEPalette '" + object()->name() + "': template '" + t.root().name() + "' holds no draggable object; skipped");
        engine::World::Current().Destroy(copy);
        return nullptr;
    }
    if (initialise) {
        // An exception from one item's start-up is logged and the item is still returned, so one
        // bad template does not keep the rest of the row from being made.
        try {
            item->Init();
            if (createMode)
                item->InitInCreateMode();
            else
                item->InitInPlayMode();
        } catch (const std::exception& e) {
            Log::Error("IEPalette '" + object()->name() + "': '" + copy->name() + "' failed to initialise: " + e.what());
        }
    }
    return item;
}

// ---------------------------------------------------------------- set-up

void IEPalette::Init()
{
    if (isInitialized)
        return;
    id = ID::PALETTE;
    isStatic = true;

    if (!contents)
        Log::Warning("IEPalette '" + object()->name() + "' has no contents; it shows no items");
    if (!IsCreateMode) {
        // Index -1 clamps to the front, so templates A, B, C end up in `list` as C, B, A. The
        // copies start 999 units up and stay there until UpdatePositions below gives them a place.
        for (const auto& t : prefabs)
            if (t)
                if (IObject* item = MakeItem(*t, {0, 999, 0}, false, true))
                    AddIObject(item, -1);
    } else if (!allObj.empty()) {
        // Only the first category is loaded at the start; PalBtn swaps in another on demand.
        for (const auto& t : allObj[0].prefabs)
            if (t)
                if (IObject* item = MakeItem(*t, {0, 0, 0}, true, true))
                    AddIObject(item, -1);
    }

    engine::Transform* c = Contents();
    // The height the scene gave the content is taken as its shown height, so it has to be read
    // here, before IUpdate writes a different height to the content.
    contentShowOffset = c ? c->localPosition().y : 0.f;
    Vector3 place = isShowing ? showPosition : hidePosition;
    transform().SetLocalPosition({place.x, place.y, 0});
    newContentPosition.y = isShowing ? contentShowOffset : contentHideOffset;

    direct = MakeDirect();
    bounceBack = MakeBounceBack();
    UpdatePositions(direct);

    // Twice: the state ends as the scene set it, with its slides under way.
    TogglePalette(true);
    TogglePalette(true);

    const float width = 2 * HalfCameraWidth();
    if (engine::BoxCollider2D* main = MainCollider()) {
        Vector2 size{width, main->size().y};
        main->SetSize(size);
        // Only a box can take the new size; a touch collider of another shape keeps the one it
        // has.
        if (auto* touch = dynamic_cast<engine::BoxCollider2D*>(TouchCollider()))
            touch->SetSize(size);
        engine::Transform* bg = transform().Find("Background");
        if (auto* box = bg ? bg->object()->GetComponent<engine::BoxCollider2D>() : nullptr) {
            dragCollider = box;
            box->SetSize(size);
        } else {
            Log::Warning("IEPalette '" + object()->name() + "' has no \"Background\" box collider; it cannot be scrolled");
        }
    }

    isInitialized = true;
    // IUpdate writes y and z from `newContentPosition`, so it must hold the content's real place
    // before the first frame; `targetPosition` starts there too, which keeps the row from
    // drifting. The height slide started above goes on from this y.
    if (c)
        newContentPosition = targetPosition = c->localPosition();

    if (auto* canvas = GetComponentInChildren<engine::Canvas>(engine::Inactive::Include)) {
        toggleButton = canvas->object();
        engine::Transform& t = canvas->transform();
        // The button sits 2.5 units in from the left edge of the view: a width of 20 gives x = -10
        // + 2.5 = -7.5. Its y and z stay as the scene set them.
        Vector3 p = t.localPosition();
        t.SetLocalPosition({-width / 2 + 2.5f, p.y, p.z});
    } else {
        Log::Warning("IEPalette '" + object()->name() + "' has no canvas child; it has no toggle button");
    }
}

void IEPalette::InitInCreateMode()
{
    // NOTE: the base quiets every entity below the object; below the strip those are its items,
    // which must stay enabled to be pulled out.
    for (engine::Animator* a : GetComponentsInChildren<engine::Animator>(engine::Inactive::Include))
        StartCoroutine(DisableAnimator(a));
    for (engine::ParticleSystem* p : GetComponentsInChildren<engine::ParticleSystem>(engine::Inactive::Include))
        p->object()->SetActive(false);
    const engine::Transform* c = Contents();
    for (IEntity* e : GetComponentsInChildren<IEntity>(engine::Inactive::Include))
        if (e->object() != object() && !(c && e->transform().IsChildOf(c)))
            e->SetEnabled(false);
}

// ---------------------------------------------------------------- items

void IEPalette::AddIObject(IObject* item, int index)
{
    if (!item)
        return;
    engine::Transform* c = Contents();
    item->SetParent(this, c);
    // Brings the height between the two bounds, with one scale for x and y so that the shape is
    // kept. An item at scale 1 that is 8 high gets 5 / 8 = 0.625, and one that is 1 high gets 2 /
    // 1 = 2.
    if (IsCreateMode) {
        float h = item->Height();
        if (h > MAX_ITEM_HEIGHT)
            item->SetLocalScale({MAX_ITEM_HEIGHT / h, MAX_ITEM_HEIGHT / h, 1});
        h = item->Height();
        // A flat item (no height at all) is left as it is: scaling it would divide by zero.
        if (h > 0 && h < MIN_ITEM_HEIGHT)
            item->SetLocalScale({MIN_ITEM_HEIGHT / h, MIN_ITEM_HEIGHT / h, 1});
    }
    // An item already in the row is taken out first, so it is never listed twice, and the index is
    // clamped against the shortened list: with 3 entries left, 7 becomes 3 (the end) and -1
    // becomes 0.
    std::erase_if(list, [item](const engine::Ref<IObject>& r) { return r.Get() == item; });
    const int at = engine::Mathf::Clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, item);
}

void IEPalette::RemoveIObject(IObject* item)
{
    if (!item)
        return;
    item->SetParent(nullptr);
    // Routines still running on the item end here, so that none goes on acting on it once it has
    // left the strip.
    item->StopAllCoroutines();
    std::erase_if(list, [item](const engine::Ref<IObject>& r) { return r.Get() == item; });
}

void IEPalette::UpdatePositions(std::optional<Library::LerpFunction> profile)
{
    // Has to come first: the loops below use each entry without a null check, which holds only
    // because destroyed and pulled-out items have just been dropped.
    ForgetItemsOutside();
    const Library::LerpFunction& how = profile ? *profile : direct;
    engine::Transform* c = Contents();
    if (!c)
        return;
    const float half = HalfCameraWidth();
    const float d = offsetBetweenObjects;
    if (IsCreateMode) {
        // `x` runs along the row as the left edge of the next item, starting half a gap inside the
        // view. With half = 10 and d = 3 it starts at -8.5; a 2 wide item with its origin in the
        // middle goes to -7.5, and the next left edge is -7.5 + 1 + 3 = -3.5.
        float x = d / 2 - half;
        for (const auto& ref : list) {
            IObject* item = ref.Get();
            const Vector3 pos = item->Position();
            // The distance from the item's left edge to its origin, so that items of different
            // widths and origins still stand with equal gaps.
            x += pos.x - item->Left();
            const float bottom = c->InverseTransformPoint({pos.x, item->Bottom(), pos.z}).y;
            const float top = c->InverseTransformPoint({pos.x, item->Top(), pos.z}).y;
            // Centres the item on the content's origin height. An item at local y 2 that reaches
            // from 2 to 6 has its middle at 4 and moves to 2 - 4 = -2, where it reaches from -2 to
            // 2.
            const float y = item->LocalPosition().y - (bottom + top) / 2;
            item->MoveTo({x, y, 0}, how, true);
            x += item->Right() - pos.x + d;
        }
        // The row starts at the left edge, so it only needs to scroll left, by as much as it
        // overhangs on the right. If `x` ends at 25 with half = 10, the soft limit is -15 and the
        // hard one -17; a row that fits gives 0. The 2 units between hard and soft limits are the
        // give while dragging.
        leftLimitSoft = std::min(half - x, 0.f);
        rightLimitSoft = 0;
        leftLimit = leftLimitSoft - 2;
        rightLimit = 2;
        return;
    }
    const float n = static_cast<float>(list.size());
    // Play mode uses equal cells centred on the content's origin, whatever the items' widths. Ten
    // items 3 apart give span 15 and places from -13.5 to 13.5; with half = 10 the soft limits are
    // -5 and 5 and the hard ones -15 and 15. An empty row gives a span of 0.
    const float span = d * n / 2;
    leftLimit = -span;
    rightLimit = span;
    leftLimitSoft = std::min(half - span, 0.f);
    rightLimitSoft = std::max(span - half, 0.f);
    for (std::size_t i = 0; i < list.size(); ++i) {
        IObject* item = list[i].Get();
        const float y = c->InverseTransformPoint(item->PositionAfterSettingBottom(verticalAlignment)).y;
        item->MoveTo({-span + d / 2 + d * static_cast<float>(i), y, 0}, how, true);
    }
}

IObject* IEPalette::GetDragObject(Vector2 worldPoint)
{
    // The row is searched in list order, so where two touch colliders overlap the item further
    // left wins.
    for (const auto& ref : list) {
        IObject* item = ref.Get();
        if (!IsInContents(item))
            continue;
        if (engine::Collider2D* touch = item->TouchCollider(); touch && touch->OverlapPoint(worldPoint))
            return item;
    }
    return nullptr;
}

void IEPalette::PalBtn(int index)
{
    // A pulled item is the player's scene object now: only what is still in the row goes.
    for (const auto& ref : list)
        if (IsInContents(ref.Get()))
            engine::World::Current().Destroy(ref->object());
    // The old row is cleared before the index is checked, so an unknown category leaves an empty
    // strip whose limits are reckoned afresh for no items.
    list.clear();
    if (index < 0 || index >= static_cast<int>(allObj.size())) {
        Log::Warning("IEPalette '" + object()->name() + "': no category " + std::to_string(index));
        UpdatePositions(direct);
        return;
    }
    for (const auto& t : allObj[static_cast<std::size_t>(index)].prefabs)
        if (t)
            if (IObject* item = MakeItem(*t, {0, 0, 0}, true, IsCreateMode))
                AddIObject(item, -1);
    UpdatePositions(direct);
}

// ---------------------------------------------------------------- frame and slides

void IEPalette::IUpdate()
{
    engine::Transform* c = Contents();
    if (!c)
        return;
    // While a finger holds the row the target may pass the soft limits, up to the hard ones
    // applied below; once it lets go the target is pulled back inside them, and the row springs
    // back.
    const bool dragged = dragPointerId != EMPTY;
    if (!dragged)
        targetPosition.x = engine::Mathf::Clamp(targetPosition.x, leftLimitSoft, rightLimitSoft);
    // Dragged, the content is on the target at once. Released, each call covers a tenth of what is
    // left: let go at 2 with the target at 0, x goes to 1.8, then 1.62.
    float x = engine::Mathf::Lerp(c->localPosition().x, targetPosition.x, dragged ? 1.f : 0.1f);
    x = engine::Mathf::Clamp(x, leftLimit, rightLimit);
    c->SetLocalPosition({x, newContentPosition.y, newContentPosition.z});
}

void IEPalette::TogglePalette(bool slide)
{
    isShowing = !isShowing;
    if (InteractiveSystem* host = GetISystem())
        if (Core::Systems::SoundManager* audio = host->Audio())
            audio->PlayOneShot("palette", 1);

    Vector3 place = isShowing ? showPosition : hidePosition;
    place.z = 10;
    // The running slide must stop before a new one starts, or two coroutines would pull the strip
    // towards opposite ends. The same holds for the lift and height slides below.
    StopCoroutine(stripSlide);
    stripSlide = {};
    if (slide)
        stripSlide = StartCoroutine(SlideStrip(place));
    else
        transform().SetLocalPosition(place);

    // Only play mode lifts the camera; CamOffset is where others read the lift from.
    if (!IsCreateMode) {
        const float lift = isShowing ? showCameraOffset : 0.f;
        StopCoroutine(liftSlide);
        liftSlide = {};
        if (slide)
            liftSlide = StartCoroutine(SlideCameraLift(lift));
        else
            camOffset.y = lift;
    }

    const float height = isShowing ? contentShowOffset : contentHideOffset;
    StopCoroutine(heightSlide);
    heightSlide = {};
    if (slide)
        heightSlide = StartCoroutine(SlideContentHeight(height));
    else
        newContentPosition.y = height;

    // A hidden strip gets no touch of its own, as the object that carries its touch collider is
    // off.
    if (engine::Collider2D* touch = TouchCollider())
        touch->object()->SetActive(isShowing);
    if (isShowing)
        Stub::LogEvent("Palette_Open", {});
}

engine::Routine IEPalette::SlideStrip(Vector3 target)
{
    // The loop ends on exact equality, which works because MoveTowards lands on the target instead
    // of passing it. At 15 units per second a strip 10 units away needs about 0.67 s.
    while (transform().localPosition() != target) {
        transform().SetLocalPosition(Vector3::MoveTowards(transform().localPosition(), target, engine::Time::deltaTime() * SLIDE_SPEED));
        co_await engine::NextFrame{};
    }
    // The handle is emptied once the slide is over, so the next TogglePalette does not try to stop
    // a finished routine.
    stripSlide = {};
}

engine::Routine IEPalette::SlideCameraLift(float target)
{
    while (camOffset.y != target) {
        camOffset.y = engine::Mathf::MoveTowards(camOffset.y, target, engine::Time::deltaTime() * SLIDE_SPEED);
        co_await engine::NextFrame{};
    }
    liftSlide = {};
}

engine::Routine IEPalette::SlideContentHeight(float target)
{
    while (newContentPosition.y != target) {
        // Writes only the wanted height; the content itself moves when IUpdate next copies it
        // over.
        newContentPosition.y = engine::Mathf::MoveTowards(newContentPosition.y, target, engine::Time::deltaTime() * SLIDE_SPEED);
        co_await engine::NextFrame{};
    }
    heightSlide = {};
}

// ---------------------------------------------------------------- pointer

IObject* IEPalette::Pull(IObject* item, Vector2 worldPoint, int pointerId)
{
    Stub::LogEvent("Palette_Character_Selected", {"Name", item->object()->name()});
    // In play mode the item must leave the row before the others close the gap, since
    // UpdatePositions places whatever is still listed. In create mode the entry stays and the gap
    // remains until a later layout.
    if (!IsCreateMode) {
        RemoveIObject(item);
        UpdatePositions(bounceBack);
    }
    return item->OnPointerDown(worldPoint, pointerId);
}

IObject* IEPalette::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    // One finger at a time: while the row is held, a second pointer gets nothing.
    if (dragPointerId != EMPTY)
        return nullptr;
    // Only remembered for now: over the drag collider the strip keeps the pointer itself, and
    // OnPointerDrag decides between scrolling and pulling.
    dragObject = GetDragObject(worldPoint);
    engine::Transform* c = Contents();
    if (c && dragCollider && dragCollider->OverlapPoint(worldPoint)) {
        dragStart = {worldPoint.x, worldPoint.y, 0};
        Vector3 content = c->position();
        // Keeps the grabbed spot under the finger: content at x 2 touched at x 5 gives -3, so a
        // finger at 6 puts the content at 3.
        offset = Vector2{content.x, content.y} - worldPoint;
        dragPointerId = pointerId;
        // Starting from where the content is now stops what is left of an earlier fling.
        targetPosition = c->localPosition();
        currentTouchX = lastTouchX = worldPoint.x;
        return this;
    }
    // Outside the drag collider there is no scrolling, so in play mode the item goes to the finger
    // without any upward movement.
    if (!IsCreateMode && dragObject)
        return Pull(dragObject.Get(), worldPoint, pointerId);
    return nullptr;
}

IObject* IEPalette::OnPointerDrag(Vector2 worldPoint, int pointerId)
{
    if (pointerId != dragPointerId)
        return nullptr;
    // A touch that began at y -4 pulls the item once it reaches -3.5, however far it has moved
    // sideways. `dragPointerId` is emptied first, so the strip can take a new pointer and IUpdate
    // goes back to the soft limits.
    if (IObject* item = dragObject.Get(); item && worldPoint.y - dragStart.y >= DRAG_THRESHOLD) {
        dragPointerId = EMPTY;
        return Pull(item, worldPoint, pointerId);
    }
    lastTouchX = currentTouchX;
    currentTouchX = worldPoint.x;
    engine::Transform* c = Contents();
    if (!c)
        return this;
    Vector3 content = c->position();
    // Only x follows the finger. The point is worked out in world units and then turned into the
    // space of the content's parent, because IUpdate compares `targetPosition` with a local
    // position.
    Vector3 world{worldPoint.x + offset.x, content.y, content.z};
    engine::Transform* parent = c->parent();
    targetPosition = parent ? parent->InverseTransformPoint(world) : world;
    return this;
}

IObject* IEPalette::OnPointerUp(Vector2, int pointerId)
{
    if (pointerId != dragPointerId)
        return nullptr;
    // A last step of 0.4 sends the target 2 units further on, and IUpdate then clamps it and eases
    // towards it. A touch that never moved has equal values here, so nothing is flung.
    targetPosition.x += (currentTouchX - lastTouchX) * FLING;
    dragPointerId = EMPTY;
    dragObject = nullptr;
    return this;
}

bool IEPalette::OnHandleInteractee(IObject* interactee)
{
    // A hidden strip refuses the object and leaves it untouched.
    if (!isShowing || !interactee)
        return false;
    interactee->SetISystem(nullptr);
    // Both removals come before the search: the lambda below uses each entry unchecked, and the
    // index has to count the row without the dropped object, as AddIObject does.
    ForgetItemsOutside();
    std::erase_if(list, [interactee](const engine::Ref<IObject>& r) { return r.Get() == interactee; });
    const float x = interactee->Position().x;
    // The object goes in front of the first item to the right of it: dropped at x 1 among items at
    // -3, 0 and 3 it gets index 2, and to the right of them all it goes to the end. This relies on
    // `list` running from left to right.
    auto after = std::find_if(list.begin(), list.end(), [x](const engine::Ref<IObject>& r) { return r->Position().x > x; });
    AddIObject(interactee, static_cast<int>(after - list.begin()));
    UpdatePositions(bounceBack);
    return true;
}

// ---------------------------------------------------------------- hosts

void IEPalette::SwitchISystem(InteractiveSystem* host)
{
    if (!host) {
        Log::Warning("IEPalette '" + object()->name() + "': no host to switch to");
        return;
    }
    // The host comes first, because HalfCameraWidth takes the view's size from it.
    SetISystem(host);
    if (engine::Camera* camera = host->Camera()) {
        // From here the strip moves with this camera and is part of its hierarchy. It is put at
        // its hidden place, so a caller should have hidden it before switching.
        transform().SetParent(&camera->transform(), true);
        transform().SetLocalPosition({hidePosition.x, hidePosition.y, 10});
    } else {
        Log::Warning("IEPalette '" + object()->name() + "': host '" + host->object()->name() +
                     "' has no camera; the strip stays where it is");
    }
    // Registered once so that the host initialises each, then let go: touches on the row are the
    // strip's to hand on.
    for (const auto& ref : list) {
        IObject* item = ref.Get();
        if (!IsInContents(item))
            continue;
        item->SetISystem(host);
        item->SetISystem(nullptr);
    }
}

// ---------------------------------------------------------------- icon

void IOPaletteIcon::Init() { isStatic = true; }

// Answers true for every tap and changes no state.
bool IOPaletteIcon::OnTap(Vector2, int)
{
    Stub::Log("Tap huaa " + object()->name());
    return true;
}

} // namespace Core::Entities
