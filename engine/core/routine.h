#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/async.h"

namespace engine {

class Component;
struct RoutineState;

// The return type of a resumable routine. Lazy: nothing runs until StartCoroutine (which runs it up
// to its first wait) or until another routine co_awaits it (nested: it then runs inside its parent,
// and an exception that escapes it reaches the parent at the co_await).
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        promise_type() = default;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() { error = std::current_exception(); }

        std::exception_ptr error;
        std::coroutine_handle<> continuation;
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o) {
            Destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return !handle || handle.done(); }

    // Awaiting a routine runs it nested.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept
    {
        handle.promise().continuation = parent;
        return handle;
    }
    void await_resume() const
    {
        if (handle && handle.promise().error)
            std::rethrow_exception(handle.promise().error);
    }

    Handle Raw() const { return handle; }

private:
    explicit Routine(Handle h) : handle(h) {}
    void Destroy()
    {
        if (handle)
            handle.destroy();
        handle = {};
    }

    Handle handle;
};

// What StartCoroutine answers. Empty when nothing was started. Stopping an empty or finished handle
// is harmless.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(int id_) : id(id_) {}
    int Id() const { return id; }
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    int id = 0;
};

// Waits. Each suspends the running routine until its condition holds; the routine scheduler checks
// them once a frame, after the each-frame hooks.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first frame at which `seconds` of frame time have passed; 0 or less resumes next frame.
struct Seconds {
    float seconds = 0;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes after this frame's late hooks and drawing.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first later frame at which the predicate holds.
struct Until {
    std::function<bool()> predicate;
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

// Awaiting an asynchronous operation resumes in the first frame after it completes.
struct AwaitOperation {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

template <class T, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, T>>>
AwaitOperation operator co_await(std::shared_ptr<T> op)
{
    return AwaitOperation{std::move(op)};
}

// Awaiting another started routine waits until it has ended.
struct AwaitRoutine {
    RoutineHandle other;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
inline AwaitRoutine operator co_await(RoutineHandle h) { return AwaitRoutine{h}; }

} // namespace engine
