/*
 * Holds a single callback until completion: a later registration replaces the earlier one, and one
 * made after completion runs at once, unstored.
 */
#include "engine/core/async.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback)
{
    if (done) {
        if (callback)
            callback(*this);
        return;
    }
    completed = std::move(callback);
}

void AsyncOperation::Complete()
{
    if (done)
        return;
    done = true;
    progressValue = 1.f;
    if (auto cb = std::move(completed)) {
        completed = nullptr;
        cb(*this);
    }
}

} // namespace engine
