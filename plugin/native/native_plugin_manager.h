#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/native.h"

namespace ZorvikPlugin {

// One bridge's hold on the native plug-in class and its single instance. On its first call it finds
// the class, hands it the device's current activity (its static `mainActivity`) and asks the class
// for its instance (static `getInstance`, no arguments); every later call reuses that instance. Each
// bridge keeps a hold of its own, so the alert side binds on its first alert and the web-view side on
// its first page, whichever comes first.
//
// Safe from any thread: the cross-promotion closes its web view from inside a native callback.
class NativePluginBinding {
public:
    static constexpr const char* CLASS_NAME = "com.zorvik.plugin.ZorvikPlugin";

    void Call(const std::string& method, std::vector<std::string> args);
    void Call(const std::string& method, std::vector<std::string> args, int number);
    void Call(const std::string& method, std::vector<std::string> args,
              std::shared_ptr<engine::NativeAlertListener> listener);
    void Call(const std::string& method, std::vector<std::string> args, int number,
              std::shared_ptr<engine::NativeWebViewListener> listener);

    bool IsBound() const;
    // The next call binds again (tests: each case has a bridge of its own).
    void Forget();

private:
    void Bind();

    mutable std::mutex mutex;
    bool bound = false;
};

namespace UI {
// The alert bridge's hold on the native plug-in.
class NativePluginManager : public NativePluginBinding {
public:
    static NativePluginManager& Instance();
};
} // namespace UI

namespace WebView {
// The web-view bridge's hold on the native plug-in.
class NativePluginManager : public NativePluginBinding {
public:
    static NativePluginManager& Instance();
};
} // namespace WebView

} // namespace ZorvikPlugin
