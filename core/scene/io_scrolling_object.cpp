#include "core/scene/io_scrolling_object.h"

#include <cmath>
#include <numeric>

#include "core/framework/scene_builder.h"
#include "core/scene/id.h"
#include "core/scene/iinput_system.h"
#include "core/scene/interactive_system.h"
#include "engine/core/time.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

using engine::BoxCollider2D;
using engine::Camera;
using engine::JsonNode;
using engine::PointerEventData;
using engine::Scene;
using engine::SceneObject;
using engine::Time;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine::World;

namespace {
constexpr size_t SPEED_SAMPLES = 5;
// A release later than this after the last drag event does not glide (seconds).
constexpr float FLING_WINDOW = 0.1f;
// NOTE: edge scrolling tests this literal, not autoScrollThreshold (which is only a scene value).
constexpr float EDGE = 0.4f;
constexpr float EDGE_STEP = 0.15f; // world units per call
// Camera y eases towards the target by this share of the gap each frame, between drags.
constexpr float Y_EASE = 0.2f;
// A release this far from the down in viewport y, quickly enough, flicks to the next track.
constexpr float TRACK_FLICK_DISTANCE = 0.2f;
constexpr float TRACK_FLICK_TIME = 0.3f;
} // namespace

std::map<std::string, float> IOScrollingObject::_camPositions;

// ---------------------------------------------------------------- set-up

void IOScrollingObject::Init()
{
    isStatic = true;
    InteractiveSystem* host = iSystem.Get();
    if (!host)
        return;

    Vector3 cam = host->cameraPosition;
    targetPosition = {cam.x, cam.y, 0};
    multiLevels = host->multilevelCameraTracks;
    multiLevelIndex = GetNearestLevelIndex();
    float trackY = multiLevels.empty() ? cam.y : multiLevels[static_cast<size_t>(multiLevelIndex)];
    camPosition = {cam.x, trackY, cam.z};
    targetPosition.y = trackY;

    BoxCollider2D* mine = MainCollider();
    if (auto* hostBox = host->object()->GetComponent<BoxCollider2D>(); mine && hostBox) {
        mine->SetOffset(hostBox->offset());
        mine->SetSize(hostBox->size());
    }

    float halfView = std::min(host->cameraSize.x, Width()) / 2;
    leftLimit = leftLimitSoft = Left() + halfView;
    rightLimit = rightLimitSoft = Right() - halfView;
    bottomLimit = bottomLimitSoft = multiLevels.empty() ? trackY : multiLevels.front();
    topLimit = topLimitSoft = multiLevels.empty() ? trackY : multiLevels.back();

    // Only below this host: while a scene loads next to the one that goes, a search of every
    // loaded scene would also record the old scene's parallax objects, which then die under us.
    originalPositions.clear();
    parallaxTransforms.clear();
    engine::WalkTree(*host->object(), [&](engine::SceneObject& o) {
        if (!o.activeInHierarchy() || o.isDestroyQueued())
            return engine::WalkStep::Over;
        if (o.CompareTag("Parallax")) {
            parallaxTransforms.emplace_back(&o.transform());
            originalPositions.push_back(o.transform().position());
        }
        return engine::WalkStep::Into;
    });
}

// ---------------------------------------------------------------- tracks and remembered x

int IOScrollingObject::StepTrack(int direction) const
{
    if (multiLevels.empty())
        return multiLevelIndex;
    return engine::Mathf::Clamp(multiLevelIndex + direction, 0, static_cast<int>(multiLevels.size()) - 1);
}

void IOScrollingObject::SetMultilevelIndex(int index, bool snap)
{
    if (multiLevels.empty())
        return;
    multiLevelIndex = engine::Mathf::Clamp(index, 0, static_cast<int>(multiLevels.size()) - 1);
    targetPosition.y = multiLevels[static_cast<size_t>(multiLevelIndex)];
    if (snap)
        camPosition.y = targetPosition.y;
}

int IOScrollingObject::GetNearestLevelIndex() const
{
    if (multiLevels.empty() || !iSystem)
        return multiLevelIndex;
    float y = iSystem->cameraPosition.y;
    int best = 0;
    for (int i = 1; i < static_cast<int>(multiLevels.size()); ++i)
        if (std::fabs(multiLevels[static_cast<size_t>(i)] - y) < std::fabs(multiLevels[static_cast<size_t>(best)] - y))
            best = i;
    return best;
}

namespace {
std::string CameraKey(const JsonNode& config)
{
    Scene* active = World::Current().GetActiveScene();
    std::string key = active ? active->name() : std::string();
    if (config.HasKey("sceneId"))
        key += config["sceneId"].AsString();
    return key;
}
} // namespace

void IOScrollingObject::InitializeCameraPosition(JsonNode config)
{
    auto it = _camPositions.find(CameraKey(config));
    float x = it != _camPositions.end() ? it->second : leftLimit;
    camPosition.x = x;
    targetPosition.x = x;
    targetPosition.y = camPosition.y;
    targetPosition.z = camPosition.z;
}

void IOScrollingObject::SaveCameraPosition(JsonNode config) { _camPositions[CameraKey(config)] = camPosition.x; }

// ---------------------------------------------------------------- frame

void IOScrollingObject::IUpdate()
{
    float dt = Time::deltaTime();
    if (!IsDragging()) {
        EdgeScroll();
        targetPosition.x += dragVelocity * dt;
        dragVelocity = engine::Mathf::Lerp(dragVelocity, 0, friction);
        targetPosition.x = engine::Mathf::Clamp(targetPosition.x, leftLimitSoft, rightLimitSoft);
        targetPosition.y = engine::Mathf::Clamp(targetPosition.y, bottomLimitSoft, topLimitSoft);
    }
    if (!lockX)
        camPosition.x = engine::Mathf::Clamp(targetPosition.x, leftLimit, rightLimit);
    if (!lockY) {
        float y = IsDragging() ? targetPosition.y : camPosition.y + (targetPosition.y - camPosition.y) * Y_EASE;
        camPosition.y = engine::Mathf::Clamp(y, bottomLimit, topLimit);
    }
    PlaceParallax();
}

void IOScrollingObject::EdgeScroll()
{
    if (autoScrollPointerId == EMPTY || !iSystem)
        return;
    IInputSystem* input = iSystem->InputSystem();
    IObject* held = input ? input->GetPointerEventListener(autoScrollPointerId) : nullptr;
    if (!held || held->IsStatic())
        return;
    const PointerEventData* e = input->GetPointerEventData(autoScrollPointerId);
    Camera* camera = iSystem->Camera();
    if (!e || !camera)
        return;
    int pointer = autoScrollPointerId;
    Vector3 v = camera->ScreenToViewportPoint({e->position.x, e->position.y, 0});
    if (AutoScroll({v.x - 0.5f, v.y - 0.5f}, pointer)) {
        if (held->id != ID::CHARACTER_PALETTE) {
            held->OnPointerDrag(input->GetCurrentWorldPosition(pointer), pointer);
            held->AutoScrolled();
        }
    } else {
        autoScrollPointerId = EMPTY;
        autoMultiLevelScrollingTimeCount = 0;
    }
}

void IOScrollingObject::PlaceParallax()
{
    if (parallaxTransforms.empty() || D == 0)
        return;
    Camera* camera = iSystem ? iSystem->Camera() : nullptr;
    if (!camera)
        return;
    // The camera where it stands now, not where this frame's proposal will put it.
    float camX = camera->transform().position().x;
    for (size_t i = 0; i < parallaxTransforms.size(); ++i) {
        Transform* t = parallaxTransforms[i].Get();
        if (!t)
            continue;
        Vector3 start = originalPositions[i];
        t->SetPosition({camX - (camX - start.x) * (D - start.z) / D, start.y, start.z});
    }
}

bool IOScrollingObject::AutoScroll(Vector2 v, int pointer)
{
    if (std::fabs(v.x) >= EDGE)
        targetPosition.x += v.x < 0 ? -EDGE_STEP : EDGE_STEP;
    if (std::fabs(v.y) < EDGE) {
        autoMultiLevelScrollingTimeCount = 0;
        if (std::fabs(v.x) < EDGE)
            return false;
    } else {
        autoMultiLevelScrollingTimeCount += Time::deltaTime();
        if (autoMultiLevelScrollingTimeCount >= autoMultiLevelScrollingTime) {
            SetMultilevelIndex(StepTrack(v.y < 0 ? -1 : 1), false);
            autoMultiLevelScrollingTimeCount = 0;
        }
    }
    autoScrollPointerId = pointer;
    return true;
}

// ---------------------------------------------------------------- background drag

IObject* IOScrollingObject::OnPointerDown(Vector2 worldPoint, int pointer)
{
    if (IsDragging())
        return this;
    pointerId = pointer;
    multiLevelScroll = false;
    dragStartTouch = lastTouch = {worldPoint.x, worldPoint.y, 0};
    draggedDistance = Vector3::Zero();
    Camera* camera = iSystem ? iSystem->Camera() : nullptr;
    if (camera)
        targetPosition = camera->transform().localPosition();
    lastTouchTime = Time::time();
    dragVelocities.clear();
    if (camera) {
        Vector3 v = camera->WorldToViewportPoint({worldPoint.x, worldPoint.y, 0});
        startViewport = {v.x, v.y};
    }
    startFrameCount = Time::frameCount();
    return this;
}

IObject* IOScrollingObject::OnPointerDrag(Vector2 worldPoint, int pointer)
{
    if (pointer != pointerId)
        return this;
    currentTouch = {worldPoint.x, worldPoint.y, 0};
    Vector3 step = lastTouch - currentTouch;
    float now = Time::time();
    float elapsed = now - lastTouchTime;
    // NOTE: several drag events can arrive in one frame (and one in the frame of the down); with no
    // time between them the speed would be infinite or NaN and the glide would throw the camera away.
    if (elapsed > 0) {
        dragVelocities.push_back(step.x / elapsed);
        if (dragVelocities.size() > SPEED_SAMPLES)
            dragVelocities.pop_front();
    }
    if (std::fabs(worldPoint.y - dragStartTouch.y) > multiLevelScrolThreshold)
        multiLevelScroll = true;
    if (lockY || !multiLevelScroll)
        step.y = 0;
    step.z = 0;
    draggedDistance = step;
    targetPosition += step;
    // The finger stays put on the glass while the camera moves by the step: measure the next step
    // from where the finger is in the moved camera's terms.
    lastTouch = currentTouch + step;
    lastTouchTime = now;
    return this;
}

IObject* IOScrollingObject::OnPointerUp(Vector2 worldPoint, int pointer)
{
    if (pointer != pointerId)
        return this;
    pointerId = EMPTY;
    draggedDistance = Vector3::Zero();
    lastTouch = Vector3::Zero();
    bool recent = Time::time() - lastTouchTime < FLING_WINDOW;
    dragVelocity = recent && !dragVelocities.empty()
                       ? std::accumulate(dragVelocities.begin(), dragVelocities.end(), 0.f) / static_cast<float>(dragVelocities.size())
                       : 0;
    if (!lockY) {
        Camera* camera = iSystem ? iSystem->Camera() : nullptr;
        float releaseY = camera ? camera->WorldToViewportPoint({worldPoint.x, worldPoint.y, 0}).y : startViewport.y;
        float moved = releaseY - startViewport.y;
        float held = Time::deltaTime() * static_cast<float>(Time::frameCount() - startFrameCount);
        int index;
        if (std::fabs(moved) > TRACK_FLICK_DISTANCE && held < TRACK_FLICK_TIME)
            index = StepTrack(moved > 0 ? -1 : 1); // a finger moving up the screen takes the camera down
        else
            index = GetNearestLevelIndex();
        SetMultilevelIndex(index, false);
    }
    return this;
}

bool IOScrollingObject::OnTap(Vector2, int)
{
    // The palette is optional in a scene: without one the tap is consumed with no effect.
    Core::Systems::SceneBuilder* loader = Core::Systems::SceneBuilder::Instance();
    auto* palette = loader ? dynamic_cast<ICharacterPaletteToggle*>(loader->characterPalette.Get()) : nullptr;
    if (palette && palette->IsShowing())
        palette->TogglePalette();
    return true;
}

bool IOScrollingObject::OnObstructInteractee(IObject*) { return false; }

// ---------------------------------------------------------------- the still variant

void IONoScrollingObject::Init()
{
    if (iSystem)
        camPosition = iSystem->cameraPosition;
}

IObject* IONoScrollingObject::OnPointerDown(Vector2, int) { return nullptr; }
IObject* IONoScrollingObject::OnPointerDrag(Vector2, int) { return nullptr; }
IObject* IONoScrollingObject::OnPointerUp(Vector2, int) { return nullptr; }
bool IONoScrollingObject::OnTap(Vector2, int) { return false; }
