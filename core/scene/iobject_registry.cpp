#include "core/scene/iobject_registry.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <typeindex>
#include <unordered_set>

#include "core/scene/iobject.h"

namespace {
// Below this many emptied slots a compaction is not worth its pass.
constexpr std::size_t COMPACT_FLOOR = 32;

std::unordered_set<std::type_index>& DefaultUpdateTypes()
{
    static std::unordered_set<std::type_index> types;
    return types;
}
} // namespace

void IObjectRegistry::NoteDefaultUpdate(const std::type_info& type) { DefaultUpdateTypes().insert(type); }

bool IObjectRegistry::HasDefaultUpdate(const std::type_info& type) { return DefaultUpdateTypes().contains(type); }

std::size_t IObjectRegistry::LowerBound(int key) const
{
    auto it = std::lower_bound(slots.begin(), slots.end(), key, [](const Entry& e, int k) { return e.first < k; });
    return static_cast<std::size_t>(it - slots.begin());
}

IObjectRegistry::const_iterator IObjectRegistry::find(int key) const
{
    std::size_t i = LowerBound(key);
    if (i == slots.size() || slots[i].first != key || !slots[i].second)
        return end();
    return {slots.begin() + static_cast<std::ptrdiff_t>(i), slots.end()};
}

std::size_t IObjectRegistry::size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }

bool IObjectRegistry::try_emplace(int key, IObject* object)
{
    if (!object)
        return false;
    std::uint8_t f = (HasDefaultUpdate(typeid(*object)) ? 0 : OWN_UPDATE) | (object->IsSelected() ? HELD : 0);
    std::size_t i = LowerBound(key);
    if (i < slots.size() && slots[i].first == key) {
        if (slots[i].second)
            return false;
        BeforeChange();
        slots[i].second = object;
        flags[i] = f;
        return true;
    }
    BeforeChange();
    slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(i), Entry(key, object));
    flags.insert(flags.begin() + static_cast<std::ptrdiff_t>(i), f);
    return true;
}

void IObjectRegistry::erase(const_iterator position)
{
    if (position == end())
        return;
    auto i = static_cast<std::size_t>(position.at - slots.cbegin());
    BeforeChange();
    slots[i].second.Reset();
    flags[i] = 0;
    ++emptied;
    MaybeCompact();
}

void IObjectRegistry::MarkHeld(int key, const IObject* object)
{
    std::size_t i = LowerBound(key);
    if (i < slots.size() && slots[i].first == key && slots[i].second.Get() == object)
        flags[i] |= HELD;
}

void IObjectRegistry::BeforeChange()
{
    for (WalkState* w : walks) {
        if (w->copied)
            continue;
        // Nothing changed since this walk began, so what it has still to visit is exactly slots[next..].
        w->rest.assign(slots.begin() + static_cast<std::ptrdiff_t>(w->next), slots.end());
        w->next = 0;
        w->copied = true;
    }
}

IObject* IObjectRegistry::Visitable(std::size_t index, Visit visit)
{
    IObject* o = slots[index].second.Get();
    if (!o || visit == Visit::All || (flags[index] & OWN_UPDATE))
        return o;
    // NOTE: IObject's own per-frame operation does nothing unless the object is held; one let go
    // since it was marked is dropped from the walk here, the first time the walk finds it idle.
    if ((flags[index] & HELD) && o->IsSelected())
        return o;
    flags[index] &= static_cast<std::uint8_t>(~HELD);
    return nullptr;
}

std::size_t IObjectRegistry::NextFlagged(std::size_t from) const
{
    // Eight resting slots at a time: a room at rest costs the frame a fraction of a nanosecond a toy.
    const std::size_t n = flags.size();
    std::size_t i = from;
    for (std::uint64_t word; i + sizeof word <= n; i += sizeof word) {
        std::memcpy(&word, flags.data() + i, sizeof word);
        if (word != 0)
            break;
    }
    while (i < n && flags[i] == 0)
        ++i;
    return i;
}

IObject* IObjectRegistry::NextOfWalk(WalkState& state)
{
    while (!state.copied && state.next < slots.size()) {
        std::size_t i = state.visit == Visit::Acting ? NextFlagged(state.next) : state.next;
        state.next = i + 1;
        if (i == slots.size())
            break;
        if (IObject* o = Visitable(i, state.visit))
            return o;
    }
    while (state.copied && state.next < state.rest.size()) {
        const Entry& e = state.rest[state.next++];
        IObject* was = e.second.Get();
        if (!was)
            continue;
        std::size_t i = LowerBound(e.first);
        if (i == slots.size() || slots[i].first != e.first || slots[i].second.Get() != was)
            continue;
        if (IObject* o = Visitable(i, state.visit))
            return o;
    }
    return nullptr;
}

void IObjectRegistry::EndWalk(WalkState& state)
{
    // Walks end innermost first: a callback's own walk is over before the callback returns.
    assert(!walks.empty() && walks.back() == &state);
    (void)state;
    walks.pop_back();
    MaybeCompact();
}

void IObjectRegistry::MaybeCompact()
{
    if (!walks.empty() || emptied < COMPACT_FLOOR || emptied * 2 < slots.size())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].second)
            continue;
        if (kept != i) {
            slots[kept] = std::move(slots[i]);
            flags[kept] = flags[i];
        }
        ++kept;
    }
    slots.resize(kept);
    flags.resize(kept);
    emptied = 0;
}
