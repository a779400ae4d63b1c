#pragma once

#include <type_traits>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

// What a visitor of WalkTree answers for the object it was given. A visitor answering nothing goes
// into every object.
enum class WalkStep {
    Into, // its children come next
    Over, // its children are left out
    Stop, // the walk ends here
};

namespace detail {

// The stack of one walk, borrowed from a pool of this thread and given back when the walk ends, so
// that a warm walk (a find, an activation inside a frame) allocates nothing. A pool, not one stack:
// a visitor may walk a tree of its own.
class WalkStack {
public:
    WalkStack();
    ~WalkStack();
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;
    std::vector<SceneObject*>& Items() { return *items; }

private:
    std::vector<SceneObject*>* items;
    std::vector<SceneObject*> own; // once the pool is gone (a walk at thread exit)
};

template <class Obj, class Visit>
WalkStep VisitOne(Visit& visit, SceneObject& o)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, Obj&>>) {
        visit(static_cast<Obj&>(o));
        return WalkStep::Into;
    } else {
        return visit(static_cast<Obj&>(o));
    }
}

} // namespace detail

// Every object of the tree at `root`, depth first, each before its children, children in order.
// The stack is explicit, so a deep hierarchy cannot exhaust the call stack.
// NOTE: the visitor must not add, remove or free objects below the root other than children of the
// object it was given: the walk holds plain pointers to the objects still to come. Work that runs
// hooks (which may destroy anything) collects the objects first, as refs.
template <class Obj, class Visit>
void WalkTree(Obj& root, Visit&& visit)
{
    static_assert(std::is_same_v<std::remove_const_t<Obj>, SceneObject>);
    detail::WalkStack stack;
    std::vector<SceneObject*>& todo = stack.Items();
    todo.push_back(const_cast<SceneObject*>(&root));
    while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        const WalkStep step = detail::VisitOne<Obj>(visit, *o);
        if (step == WalkStep::Stop)
            return;
        if (step == WalkStep::Over)
            continue;
        const auto& kids = o->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            todo.push_back(it->get());
    }
}

// Every object of the tree at `root`, children before their parent, children in order: the order
// a tree is torn down in. The same NOTE as WalkTree holds.
template <class Obj, class Visit>
void WalkTreeChildrenFirst(Obj& root, Visit&& visit)
{
    static_assert(std::is_same_v<std::remove_const_t<Obj>, SceneObject>);
    detail::WalkStack stack;
    detail::WalkStack order;
    std::vector<SceneObject*>& todo = stack.Items();
    std::vector<SceneObject*>& seen = order.Items();
    // Parents first with the children taken last to first, read backwards, is children first in
    // child order.
    todo.push_back(const_cast<SceneObject*>(&root));
    while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        seen.push_back(o);
        for (const auto& kid : o->children())
            todo.push_back(kid.get());
    }
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        visit(static_cast<Obj&>(**it));
}

} // namespace engine
