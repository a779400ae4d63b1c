/*
 * Forwards load, display and close to the native view in webView; loading passes a shift of 0 and
 * moves both callbacks on.
 */
#include "plugin/web_view_manager.h"

#include <utility>

namespace ZorvikPlugin::WebView {

void WebViewManager::loadWebView(const std::string& url, RedirectFunction redirect,
                                 std::function<void(std::string)> handler)
{
    webView.loadWebView(url, 0, std::move(redirect), std::move(handler));
}

void WebViewManager::displayWebView() { webView.displayWebView(); }

void WebViewManager::closeWebView() { webView.closeWebView(); }

} // namespace ZorvikPlugin::WebView
