#pragma once

#include <functional>
#include <memory>

namespace engine {

// Work that finishes in a later frame (a scene load, a web request, a file read). Routines
// co_await a std::shared_ptr to one; the producer sets progress and completes it from the frame
// loop, never from another thread.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done; }
    float progress() const { return progressValue; }

    // Runs once, when the operation completes (at once when it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // For producers.
    void SetProgress(float p) { progressValue = p; }
    void Complete();

private:
    bool done = false;
    float progressValue = 0.f;
    std::function<void(AsyncOperation&)> completed;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

} // namespace engine
