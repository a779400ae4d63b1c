#pragma once

#include <memory>
#include <utility>

namespace engine {

// Where a replaceable platform service lives: the one set (a device's, a test's), else a `Default`
// (the desktop stand-in) made on first use. Set(nullptr) brings the default back; the default
// keeps its state across that, as a process keeps its desktop services.
template <class Service, class Default>
class ServiceSlot {
public:
    static Service& Get()
    {
        auto& current = Current();
        return current ? *current : DefaultService();
    }
    static void Set(std::shared_ptr<Service> service) { Current() = std::move(service); }

private:
    static std::shared_ptr<Service>& Current()
    {
        static std::shared_ptr<Service> current;
        return current;
    }
    static Default& DefaultService()
    {
        static Default service;
        return service;
    }
};

} // namespace engine
