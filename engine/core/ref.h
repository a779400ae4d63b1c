#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

// A weak handle to an object or component. Reads as null once the target is destroyed;
// dereferencing a null Ref throws MissingReference. Copying and testing cost no allocation.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {} // NOLINT
    Ref(T* target) // NOLINT: a raw pointer converts, as assignments in game code expect
    {
        if (target) {
            handle = static_cast<const Object*>(target)->handle();
            ptr = target;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) // NOLINT
    {
    }

    T* Get() const { return handle && handle->object ? ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    operator T*() const { return Get(); } // NOLINT: lets a Ref pass where a pointer is taken

    void Reset()
    {
        handle.reset();
        ptr = nullptr;
    }

    template <class U>
    bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    // Dynamic cast; null when the target is not a U.
    template <class U>
    Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

private:
    T& Deref() const
    {
        T* p = Get();
        if (!p)
            throw MissingReference(handle ? "The object of this reference has been destroyed"
                                          : "The reference has not been assigned");
        return *p;
    }

    std::shared_ptr<ObjectHandle> handle;
    T* ptr = nullptr;
};

} // namespace engine
