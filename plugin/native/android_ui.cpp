/*
 * Forwards alert and e-mail requests to the Android plug-in and carries the tapped button's text
 * back. The dialog methods move their arguments into a list of strings and wrap the handler in a
 * shared DialogCallback for the native call; the answer comes in through onButtonTapped. Nothing
 * here keeps the callback, so its lifetime rests with whoever holds the pointer passed on.
 */
#include "plugin/native/android_ui.h"

#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "engine/services/main_thread.h"
#include "plugin/native/native_plugin_manager.h"

namespace ZorvikPlugin::UI {

DialogCallback::DialogCallback(std::function<void(std::string)> handler) : alertHandler(std::move(handler)) {}

void DialogCallback::onButtonTapped(std::string text)
{
    // The log line is built from the text before the text is moved into the handler below; in the
    // other order it could come out empty.
    engine::MainThreadQueue::Enqueue([line = "Button tapped: " + text] { engine::Log::Info(line); });
    if (alertHandler)
        alertHandler(std::move(text));
}

void AndroidUI::showDialog(std::vector<std::string> strings, std::function<void(std::string)> handler)
{
    NativePluginManager::Instance().Call("showDialog", std::move(strings),
                                         std::make_shared<DialogCallback>(std::move(handler)));
}

void AndroidUI::showParentalDialog(std::vector<std::string> strings, std::function<void(std::string)> handler)
{
    NativePluginManager::Instance().Call("showParentalDialog", std::move(strings),
                                         std::make_shared<DialogCallback>(std::move(handler)));
}

void AndroidUI::showConsentDialog(std::string serviceUrl, std::string privacyUrl,
                                  std::function<void(std::string)> handler)
{
    // The list is positional: the service address first, then the privacy address.
    NativePluginManager::Instance().Call("showConsentDialog", {std::move(serviceUrl), std::move(privacyUrl)},
                                         std::make_shared<DialogCallback>(std::move(handler)));
}

void AndroidUI::showConsentUpdateDialog(std::string url, std::string status, std::function<void(std::string)> handler)
{
    NativePluginManager::Instance().Call("showConsentUpdateDialog", {std::move(url), std::move(status)},
                                         std::make_shared<DialogCallback>(std::move(handler)));
}

// No listener goes with this call, so the caller gets no result back.
void AndroidUI::sendEmail(std::string body, std::string subject, std::string recipient)
{
    engine::Log::Info("sendEmail android ui");
    NativePluginManager::Instance().Call("sendEmail", {std::move(body), std::move(subject), std::move(recipient)});
}

} // namespace ZorvikPlugin::UI
