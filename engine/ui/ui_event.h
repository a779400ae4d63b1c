#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace engine {

// One call that a scene file binds to a UI event:
//   {"target": {"ref": id}, "method": "Name", "argument": "text" | 3 | 0.5}
// The target is a component (its method registered under that name is called) or an object (every
// component of it that registered the method, as SendMessage does). Without an argument the event's
// own value (a toggle's bool as 0/1, a slider's float, a field's text) is passed, when it has one.
struct PersistentCall {
    Ref<Object> target;
    std::string method;
    MessageArg argument;
};

// Runs one persistent call. A missing target or method is a content fault: one warning line, no call.
bool InvokePersistentCall(const PersistentCall& call, const MessageArg& eventValue);
// Logs an exception that escaped a run-time listener; the other listeners still run.
void LogListenerException(const char* what);

inline MessageArg ToMessageArg() { return {}; }
inline MessageArg ToMessageArg(bool v) { return v ? 1 : 0; }
inline MessageArg ToMessageArg(int v) { return v; }
inline MessageArg ToMessageArg(float v) { return v; }
inline MessageArg ToMessageArg(const std::string& v) { return v; }
template <class T>
MessageArg ToMessageArg(const T&)
{
    return {};
}

// The events of buttons, toggles, sliders and input fields. Persistent calls come from the scene
// file and are copied by Instantiate; run-time listeners belong to the code that added them and are
// not copied. Invoke runs the persistent calls first, then the listeners in the order added.
//
// A listener may add or remove listeners (itself included) while the event runs: removed ones are
// not called again, added ones first run on the next Invoke. No allocation per Invoke.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    std::vector<PersistentCall> persistentCalls;

    // Answers an id for RemoveListener; ids are never 0 and never reused by one event.
    int AddListener(Listener fn);
    // False when no live listener has the id.
    bool RemoveListener(int id);
    // Run-time listeners only: the calls set in the scene file stay.
    void RemoveAllListeners();
    int listenerCount() const;
    int GetPersistentEventCount() const { return static_cast<int>(persistentCalls.size()); }

    void Invoke(Args... args);

private:
    struct Entry {
        int id = 0; // 0: removed while the event ran; dropped once it has finished
        Listener fn;
    };
    void Compact();

    std::vector<Entry> listeners;
    std::vector<Entry> added; // added while the event ran
    int nextId = 1;
    int running = 0;
};

template <class... Args>
int UIEvent<Args...>::AddListener(Listener fn)
{
    int id = nextId++;
    // NOTE: appending to `listeners` while it is walked would move the function being run.
    (running ? added : listeners).push_back({id, std::move(fn)});
    return id;
}

template <class... Args>
bool UIEvent<Args...>::RemoveListener(int id)
{
    if (id == 0)
        return false;
    for (auto* list : {&listeners, &added})
        for (auto& e : *list)
            if (e.id == id) {
                e.id = 0; // the function may be running right now: it is destroyed after the walk
                if (!running)
                    Compact();
                return true;
            }
    return false;
}

template <class... Args>
void UIEvent<Args...>::RemoveAllListeners()
{
    for (auto& e : listeners)
        e.id = 0;
    added.clear();
    if (!running)
        Compact();
}

template <class... Args>
int UIEvent<Args...>::listenerCount() const
{
    int n = 0;
    for (const auto* list : {&listeners, &added})
        for (const auto& e : *list)
            n += e.id != 0;
    return n;
}

template <class... Args>
void UIEvent<Args...>::Invoke(Args... args)
{
    // Persistent calls are walked by index: a called method may add more of them.
    if (!persistentCalls.empty()) {
        MessageArg value = ToMessageArg(args...);
        for (size_t i = 0; i < persistentCalls.size(); ++i)
            InvokePersistentCall(persistentCalls[i], value);
    }
    ++running;
    size_t count = listeners.size();
    for (size_t i = 0; i < count; ++i) {
        if (listeners[i].id == 0)
            continue;
        try {
            listeners[i].fn(args...);
        } catch (const std::exception& e) {
            LogListenerException(e.what());
        } catch (...) {
            LogListenerException(nullptr);
        }
    }
    if (--running == 0)
        Compact();
}

template <class... Args>
void UIEvent<Args...>::Compact()
{
    std::erase_if(listeners, [](const Entry& e) { return e.id == 0; });
    for (auto& e : added)
        if (e.id != 0)
            listeners.push_back(std::move(e));
    added.clear();
}

// Reads one persistent call; false (with a problem reported) when the entry is unusable.
bool ReadPersistentCall(const JsonNode& j, PersistentCall& call, const FieldContext& ctx);
JsonNode WritePersistentCall(const PersistentCall& call);

// In files an event is the array of its persistent calls; an entry that cannot be used is reported
// and left out, the others load.
template <class... Args>
struct FieldTraits<UIEvent<Args...>> {
    static bool Read(const JsonNode& j, UIEvent<Args...>& v, const FieldContext& ctx)
    {
        if (j.IsNull()) {
            v.persistentCalls.clear();
            return true;
        }
        if (!j.IsArray())
            return false;
        std::vector<PersistentCall> calls;
        for (int i = 0; i < j.Count(); ++i) {
            PersistentCall call;
            if (ReadPersistentCall(j[i], call, ctx))
                calls.push_back(std::move(call));
        }
        v.persistentCalls = std::move(calls);
        return true;
    }
    static JsonNode Write(const UIEvent<Args...>& v)
    {
        JsonNode a = JsonNode::Array();
        for (const auto& c : v.persistentCalls)
            a.Add(WritePersistentCall(c));
        return a;
    }
    static void Copy(UIEvent<Args...>& d, const UIEvent<Args...>& s, const FieldContext& ctx)
    {
        d.persistentCalls.resize(s.persistentCalls.size());
        for (size_t i = 0; i < s.persistentCalls.size(); ++i) {
            FieldTraits<Ref<Object>>::Copy(d.persistentCalls[i].target, s.persistentCalls[i].target, ctx);
            d.persistentCalls[i].method = s.persistentCalls[i].method;
            d.persistentCalls[i].argument = s.persistentCalls[i].argument;
        }
    }
};

} // namespace engine
