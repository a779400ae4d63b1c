#pragma once

#include <functional>
#include <string>

#include "plugin/native/android_wv.h"
#include "plugin/plugin_event.h"

namespace ZorvikPlugin::WebView {

// The web-view facade: a page prepared hidden, then shown, then closed.
class WebViewManager {
public:
    // Pixel shift 0; `redirect` is asked (on the native part's thread) before every address loads.
    void loadWebView(const std::string& url, RedirectFunction redirect, std::function<void(std::string)> handler);
    void displayWebView();
    void closeWebView();

    AndroidWV webView;
    Event<bool> webViewClosed; // nothing raises it: the cross-promotion's close reaches the root's
};

} // namespace ZorvikPlugin::WebView
