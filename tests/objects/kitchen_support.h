#pragma once
// The eatables and the kitchen objects in the objects tests' small scenes (a host 40 x 20 about the
// origin, a main ground below y 0, frames of 0.05 s): food made from templates built in code, each
// with a picture child so that hiding and showing can be seen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/asset.h"
#include "engine/render/sprite_renderer.h"
#include "objects/eatables.h"
#include "objects/kitchen.h"
#include "objects_support.h"

namespace kitchentest {

using Core::Entities::IOEatableAdvanced;
using FoodSetup = std::function<void(IOEatableAdvanced&)>;

class KitchenTest : public objectstest::ObjectsTest {
protected:
    static constexpr float FRAME = 0.05f;

    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            world.Step();
    }

    // A food template: a w x h advanced eatable with a picture child, set up by `setup`.
    static std::shared_ptr<engine::Template> Food(const std::string& name, const FoodSetup& setup = {},
                                                  engine::Vector2 size = {1, 0.5f})
    {
        auto root = std::make_unique<engine::SceneObject>(name);
        root->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        auto* food = root->AddComponent<IOEatableAdvanced>();
        food->spawnable = true;
        root->AdoptChild(std::make_unique<engine::SceneObject>("Look"))->AddComponent<engine::SpriteRenderer>();
        if (setup)
            setup(*food);
        return std::make_shared<engine::Template>(std::move(root));
    }

    // A scene eatable (not spawnable) under `parent` (the host when none), with its picture.
    IOEatableAdvanced* AddFood(engine::SceneObject* parent, const std::string& name, engine::Vector3 at,
                               const FoodSetup& setup = {}, engine::Vector2 size = {1, 0.5f})
    {
        auto* food = Add<IOEatableAdvanced>(parent, name, at, size);
        Child(food->object(), "Look", {0, 0, 0})->AddComponent<engine::SpriteRenderer>();
        if (setup)
            setup(*food);
        return food;
    }
    IOEatableAdvanced* AddFood(const std::string& name, engine::Vector3 at, const FoodSetup& setup = {})
    {
        return AddFood(nullptr, name, at, setup);
    }

    // An animator on a new inactive-or-not child `name` of `parent`, whose default state lasts `length`.
    engine::Animator* AnimatorOn(engine::SceneObject* parent, const std::string& name,
                                 std::initializer_list<std::pair<const char*, float>> states, bool active = true)
    {
        std::string list;
        for (const auto& [state, length] : states)
            list += std::string(list.empty() ? "" : ",") + R"({"name":")" + state + R"(","length":)" +
                    std::to_string(length) + "}";
        auto controller =
            engine::AnimatorController::FromJson(R"({"layers":[{"name":"Base","states":[)" + list + "]}]}", name);
        engine::SceneObject* o = Child(parent, name, {0, 0, 0});
        auto* a = o->AddComponent<engine::Animator>();
        a->SetController(controller);
        if (!active)
            o->SetActive(false);
        return a;
    }

    // The live eatables directly under `parent` whose name begins with `name` (copies are named
    // after their template).
    static std::vector<IOEatableAdvanced*> Made(engine::SceneObject* parent, const std::string& name)
    {
        std::vector<IOEatableAdvanced*> out;
        for (const auto& c : parent->children())
            if (!c->isDestroyed() && !c->isDestroyQueued() && c->name().rfind(name, 0) == 0)
                if (auto* e = c->GetComponent<IOEatableAdvanced>())
                    out.push_back(e);
        return out;
    }

    static bool Shown(const IOEatableAdvanced& e)
    {
        for (const auto& r : e.spriteRenderers)
            if (r && !r->enabled())
                return false;
        return !e.spriteRenderers.empty();
    }
    static bool Touchable(IOEatableAdvanced& e) { return e.TouchCollider() && e.TouchCollider()->enabled(); }
};

} // namespace kitchentest
