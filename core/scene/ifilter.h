#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <vector>

// The kinds onto which an object may be released. A set of plain integers: the hover search asks
// it on every drag step, so it is a small sorted vector rather than a node-based set.
class IFilter {
public:
    void AddInteractors(std::span<const int> ids)
    {
        for (int id : ids) {
            auto it = std::lower_bound(interactors.begin(), interactors.end(), id);
            if (it == interactors.end() || *it != id)
                interactors.insert(it, id);
        }
    }
    void AddInteractors(std::initializer_list<int> ids) { AddInteractors(std::span<const int>(ids.begin(), ids.size())); }
    void RemoveInteractors(std::span<const int> ids)
    {
        for (int id : ids) {
            auto it = std::lower_bound(interactors.begin(), interactors.end(), id);
            if (it != interactors.end() && *it == id)
                interactors.erase(it);
        }
    }
    void RemoveInteractors(std::initializer_list<int> ids) { RemoveInteractors(std::span<const int>(ids.begin(), ids.size())); }
    void Reset() { interactors.clear(); }
    bool IsEmpty() const { return interactors.empty(); }
    bool IsMatch(int id) const { return std::binary_search(interactors.begin(), interactors.end(), id); }
    // Ascending.
    const std::vector<int>& Interactors() const { return interactors; }

private:
    std::vector<int> interactors;
};
