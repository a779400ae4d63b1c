#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/async.h"
#include "engine/core/routine.h"

namespace engine {

class Component;

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, Until, Operation, Routine };

// One started routine: its frames, what it waits for and where to resume it.
struct RoutineState {
    int id = 0;
    Component* owner = nullptr;
    Routine root;
    std::coroutine_handle<> resumePoint;
    WaitKind wait = WaitKind::None;
    int waitFrame = 0;
    float waitStart = 0;
    float waitSeconds = 0;
    float waitElapsed = 0;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> op;
    int otherRoutine = 0;
    bool running = false;
    bool finished = false;
};

// Runs routines in the order they were started.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    int count() const;

    void RunDue(int frame, float delta);   // after the each-frame hooks
    void RunEndOfFrame(int frame);

    // The routine being resumed right now (the waits register themselves with it).
    static RoutineState* Running();
    static RoutineScheduler* RunningScheduler();

private:
    void Resume(RoutineState& s);
    void Finish(RoutineState& s);
    void Compact();

    std::vector<std::unique_ptr<RoutineState>> list;
    std::unordered_map<int, RoutineState*> byId;
    int nextId = 1;
    int walking = 0;
};

} // namespace engine
