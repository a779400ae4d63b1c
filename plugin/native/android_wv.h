#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/services/native.h"

namespace ZorvikPlugin::WebView {

// What the web view asks before it loads an address: the address to load, or none to load nothing.
using RedirectFunction = std::function<std::optional<std::string>(std::string)>;

// The game's side of the native web-view callback; called on a thread of the native part.
// NOTE: `redirect` and `closeBrowserHandler` run on that thread too: they touch no world state.
class WebViewCallback : public engine::NativeWebViewListener {
public:
    // Logs "Redirecting to " and the address (handed to the frame loop) and answers `redirect`'s
    // answer. Without a redirect function nothing loads: no page was vetted.
    std::optional<std::string> redirectURL(std::string url) override;
    // The result code goes to `closeBrowserHandler`.
    void closeBrowserView(int resultCode) override;

    std::function<void(int)> closeBrowserHandler;
    std::function<void(std::string)> urlHandler; // kept for the caller; the native side never reports one
    RedirectFunction redirect;
};

// The web-view bridge.
class AndroidWV {
public:
    // The page is prepared and stays hidden; `handler` is kept as the callback's urlHandler.
    void loadWebView(std::string url, int pixelShift, RedirectFunction redirect, std::function<void(std::string)> handler);
    void displayWebView();
    void closeWebView();
    // The same through the native browser view.
    void openWebView(std::string url, int pixelScale, RedirectFunction redirect, std::function<void(std::string)> handler);
    void closeWebView(std::function<void(int)> closeHandler);
};

} // namespace ZorvikPlugin::WebView
