/*
 * Passes actions between threads through one mutex-guarded vector: Enqueue appends, and Drain
 * swaps the whole batch out, then runs it unlocked on its caller's thread.
 */
#include "engine/services/main_thread.h"

#include "engine/core/log.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

namespace {

std::mutex queueMutex;
std::vector<std::function<void()>> queued;

} // namespace

void MainThreadQueue::Enqueue(std::function<void()> action)
{
    // Calling an empty std::function throws, so one is dropped here instead of failing later in
    // Drain.
    if (!action)
        return;
    std::lock_guard lock(queueMutex);
    queued.push_back(std::move(action));
}

void MainThreadQueue::Drain()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        if (queued.empty())
            return;
        // Run outside the lock: an action may enqueue (for the next Drain) without deadlocking.
        batch.swap(queued);
    }
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("Main-thread action failed: ") + e.what());
        } catch (...) {
            Log::Error("Main-thread action failed");
        }
    }
}

std::size_t MainThreadQueue::Pending()
{
    std::lock_guard lock(queueMutex);
    return queued.size();
}

void MainThreadQueue::Clear()
{
    // Reaches only actions still queued; a batch that a running Drain has already swapped out
    // still runs.
    std::lock_guard lock(queueMutex);
    queued.clear();
}

} // namespace engine
