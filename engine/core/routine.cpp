/*
 * Runs coroutines across frames, with one RoutineState for each started routine. Start runs a
 * routine to its first wait, where Park records in the running state what it waits for and where
 * to resume. RunDue and RunEndOfFrame walk the list and Resume the routines whose condition holds.
 * Finish frees the coroutine frames, but the state stays listed until Compact runs outside a walk,
 * so references to states hold during one.
 */
#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "engine/core/access.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace engine {

namespace {
thread_local RoutineState* runningState = nullptr;
thread_local RoutineScheduler* runningScheduler = nullptr;

RoutineState& Expect()
{
    assert(runningState && "a wait was awaited outside a started routine");
    return *runningState;
}

void Park(std::coroutine_handle<> h, WaitKind kind)
{
    RoutineState& s = Expect();
    // This is the innermost coroutine that awaited, not the root, so a nested routine wakes where
    // it stopped.
    s.resumePoint = h;
    s.wait = kind;
    s.waitFrame = Time::frameCount();
    s.waitStart = Time::time();
}
} // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept
{
    // A nested routine hands control straight back to its waiting parent. A root has no
    // continuation, so control returns to Resume.
    if (auto c = h.promise().continuation)
        return c;
    return std::noop_coroutine();
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const { Park(h, WaitKind::NextFrame); }

void Seconds::await_suspend(std::coroutine_handle<> h) const
{
    Park(h, WaitKind::Seconds);
    Expect().waitSeconds = seconds;
    Expect().waitElapsed = 0;
}

void EndOfFrame::await_suspend(std::coroutine_handle<> h) const { Park(h, WaitKind::EndOfFrame); }

void Until::await_suspend(std::coroutine_handle<> h)
{
    Park(h, WaitKind::Until);
    Expect().predicate = std::move(predicate);
}

void AwaitOperation::await_suspend(std::coroutine_handle<> h)
{
    Park(h, WaitKind::Operation);
    Expect().op = std::move(op);
}

bool AwaitRoutine::await_ready() const noexcept
{
    // An empty handle has id 0, which is never issued, so awaiting it goes straight on, as does
    // awaiting an ended routine.
    auto* sch = RoutineScheduler::RunningScheduler();
    return !sch || !sch->IsRunning(other);
}

void AwaitRoutine::await_suspend(std::coroutine_handle<> h)
{
    Park(h, WaitKind::Routine);
    Expect().otherRoutine = other.Id();
}

RoutineState* RoutineScheduler::Running() { return runningState; }
RoutineScheduler* RoutineScheduler::RunningScheduler() { return runningScheduler; }

RoutineScheduler::~RoutineScheduler()
{
    // Frames are destroyed with their states; nothing resumes any more.
    for (auto& s : list)
        s->finished = true;
    list.clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine)
{
    if (!routine.Valid() || routine.Done())
        return {};
    auto state = std::make_unique<RoutineState>();
    state->id = nextId++;
    state->owner = owner;
    state->resumePoint = routine.Raw();
    state->root = std::move(routine);
    // The state itself stays put on the heap, so s and the byId pointer survive growth of the list
    // while the routine runs.
    RoutineState& s = *state;
    byId[s.id] = &s;
    list.push_back(std::move(state));
    if (owner)
        ++ComponentAccess::Life(*owner).routines;
    Resume(s);
    return s.finished ? RoutineHandle{} : RoutineHandle{s.id};
}

void RoutineScheduler::Resume(RoutineState& s)
{
    // Saved because the routine can call Start, which enters Resume again before this call
    // returns.
    RoutineState* prevState = runningState;
    RoutineScheduler* prevScheduler = runningScheduler;
    runningState = &s;
    runningScheduler = this;
    s.running = true;
    // The old wait is cleared before resuming, since the next one fills these same fields during
    // resume().
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    s.op.reset();
    s.resumePoint.resume();
    s.running = false;
    runningState = prevState;
    runningScheduler = prevScheduler;

    // Stop only marks a running routine, because destroying a coroutine that is not suspended is
    // undefined. By now it has suspended.
    if (s.finished) { // stopped while it ran
        Finish(s);
        return;
    }
    if (s.root.Done()) {
        // A nested routine's exception is rethrown in its parent; one that escapes the root has no
        // awaiter, so it is logged and only this routine ends.
        if (auto err = s.root.Raw().promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in routine: ") + e.what());
            } catch (...) {
                Log::Error("Exception in routine");
            }
        }
        s.finished = true;
        Finish(s);
    }
}

void RoutineScheduler::Finish(RoutineState& s)
{
    s.finished = true;
    if (s.owner) {
        --ComponentAccess::Life(*s.owner).routines;
        s.owner = nullptr;
    }
    // Removed before the frames go, so destructors of locals that query or stop this routine find
    // nothing.
    byId.erase(s.id);
    s.predicate = nullptr;
    s.op.reset();
    // NOTE: destroying the frames runs destructors of the routine's locals, which may start or stop
    // other routines; the state stays in the list (finished) until the next compaction.
    Routine dead = std::move(s.root);
    (void)dead;
}

void RoutineScheduler::Stop(RoutineHandle handle)
{
    auto it = byId.find(handle.Id());
    if (it == byId.end())
        return;
    RoutineState& s = *it->second;
    if (s.running) {
        s.finished = true; // torn down when it next suspends
        return;
    }
    Finish(s);
}

void RoutineScheduler::StopAll(Component* owner)
{
    if (!owner || ComponentAccess::Life(*owner).routines == 0)
        return;
    // Walked by index with a fresh size each time, because Finish can run destructors that start
    // routines and grow the list.
    for (size_t i = 0; i < list.size(); ++i) {
        RoutineState& s = *list[i];
        if (s.owner != owner || (s.finished && !s.running))
            continue;
        if (s.running)
            s.finished = true;
        else
            Finish(s);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const
{
    auto it = byId.find(handle.Id());
    return it != byId.end() && !it->second->finished;
}

int RoutineScheduler::count() const { return static_cast<int>(byId.size()); }

void RoutineScheduler::RunDue(int frame, float delta)
{
    // A depth count rather than a flag, so a walk inside another does not compact the list under
    // the outer one.
    ++walking;
    size_t n = list.size(); // routines started now wait at least until the next frame
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *list[i];
        if (s.finished || s.running)
            continue;
        bool due = false;
        switch (s.wait) {
        case WaitKind::NextFrame:
            due = frame > s.waitFrame;
            break;
        case WaitKind::Seconds:
            // Frame times are summed per wait, in float, as the game's own timers count them.
            if (frame > s.waitFrame) {
                // The parking frame's delta is not counted. Parked in frame 10 for 1 second with a
                // delta of 0.4, the sum goes 0.4, 0.8, 1.2 and the routine resumes in frame 13.
                s.waitElapsed += delta;
                due = s.waitElapsed >= s.waitSeconds;
            }
            break;
        case WaitKind::Until:
            due = frame > s.waitFrame && (!s.predicate || s.predicate());
            break;
        case WaitKind::Operation:
            due = frame > s.waitFrame && (!s.op || s.op->isDone());
            break;
        case WaitKind::Routine:
            // With no frame test, a waiter listed after the other routine resumes in the same walk
            // that ends it; one listed before it waits for the next walk.
            due = !IsRunning(RoutineHandle{s.otherRoutine});
            break;
        case WaitKind::EndOfFrame:
        case WaitKind::None:
            break;
        }
        if (due && !s.finished)
            Resume(s);
    }
    --walking;
    Compact();
}

void RoutineScheduler::RunEndOfFrame(int frame)
{
    ++walking;
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *list[i];
        // Unlike the later-frame tests in RunDue, >= lets a wait parked during this frame resume
        // in it. Each state is visited once, so awaiting EndOfFrame again lasts until the next
        // call.
        if (!s.finished && !s.running && s.wait == WaitKind::EndOfFrame && frame >= s.waitFrame)
            Resume(s);
    }
    --walking;
    Compact();
}

void RoutineScheduler::Compact()
{
    // Erasing during a walk would shift its indices and could destroy a state that a Resume
    // further up the stack still uses.
    if (walking)
        return;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& s) { return s->finished && !s->running; }),
               list.end());
}

} // namespace engine
