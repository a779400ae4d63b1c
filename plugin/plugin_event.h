#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace ZorvikPlugin {

// An event of the plug-in layer (the web view's close, the ads wrapper's three): listeners are
// added and removed by the token Add answers and called in the order they were added. Raising walks
// a snapshot, so a listener may add others (those hear the next raise) or remove any (a removed one
// is not called again, even later in the same raise). Main thread only: native callbacks raise
// nothing themselves.
template <class... Args>
class Event {
public:
    int Add(std::function<void(Args...)> listener)
    {
        listeners.push_back({nextToken, std::move(listener)});
        return nextToken++;
    }
    void Remove(int token)
    {
        std::erase_if(listeners, [token](const Entry& e) { return e.token == token; });
    }
    int Count() const { return static_cast<int>(listeners.size()); }
    void Invoke(Args... args)
    {
        if (listeners.empty())
            return;
        std::vector<Entry> snapshot = listeners;
        for (auto& e : snapshot)
            if (e.fn && Has(e.token))
                e.fn(args...);
    }

private:
    bool Has(int token) const
    {
        for (const auto& e : listeners)
            if (e.token == token)
                return true;
        return false;
    }
    struct Entry {
        int token;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> listeners;
    int nextToken = 1;
};

} // namespace ZorvikPlugin
