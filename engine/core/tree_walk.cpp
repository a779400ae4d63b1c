#include "engine/core/tree_walk.h"

#include <deque>

namespace engine::detail {

namespace {

struct StackPool {
    std::deque<std::vector<SceneObject*>> stacks; // a deque: growing it keeps the borrowed ones in place
    std::size_t used = 0;
    ~StackPool();
};

// Trivially destructible, so it is still readable after the pool itself has gone at thread exit.
thread_local bool poolGone = false;
thread_local StackPool pool;

StackPool::~StackPool() { poolGone = true; }

} // namespace

WalkStack::WalkStack()
{
    if (poolGone) {
        items = &own;
        return;
    }
    if (pool.used == pool.stacks.size())
        pool.stacks.emplace_back();
    items = &pool.stacks[pool.used++];
}

WalkStack::~WalkStack()
{
    if (items == &own)
        return;
    // Walks end in the reverse order they began, so the one ending is the last one borrowed.
    items->clear();
    --pool.used;
}

} // namespace engine::detail
