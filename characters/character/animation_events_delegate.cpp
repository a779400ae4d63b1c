/*
 * Spreads one named call, made with an event name as its text, over a whole line of objects as a
 * call of "AE_" plus that name. The constructor registers both entry points under the names the
 * clips use. Each entry point first gathers its receivers into a list, up the parents or down the
 * children, and only then lets Deliver call them. A handler that moves or destroys objects
 * therefore cannot disturb the walk.
 */
#include "characters/character/animation_events_delegate.h"

#include <exception>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

using engine::MessageArg;
using engine::Ref;
using engine::SceneObject;

namespace {

// An argument of another kind than text gives an empty name, so the message becomes the bare
// "AE_".
std::string TextOf(const MessageArg& arg)
{
    if (const auto* s = std::get_if<std::string>(&arg))
        return *s;
    return {};
}

// Every component of the objects in order, one at a time, each call on its own.
void Deliver(const std::vector<Ref<SceneObject>>& objects, const std::string& message)
{
    for (const auto& o : objects) {
        if (!o)
            continue;
        // Copied because a handler may add or remove components; each is tested again just before
        // its call.
        std::vector<Ref<engine::Component>> components;
        for (const auto& c : o->components())
            components.emplace_back(c.get());
        for (auto& c : components) {
            if (!c || c->isDestroyed() || !c->HasMethod(message))
                continue;
            try {
                c->CallMethod(message);
            } catch (const std::exception& e) {
                engine::Log::Error("AnimationEventsDelegate: " + message + " on '" + o->name() + "' failed: " + e.what());
            } catch (...) {
                engine::Log::Error("AnimationEventsDelegate: " + message + " on '" + o->name() + "' failed");
            }
        }
    }
}

} // namespace

AnimationEventsDelegate::AnimationEventsDelegate()
{
    RegisterMethod("SendEventUpwards", [this](const MessageArg& arg) { SendEventUpwards(TextOf(arg)); });
    RegisterMethod("SendEvent", [this](const MessageArg& arg) { SendEvent(TextOf(arg)); });
}

void AnimationEventsDelegate::SendEventUpwards(const std::string& eventName)
{
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = object(); o; o = o->parent())
        chain.emplace_back(o);
    Deliver(chain, PREFIX + eventName);
}

void AnimationEventsDelegate::SendEvent(const std::string& eventName)
{
    std::vector<Ref<SceneObject>> below;
    std::vector<SceneObject*> stack{object()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        below.emplace_back(o);
        // Pushed in reverse so that the first child is popped first: with children A and B the
        // order is A, all below A, then B.
        const auto& children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->isDestroyed())
                stack.push_back(it->get());
    }
    Deliver(below, PREFIX + eventName);
}
