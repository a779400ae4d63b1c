#pragma once

#include <memory>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

class IEntity;
class IObject;

// One combination: releasing `interactor` on `interactee` (or the other way round) makes `preparedObj`.
// Each is an entity template; rows match by the templates' guids.
struct IComboSetup {
    std::shared_ptr<engine::Template> interactee;
    std::shared_ptr<engine::Template> interactor;
    std::shared_ptr<engine::Template> preparedObj;
};

template <>
struct engine::FieldTraits<IComboSetup> {
    using TemplateRef = std::shared_ptr<Template>;
    static bool Read(const JsonNode& j, IComboSetup& v, const FieldContext& ctx)
    {
        if (!j.IsObject())
            return false;
        for (auto [key, member] : {std::pair{"interactee", &IComboSetup::interactee},
                                   std::pair{"interactor", &IComboSetup::interactor},
                                   std::pair{"preparedObj", &IComboSetup::preparedObj}})
            if (j.HasKey(key) && !FieldTraits<TemplateRef>::Read(j[key], v.*member, ctx) && ctx.problem)
                ctx.problem(std::string("\"") + key + "\" is not a template");
        return true;
    }
    static JsonNode Write(const IComboSetup& v)
    {
        return JsonNode::Object()
            .Set("interactee", FieldTraits<TemplateRef>::Write(v.interactee))
            .Set("interactor", FieldTraits<TemplateRef>::Write(v.interactor))
            .Set("preparedObj", FieldTraits<TemplateRef>::Write(v.preparedObj));
    }
    static void Copy(IComboSetup& d, const IComboSetup& s, const FieldContext&) { d = s; }
};

// The scene's combination list.
class IComboSystem : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("combinations", &IComboSystem::combinations);
    }

    void Init();
    // Asked by a released object of each overlapped entity that did not take it. On a match the
    // product is made where the overlapped entity is, and both partners that are draggable objects
    // go to the trash. True on a match.
    bool HandleCombination(IObject* released, IEntity* overlapped);

    std::vector<IComboSetup> combinations;
};
