/*
 * Turns the release of one object on another into a product, using the first row whose template
 * guids match the pair. The product is created and placed before the partners are dumped, while
 * the overlapped entity's parent and position can still be read. When no row matches, or the
 * matching row has no product, the scene is left unchanged and the answer is false.
 */
#include "core/scene/icombo_system.h"

#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "core/scene/trash_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using engine::Fields;
using engine::Log;
using engine::Ref;
using engine::SceneObject;
using engine::Template;
using engine::World;

void IComboSystem::Init()
{
    // A scene that gave no rows has an empty list already.
}

namespace {
// Null stands both for an absent template and for one whose root has no IEntity. The pointer leads
// into the template's own entity, so it must not outlive the template.
const std::string* GuidOf(const std::shared_ptr<Template>& t)
{
    if (!t)
        return nullptr;
    IEntity* e = t->root().GetComponent<IEntity>();
    return e ? &e->PrefabGuid() : nullptr;
}
} // namespace

bool IComboSystem::HandleCombination(IObject* released, IEntity* overlapped)
{
    if (!released || !overlapped)
        return false;
    const std::string& a = released->PrefabGuid();
    const std::string& b = overlapped->PrefabGuid();
    const IComboSetup* match = nullptr;
    for (const auto& row : combinations) {
        const std::string* interactor = GuidOf(row.interactor);
        const std::string* interactee = GuidOf(row.interactee);
        if (!interactor || !interactee)
            continue; // a row with a missing template matches nothing
        // A row pairing A with B matches A released on B and B released on A; a later row for the
        // same pair is never reached.
        if ((*interactor == a && *interactee == b) || (*interactor == b && *interactee == a)) {
            match = &row;
            break;
        }
    }
    if (!match)
        return false;
    if (!match->preparedObj) {
        Log::Error("Combination of " + released->name() + " and " + overlapped->name() + " has no product");
        return false;
    }

    SceneObject* made = World::Current().Instantiate(*match->preparedObj);
    IEntity* product = made->GetComponent<IEntity>();
    Ref<IObject> releasedRef = released;
    Ref<IEntity> overlappedRef = overlapped;
    if (IEntity* holder = overlapped->Parent()) {
        if (product)
            product->SetParent(holder);
        else
            made->transform().SetParent(&holder->transform());
        // The local position is copied once the product is under the holder, so it is read in the
        // holder's space; the other branch copies the world position instead.
        made->transform().SetLocalPosition(overlapped->transform().localPosition());
    } else {
        InteractiveSystem* host = overlapped->GetISystem();
        made->transform().SetParent(host ? &host->transform() : nullptr);
        made->transform().SetPosition(overlapped->transform().position());
    }
    if (product)
        product->SetISystem();

    // The trash comes from the released object's host. Without a host or trash both partners stay
    // in the scene, and the result is still true.
    InteractiveSystem* host = released->GetISystem();
    TrashSystem* trash = host ? host->Trash() : nullptr;
    if (trash) {
        trash->Dump(releasedRef.Get());
        if (IObject* other = dynamic_cast<IObject*>(overlappedRef.Get()))
            trash->Dump(other);
    }
    return true;
}
