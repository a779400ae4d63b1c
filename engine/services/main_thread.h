#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Hands work from other threads (native callbacks) to the frame loop. Enqueue is safe from any
// thread; Drain runs on its caller, which is the frame loop, once a frame.
class MainThreadQueue {
public:
    static void Enqueue(std::function<void()> action);

    // Runs, in order, what was queued before the call. Actions queued while it runs (by an action
    // or by another thread) wait for the next Drain, so one frame never loops on itself. An action
    // that throws is logged and the rest still run.
    static void Drain();

    static std::size_t Pending();
    static void Clear();
};

} // namespace engine
