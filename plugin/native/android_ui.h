#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/services/native.h"

namespace ZorvikPlugin::UI {

// The game's side of the native alert callback. The native part calls it on a thread of its own:
// it logs "Button tapped: " and the text (the line is handed to the frame loop, whose log it is)
// and passes the text to `alertHandler` right there, on that thread.
// NOTE: so a handler touches no world state; it queues such work on engine::MainThreadQueue.
class DialogCallback : public engine::NativeAlertListener {
public:
    explicit DialogCallback(std::function<void(std::string)> handler);
    void onButtonTapped(std::string text) override;

    std::function<void(std::string)> alertHandler;
};

// The alert bridge: each call wraps its handler in a new DialogCallback and calls the native method
// of the same name with the same arguments.
class AndroidUI {
public:
    // Title, message, then one text per button.
    void showDialog(std::vector<std::string> strings, std::function<void(std::string)> handler);
    void showParentalDialog(std::vector<std::string> strings, std::function<void(std::string)> handler);
    void showConsentDialog(std::string serviceUrl, std::string privacyUrl, std::function<void(std::string)> handler);
    void showConsentUpdateDialog(std::string url, std::string status, std::function<void(std::string)> handler);
    void sendEmail(std::string body, std::string subject, std::string recipient);
};

} // namespace ZorvikPlugin::UI
