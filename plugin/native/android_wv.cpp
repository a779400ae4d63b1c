/*
 * Drives two native web surfaces and routes their callbacks to functions supplied by the caller.
 * loadWebView, displayWebView and the closeWebView without arguments work on one; openWebView and
 * the closeWebView that takes a handler work on the browser view. The callback made for a page
 * answers redirects, while the one made for closing carries the result code, and the two are
 * separate objects.
 */
#include "plugin/native/android_wv.h"

#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/main_thread.h"
#include "plugin/native/native_plugin_manager.h"

namespace ZorvikPlugin::WebView {

std::optional<std::string> WebViewCallback::redirectURL(std::string url)
{
    engine::MainThreadQueue::Enqueue([line = "Redirecting to " + url] { engine::Log::Info(line); });
    if (!redirect)
        return std::nullopt;
    return redirect(std::move(url));
}

void WebViewCallback::closeBrowserView(int resultCode)
{
    if (closeBrowserHandler)
        closeBrowserHandler(resultCode);
}

namespace {

// closeBrowserHandler stays empty here, so a close reported to a page's callback is ignored.
std::shared_ptr<WebViewCallback> PageCallback(RedirectFunction redirect, std::function<void(std::string)> handler)
{
    auto callback = std::make_shared<WebViewCallback>();
    callback->urlHandler = std::move(handler);
    callback->redirect = std::move(redirect);
    return callback;
}

} // namespace

void AndroidWV::loadWebView(std::string url, int pixelShift, RedirectFunction redirect,
                            std::function<void(std::string)> handler)
{
    NativePluginManager::Instance().Call("loadWebView", {std::move(url)}, pixelShift,
                                         PageCallback(std::move(redirect), std::move(handler)));
}

void AndroidWV::displayWebView() { NativePluginManager::Instance().Call("displayWebView", {}); }

void AndroidWV::closeWebView() { NativePluginManager::Instance().Call("closeWebView", {}); }

void AndroidWV::openWebView(std::string url, int pixelScale, RedirectFunction redirect,
                            std::function<void(std::string)> handler)
{
    NativePluginManager::Instance().Call("showBrowserView", {std::move(url)}, pixelScale,
                                         PageCallback(std::move(redirect), std::move(handler)));
}

void AndroidWV::closeWebView(std::function<void(int)> closeHandler)
{
    // This callback has no redirect, so a redirect question put to it is answered with none. The 0
    // fills the number slot of the overload that takes a web-view listener.
    auto callback = std::make_shared<WebViewCallback>();
    callback->closeBrowserHandler = std::move(closeHandler);
    NativePluginManager::Instance().Call("closeBrowserView", {}, 0, std::move(callback));
}

} // namespace ZorvikPlugin::WebView
