#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Library {

// An event without arguments: listeners are added and removed by the token Add answers, and are
// called in the order they were added. Raising walks a snapshot, so a listener may remove itself
// or add others (those are called from the next raise on).
class ActionEvent {
public:
    int Add(std::function<void()> listener)
    {
        listeners.push_back({nextToken, std::move(listener)});
        return nextToken++;
    }
    void Remove(int token) { std::erase_if(listeners, [token](const Entry& e) { return e.token == token; }); }
    int Count() const { return static_cast<int>(listeners.size()); }
    void Invoke()
    {
        if (listeners.empty())
            return;
        auto snapshot = listeners;
        for (auto& e : snapshot)
            if (e.fn)
                e.fn();
    }

private:
    struct Entry {
        int token;
        std::function<void()> fn;
    };
    std::vector<Entry> listeners;
    int nextToken = 1;
};

} // namespace Library
