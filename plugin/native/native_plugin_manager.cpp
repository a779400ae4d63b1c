/*
 * Binds to the native plug-in class on first use and forwards method calls to it. The Call
 * overloads bind first and then differ in what they pass on besides the strings: a number, a
 * listener, both or neither. The mutex guards the bound flag and the binding, not the forwarded
 * call.
 */
#include "plugin/native/native_plugin_manager.h"

#include <utility>

namespace ZorvikPlugin {

void NativePluginBinding::Bind()
{
    // NOTE: the bridge is called under the lock: two threads binding at once would make two
    // instances on the device, and the plug-in keeps one.
    std::lock_guard lock(mutex);
    if (bound)
        return;
    engine::NativeBridge& bridge = engine::NativeBridge::Get();
    bridge.SetStaticField(CLASS_NAME, "mainActivity", engine::NativeBridge::CURRENT_ACTIVITY);
    bridge.CallStatic(CLASS_NAME, "getInstance", {});
    // Set last, so that if a bridge call above throws, the next Call tries the whole binding
    // again.
    bound = true;
}

void NativePluginBinding::Call(const std::string& method, std::vector<std::string> args)
{
    // Bind has released the mutex when it returns, so a callback that comes back in here during
    // the native call does not block on the non-recursive lock.
    Bind();
    engine::NativeBridge::Get().Call(CLASS_NAME, method, std::move(args));
}

void NativePluginBinding::Call(const std::string& method, std::vector<std::string> args, int number)
{
    Bind();
    engine::NativeBridge::Get().Call(CLASS_NAME, method, std::move(args), number);
}

void NativePluginBinding::Call(const std::string& method, std::vector<std::string> args,
                               std::shared_ptr<engine::NativeAlertListener> listener)
{
    Bind();
    engine::NativeBridge::Get().Call(CLASS_NAME, method, std::move(args), std::move(listener));
}

void NativePluginBinding::Call(const std::string& method, std::vector<std::string> args, int number,
                               std::shared_ptr<engine::NativeWebViewListener> listener)
{
    Bind();
    engine::NativeBridge::Get().Call(CLASS_NAME, method, std::move(args), number, std::move(listener));
}

bool NativePluginBinding::IsBound() const
{
    std::lock_guard lock(mutex);
    return bound;
}

void NativePluginBinding::Forget()
{
    std::lock_guard lock(mutex);
    bound = false;
}

UI::NativePluginManager& UI::NativePluginManager::Instance()
{
    // UI and WebView each have a static of their own, so binding one leaves the other unbound.
    static NativePluginManager manager;
    return manager;
}

WebView::NativePluginManager& WebView::NativePluginManager::Instance()
{
    static NativePluginManager manager;
    return manager;
}

} // namespace ZorvikPlugin
