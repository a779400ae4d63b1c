#include "objects/conveyor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/framework/lerp_function.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/ui/text.h"

using engine::Animator;
using engine::Collider2D;
using engine::Log;
using engine::Mesh;
using engine::MeshFilter;
using engine::Quaternion;
using engine::Ref;
using engine::Routine;
using engine::SceneObject;
using engine::Seconds;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine::World;

namespace {

constexpr float CONTENTS_Z = -0.01f;    // the riders' layer, just in front of the belt
constexpr float RIDE_ON_STEP = 0.1f;    // progress a frame of the glide onto the belt's level
constexpr float STAND_STEP = 0.03f;     // a character or seat settling on the bottom line
constexpr float DROP_OFF_STEP = 0.05f;  // the bounce of a rider leaving an end
constexpr float OFF_LEFT_DZ = -0.1f;    // a rider off the left end lands this far from the belt's depth
constexpr float OFF_RIGHT_DZ = 0.1f;
constexpr float OFF_RIGHT_RISE = 0.3f;  // ... and off the right end this far above the belt's bottom
constexpr float UV_RANGE = 1024;        // repeats a belt surface's u may run before it is taken back

// A number as the log lines show it: shortest form, no trailing zeros.
std::string Number(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

void SetTouchable(IObject& o, bool on)
{
    if (Collider2D* c = o.TouchCollider())
        c->SetEnabled(on);
}

} // namespace

// ---------------------------------------------------------------- belt

void IOConveyorBelt::Init()
{
    id = ID::CONVEYOR_BELT;
    if (!beltAnim)
        beltAnim = GetComponent<Animator>();
    minBottom = Bottom();
    if (Transform* c = contents.Get()) {
        c->SetLocalPosition({0, 0, CONTENTS_Z});
        // What the scene put on the belt rides from the start.
        std::vector<Ref<IObject>> riders;
        for (int i = 0; i < c->childCount(); ++i)
            if (IObject* o = c->GetChild(i)->object()->GetComponent<IObject>())
                riders.emplace_back(o);
        for (auto& r : riders)
            if (r)
                AddIObject(r.Get());
    } else {
        Log::Warning("'" + object()->name() + "': the belt has no contents to carry things on");
    }
    if (!movingBelt)
        movingBelt = GetComponentInChildren<IEMovingConveyorBelt>(engine::Inactive::Include);
    level += Top();
}

bool IOConveyorBelt::OnHandleInteractee(IObject* interactee)
{
    if (!interactee)
        return false;
    if (interactee->id == ID::CHARACTER || interactee->id == ID::CHAIR)
        return HandleAsTable(interactee);
    if (!contents)
        return false;
    AddIObject(interactee);
    interactee->MoveTo(interactee->PositionAfterSettingBottom(level),
                       Library::LerpFunction::GetLerpFunction(engine::Easing::Linear, RIDE_ON_STEP));
    return true;
}

void IOConveyorBelt::IUpdate()
{
    if (isOn)
        MoveBelt(STEP_PER_FRAME);
}

IObject* IOConveyorBelt::OnPointerDown(Vector2, int) { return nullptr; }
IObject* IOConveyorBelt::OnPointerDrag(Vector2, int) { return nullptr; }
IObject* IOConveyorBelt::OnPointerUp(Vector2, int) { return nullptr; }

bool IOConveyorBelt::HandleAsTable(IObject* interactee)
{
    if (interactee->Bottom() <= minBottom)
        return false;
    interactee->MoveTo(interactee->PositionAfterSettingBottom(minBottom),
                       Library::LerpFunction::GetLerpFunction(engine::Easing::EaseOutBounce, STAND_STEP));
    return true;
}

void IOConveyorBelt::AddIObject(IObject* obj)
{
    if (!obj || !contents)
        return;
    const float beltX = transform().position().x;
    Log::Info("Parent=" + Number(beltX) + "...Child=" + Number(obj->Position().x));
    // The belt starts when something is put on at or before its middle.
    if (Animator* a = anim.Get(); a && obj->Position().x <= beltX)
        a->SetBool("on", true);
    PlayAll("anim1");
    obj->SetParent(this, contents.Get());
    Vector3 local = obj->LocalPosition();
    obj->SetLocalPosition({local.x, local.y, 0});
    SetTouchable(*obj, false);
    if (std::none_of(list.begin(), list.end(), [obj](const Ref<IObject>& r) { return r.Get() == obj; }))
        list.emplace_back(obj);
}

void IOConveyorBelt::MoveBelt(float dx)
{
    if (Transform* c = contents.Get()) {
        Vector3 p = c->position();
        c->SetPosition({p.x + dx, p.y, p.z});
    }
    if (IEMovingConveyorBelt* surface = movingBelt.Get())
        surface->Move(dx);
    BeltMoved();
}

void IOConveyorBelt::BeltMoved()
{
    if (list.empty())
        return;
    walk.assign(list.begin(), list.end());
    const float left = Left(), right = Right(), bottom = Bottom(), z = transform().position().z;
    for (Ref<IObject>& r : walk) {
        IObject* obj = r.Get();
        if (!obj || obj->Parent() != this) {
            // Destroyed, or taken elsewhere: it no longer rides, and can be touched again.
            if (obj)
                SetTouchable(*obj, true);
            std::erase_if(list, [obj](const Ref<IObject>& l) { return !l || l.Get() == obj; });
            continue;
        }
        const bool offLeft = obj->Right() < left - END_MARGIN;
        const bool offRight = obj->Left() > right + END_MARGIN;
        if (!offLeft && !offRight)
            continue;
        RemoveIObject(obj);
        const float landing = offLeft ? level : bottom + OFF_RIGHT_RISE;
        Vector3 target = obj->PositionAfterSettingBottom(landing);
        target.z = z + (offLeft ? OFF_LEFT_DZ : OFF_RIGHT_DZ);
        auto fall = Library::LerpFunction::GetLerpFunction(engine::Easing::EaseOutBounce, DROP_OFF_STEP);
        Ref<IOConveyorBelt> belt(this);
        fall.OnFinish = [belt](IObject* landed) {
            if (belt)
                belt->OnLanded(landed);
            else if (landed)
                landed->OnReleased();
        };
        obj->MoveTo(target, std::move(fall));
    }
}

void IOConveyorBelt::RemoveIObject(IObject* obj)
{
    if (!obj)
        return;
    obj->SetParent(nullptr);
    SetTouchable(*obj, true);
    if (!OthersRide(obj)) {
        if (Animator* a = anim.Get()) {
            a->SetBool("on", false);
            a->SetTrigger("off");
        }
        PlayAll("anim0");
    }
    std::erase_if(list, [obj](const Ref<IObject>& r) { return !r || r.Get() == obj; });
}

void IOConveyorBelt::OnLanded(IObject* obj)
{
    if (obj)
        obj->OnReleased();
}

bool IOConveyorBelt::OthersRide(const IObject* obj) const
{
    return std::any_of(list.begin(), list.end(), [obj](const Ref<IObject>& r) { return r && r.Get() != obj; });
}

void IOConveyorBelt::PlayAll(const char* state)
{
    if (Animator* a = beltAnim.Get())
        a->Play(state);
    if (Animator* a = lightAnim.Get())
        a->Play(state);
}

// ---------------------------------------------------------------- belt surface

void IEMovingConveyorBelt::Init()
{
    if (!meshFilter)
        meshFilter = GetComponent<MeshFilter>();
    MeshFilter* filter = meshFilter.Get();
    if (!filter || !topLeft || !bottomLeft || !bottomRight || !topRight) {
        Log::Warning("'" + object()->name() + "': a belt surface needs a mesh filter and its four corners");
        return;
    }
    mesh = filter->mesh();
    if (!mesh) {
        mesh = std::make_shared<Mesh>();
        mesh->SetName(object()->name() + " surface");
        filter->SetMesh(mesh);
    }
    origUVs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    mesh->Clear();
    mesh->SetVertices({topLeft->localPosition(), bottomLeft->localPosition(), bottomRight->localPosition(),
                       topRight->localPosition()});
    mesh->SetUVs(origUVs);
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    mesh->UploadMeshData();
}

void IEMovingConveyorBelt::Move(float x)
{
    if (!mesh || !topLeft || !topRight)
        return;
    // Negative for a belt drawn left to right, so the stripes follow the contents.
    const float width = topLeft->localPosition().x - topRight->localPosition().x;
    if (width == 0 || !std::isfinite(width))
        return;
    mesh->GetUVs(uvs);
    if (uvs.empty())
        return;
    const float du = x / width;
    for (Vector2& uv : uvs)
        uv.x += du;
    // Whole repeats look the same: a belt left running for hours is taken back by whole repeats
    // before its coordinates grow too large to scroll smoothly.
    if (std::abs(uvs.front().x) >= UV_RANGE) {
        const float whole = std::floor(uvs.front().x);
        for (Vector2& uv : uvs)
            uv.x -= whole;
    }
    mesh->SetUVs(uvs);
}

// ---------------------------------------------------------------- scanner and scales

bool IEScanner::OnHandleInteractee(IObject* interactee)
{
    if (!interactee)
        return false;
    HandleInteractee(interactee);
    if (SceneObject* s = scanningAnim.Get())
        if (Animator* a = s->GetComponent<Animator>())
            a->Play("anim0");
    return true;
}

void IEWeighMachine::Init()
{
    IEShelf::Init();
    SetText(w);
}

bool IEWeighMachine::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || interactee->Bottom() < Bottom())
        return false;
    // Parenting it here tells the scales it left wherever it was, these scales included.
    HandleInteractee(interactee);
    Weigh(*interactee);
    return true;
}

void IEWeighMachine::OnChildRemoved(IEntity* child)
{
    IEShelf::OnChildRemoved(child);
    for (auto it = weighed.begin(); it != weighed.end();) {
        // The child itself, and any weighed child destroyed meanwhile.
        if (!it->first || it->first.Get() == child) {
            w -= it->second;
            it = weighed.erase(it);
        } else {
            ++it;
        }
    }
    SetText(w);
}

void IEWeighMachine::FromJSON(engine::JsonNode node)
{
    IEShelf::FromJSON(node);
    for (int i = 0; i < transform().childCount(); ++i)
        if (IObject* o = transform().GetChild(i)->object()->GetComponent<IObject>(); o && o->Parent() == this)
            Weigh(*o);
}

void IEWeighMachine::Weigh(IEntity& child)
{
    for (const auto& [who, amount] : weighed)
        if (who.Get() == &child)
            return; // counted once
    const int amount = WeightOf(child);
    weighed.emplace_back(&child, amount);
    w += amount;
    SetText(w);
}

int IEWeighMachine::WeightOf(const IEntity& e)
{
    const float v = e.Width() * WEIGHT_PER_UNIT;
    // A collider of absurd size must not overflow the int.
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e6f, 1e6f)) : 0;
}

void IEWeighMachine::SetText(int weight)
{
    if (engine::Text* label = weighingText.Get())
        label->text = std::to_string(weight) + ".00";
}

// ---------------------------------------------------------------- dispensers

namespace {

// The things a dispenser makes: a copy of the template at its world position plus `offset`, upright,
// under the dispenser, named, and given the dispenser's host (which registers and initialises it).
SceneObject* Dispense(IOSimpleTap& from, const engine::Template& what, Vector3 offset, const std::string& name)
{
    Vector3 at = from.transform().position() + offset;
    SceneObject* made = World::Current().Instantiate(what, at, Quaternion::Identity(), from.object());
    made->SetName(name);
    for (IEntity* e : made->GetComponentsInChildren<IEntity>())
        e->SetISystem(from.GetISystem());
    return made;
}

bool AnyActiveNamed(const Transform& t, const std::string& name)
{
    for (int i = 0; i < t.childCount(); ++i) {
        const Transform* c = t.GetChild(i);
        if (!c->object()->activeInHierarchy())
            continue;
        if (c->object()->name() == name || AnyActiveNamed(*c, name))
            return true;
    }
    return false;
}

} // namespace

bool BottleGenerator::OnTap(Vector2 worldPoint, int pointerId)
{
    IOSimpleTap::OnTap(worldPoint, pointerId);
    if (HoldsBottle())
        return true;
    if (bottles.empty()) {
        Log::Warning("'" + object()->name() + "': a bottle dispenser without bottles makes nothing");
        return true;
    }
    SetTouchable(*this, false);
    StartCoroutine(generate());
    return true;
}

bool BottleGenerator::HoldsBottle() const { return AnyActiveNamed(transform(), BottleName); }

Routine BottleGenerator::generate()
{
    co_await Seconds{delay};
    SetTouchable(*this, true);
    Log::Info("Generator  Call");
    if (bottles.empty())
        co_return;
    // A saved or scene index may lie anywhere.
    const int n = static_cast<int>(bottles.size());
    const int at = ((index % n) + n) % n;
    const std::shared_ptr<engine::Template> what = bottles[static_cast<size_t>(at)];
    if (what)
        Dispense(*this, *what, {-0.3f, 1.3f, 0}, BottleName);
    else
        Log::Warning("'" + object()->name() + "': bottle " + std::to_string(at) + " has no template");
    index = (at + 1) % n;
}

bool TicketMachine::OnTap(Vector2 worldPoint, int pointerId)
{
    IOSimpleTap::OnTap(worldPoint, pointerId);
    SetTouchable(*this, false);
    StartCoroutine(CreateTicket());
    return true;
}

Routine TicketMachine::CreateTicket()
{
    co_await Seconds{delay};
    if (ticket)
        Dispense(*this, *ticket, {x, y, z}, name);
    else
        Log::Warning("'" + object()->name() + "': a ticket machine without a ticket makes nothing");
    SetTouchable(*this, true);
}
