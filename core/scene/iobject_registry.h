#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/registry.h"

class IObject;

// The host's draggable objects by touch-collider instance id, ascending: a sorted vector walked
// every frame, in id order, without a copy.
//
// Traps it handles:
// - A walk's callback may register, unregister or destroy objects. A walk sees the registry as it
//   was when it began: an object registered meanwhile waits for the next walk, one taken out before
//   its turn is skipped. Nothing is copied until the first change made during a walk; that change
//   copies the part not walked yet, and the walk finishes over the copy, checking each entry
//   against the registry again (the cost of the old per-frame snapshot, paid only in such a frame).
// - Taking an object out leaves an empty slot (no shift under a running walk); empty slots are
//   dropped once they outnumber the live ones and no walk runs, so a scene's teardown stays linear.
// - Ids only grow, so a new object is an append; one that comes back (disabled and enabled again)
//   takes its old slot when that is still there.
// - An object destroyed without leaving reads as absent everywhere (its Ref is null).
//
// The frame walk (WalkActing) touches only the objects whose per-frame operation can do anything:
// those of a type that has its own (or of a type not registered through RegisterType, which might),
// and those held by a pointer. An idle object of the default operation costs one byte of a flag
// array, so a room's frame does not grow with its resting toys.
class IObjectRegistry {
public:
    using Entry = std::pair<int, engine::Ref<IObject>>;

    // Over the live entries only.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        const_iterator() = default;
        const Entry& operator*() const { return *at; }
        const Entry* operator->() const { return &*at; }
        const_iterator& operator++()
        {
            ++at;
            Settle();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& o) const { return at == o.at; }

    private:
        friend class IObjectRegistry;
        using Base = std::vector<Entry>::const_iterator;
        const_iterator(Base position, Base last) : at(position), end(last) { Settle(); }
        void Settle()
        {
            while (at != end && !at->second)
                ++at;
        }
        Base at{};
        Base end{};
    };

    IObjectRegistry() = default;
    IObjectRegistry(const IObjectRegistry&) = delete;
    IObjectRegistry& operator=(const IObjectRegistry&) = delete;

    // Registers a draggable component type as ComponentRegistry::Register does, and notes whether
    // its per-frame operation is IObject's own: found from the type itself, so an override added to
    // the class later is seen without touching this line.
    template <class T>
    static void RegisterType(std::string name)
    {
        engine::ComponentRegistry::Register<T>(std::move(name));
        if constexpr (std::is_same_v<decltype(&T::IUpdate), void (IObject::*)()>)
            NoteDefaultUpdate(typeid(T));
    }
    // Whether objects of exactly this type run IObject's own per-frame operation (which acts only
    // while the object is held).
    static bool HasDefaultUpdate(const std::type_info& type);

    const_iterator begin() const { return {slots.begin(), slots.end()}; }
    const_iterator end() const { return {slots.end(), slots.end()}; }
    const_iterator find(int key) const;
    bool contains(int key) const { return find(key) != end(); }
    // A scan; for checks and tests, not the frame.
    std::size_t size() const;
    bool empty() const { return begin() == end(); }

    // Adds `object` under `key` unless a live entry holds the key already; answers whether it did.
    bool try_emplace(int key, IObject* object);
    void erase(const_iterator position);
    // The object under `key` has just been taken by a pointer: the frame walk visits it from now on
    // (and stops by itself once the object is let go).
    void MarkHeld(int key, const IObject* object);

    // Calls `fn` on each entry live when the walk began and still holding the same object at its
    // turn, in id order; stops at the first `fn` that answers true and answers whether one did.
    template <class F>
    bool Walk(F&& fn)
    {
        return Run(Visit::All, fn);
    }
    // The same walk over only the objects whose per-frame operation can act now (see above): what
    // each of them sees is what a walk of every object would show it.
    template <class F>
    bool WalkActing(F&& fn)
    {
        return Run(Visit::Acting, fn);
    }

private:
    enum class Visit { All, Acting };
    // Per slot, beside it: kept apart so that the frame walk over resting objects reads bytes only.
    enum Flag : std::uint8_t {
        OWN_UPDATE = 1, // its type has a per-frame operation of its own, or may have
        HELD = 2,       // taken by a pointer since the walk last found it idle
    };
    // One running walk. Before the first change during it, `next` indexes `slots`; after, `rest`
    // holds the entries it had still to visit and `next` indexes that.
    struct WalkState {
        Visit visit = Visit::All;
        std::size_t next = 0;
        bool copied = false;
        std::vector<Entry> rest;
    };
    // Pops the walk on every way out, a throwing callback included.
    struct WalkScope {
        IObjectRegistry& registry;
        WalkState& state;
        WalkScope(IObjectRegistry& r, WalkState& s) : registry(r), state(s) { r.walks.push_back(&s); }
        ~WalkScope() { registry.EndWalk(state); }
    };

    template <class F>
    bool Run(Visit visit, F& fn)
    {
        WalkState state;
        state.visit = visit;
        WalkScope scope(*this, state);
        while (IObject* o = NextOfWalk(state))
            if (fn(*o))
                return true;
        return false;
    }

    static void NoteDefaultUpdate(const std::type_info& type);
    std::size_t LowerBound(int key) const;
    // Gives every running walk its copy before the slots change.
    void BeforeChange();
    void EndWalk(WalkState& state);
    void MaybeCompact();
    // The next object of the walk to visit, or null when it is done.
    IObject* NextOfWalk(WalkState& state);
    // The first slot at or after `from` with any flag set, or the end.
    std::size_t NextFlagged(std::size_t from) const;
    // Whether the slot's object is one the walk visits now; clears a stale HELD on the way.
    IObject* Visitable(std::size_t index, Visit visit);

    std::vector<Entry> slots;         // sorted by key; an empty Ref marks an empty slot
    std::vector<std::uint8_t> flags;  // one per slot
    std::size_t emptied = 0;          // slots emptied since the last compaction
    std::vector<WalkState*> walks;    // running walks, innermost last
};
