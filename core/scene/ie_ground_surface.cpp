#include "core/scene/ie_ground_surface.h"

#include "core/scene/character_links.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

using engine::Inactive;
using engine::JsonNode;
using engine::Log;
using engine::Random;
using engine::Time;
using engine::Transform;
using engine::Vector3;

namespace {
// World depth added per place an older child lies behind the newest one.
constexpr float RESTACK_STEP = 0.0001f;
constexpr float PUSH_UP_STEPS_PER_SECOND = 5;
constexpr float COUNTER_DEPTH_MIN = -0.01f;
constexpr float COUNTER_DEPTH_MAX = 0.1f;
} // namespace

void IEGroundSurface::Init() { id = ID::GROUNDSURFACE; }

std::optional<IEGroundSurface::Landing> IEGroundSurface::Adopt(IObject* o)
{
    if (!o || o->Bottom() < Bottom())
        return std::nullopt;
    o->SetParent(this);
    float top = Top();
    Vector3 world = o->PositionAfterSettingBottom(top + localY);
    Vector3 local = transform().InverseTransformPoint(world);
    // Pushed up from below the top it slides; put on from above it lands with a bounce and a sound.
    Library::LerpFunction profile =
        o->Bottom() < top
            ? Library::LerpFunction::GetLerpFunction(engine::Easing::Linear, PUSH_UP_STEPS_PER_SECOND * Time::deltaTime())
            : Library::LerpFunction::GetGroundHitFunction();
    return Landing{local, std::move(profile)};
}

bool IEGroundSurface::OnHandleInteractee(IObject* interactee)
{
    std::optional<Landing> landing = Adopt(interactee);
    if (!landing)
        return false;
    interactee->MoveTo({landing->local.x, landing->local.y, localZ}, landing->profile, true);
    // NOTE: every adoption pushes all older children a little farther back, so objects that stay
    // on a busy surface drift backwards over a scene; the newest (last) child keeps its depth.
    Transform& t = transform();
    int n = t.childCount();
    for (int i = n - 1, k = 0; i >= 0; --i, ++k) {
        Transform* child = t.GetChild(i);
        Vector3 p = child->position();
        child->SetPosition({p.x, p.y, p.z + static_cast<float>(k) * RESTACK_STEP});
    }
    return true;
}

bool IEGroundSurface::OnHandleInteracteeFromTop(IObject* interactee, Vector3) { return OnHandleInteractee(interactee); }

JsonNode IEGroundSurface::ToJSON(JsonNode node)
{
    if (!node)
        node = JsonNode::Object();
    node.Set("name", object()->name());
    JsonNode children = JsonNode::Array();
    // NOTE: a character, baby or animal put on the surface is the palette's: saved here it would come
    // back beside the palette's own copy at every visit.
    for (IObject* o : GetComponentsInChildren<IObject>(Inactive::Exclude)) {
        if (o->object() == object() || o->transform().parent() != &transform() || !o->isActiveAndEnabled() ||
            IPaletteObjectMarker::Is(o))
            continue;
        JsonNode item = o->ToJSON();
        if (item.Exists())
            children.Add(item);
    }
    node.Set("children", children);
    return node;
}

void IEGroundSurface::FromJSON(JsonNode node)
{
    if (!node)
        return;
    InteractiveSystem* host = GetISystem();
    for (const JsonNode& item : node["children"].Children()) {
        IObject* o = host ? host->GenerateIObject(item) : nullptr;
        if (!o) {
            Log::Warning(item["guid"].AsString() + " Not Found");
            continue;
        }
        o->SetParent(this);
        o->FromJSON(item);
    }
}

// ---------------------------------------------------------------- counter

void IECounterStandingSurface::Init() { id = ID::COUNTER_SURFACE; }

bool IECounterStandingSurface::OnHandleInteractee(IObject* interactee)
{
    std::optional<Landing> landing = Adopt(interactee);
    if (!landing)
        return false;
    // NOTE: the random depth reaches farther back (0.1) than forward (0.01); kept as the counters
    // of the scenes were tuned with it.
    float z = localZ + Random::Range(COUNTER_DEPTH_MIN, COUNTER_DEPTH_MAX);
    interactee->MoveTo({xPos, landing->local.y, z}, landing->profile, true);
    return true;
}
