#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// The device's alert callback. Method names are the native interface's, so the game's
// implementation reads like the device side.
// NOTE: called on a thread of the bridge, never the frame loop's: hand game work over through
// MainThreadQueue.
class NativeAlertListener {
public:
    virtual ~NativeAlertListener() = default;
    // The text of the button the player tapped.
    virtual void onButtonTapped(std::string text) = 0;
};

// The device's web-view callback. Same threading as NativeAlertListener.
class NativeWebViewListener {
public:
    virtual ~NativeWebViewListener() = default;
    // Asked before the web view loads an address: the address to load, or nullopt to load nothing.
    virtual std::optional<std::string> redirectURL(std::string url) = 0;
    virtual void closeBrowserView(int resultCode) = 0;
};

// One call into the native part, as made.
struct NativeCall {
    bool isStatic = false;
    bool isFieldWrite = false;       // a static field set: `method` names the field, args[0] is the value
    std::string className;
    std::string method;
    std::vector<std::string> args;   // string arguments in order; a string array is spread here
    int number = 0;                  // the int argument of the methods that take one (a pixel shift)
    std::shared_ptr<NativeAlertListener> alertListener;
    std::shared_ptr<NativeWebViewListener> webViewListener;
};

// The native plug-in: named classes and methods of the platform's native side.
class NativeBridge {
public:
    virtual ~NativeBridge() = default;

    void CallStatic(const std::string& className, const std::string& method, std::vector<std::string> args);
    // Sets a static field of a native class (the plug-in's activity before its instance is made).
    void SetStaticField(const std::string& className, const std::string& field, std::string value);
    void Call(const std::string& className, const std::string& method, std::vector<std::string> args,
              int number = 0);
    void Call(const std::string& className, const std::string& method, std::vector<std::string> args,
              std::shared_ptr<NativeAlertListener> listener);
    void Call(const std::string& className, const std::string& method, std::vector<std::string> args,
              int number, std::shared_ptr<NativeWebViewListener> listener);

    // The current bridge: a DesktopNativeBridge unless one was set. Set(nullptr) restores that one.
    static NativeBridge& Get();
    static void Set(std::shared_ptr<NativeBridge> bridge);

    // What the device's current activity is handed over as; the stand-in has none of its own.
    static constexpr const char* CURRENT_ACTIVITY = "currentActivity";

protected:
    virtual void Invoke(NativeCall call) = 0;
};

// Stands in for the device: records and logs every call, and answers alerts and web views on a
// worker thread of its own after a delay, as a player on the device would.
//  - A call with an alert listener is answered with a button: the scripted index for its dialog
//    title (the first argument) or its method, else button 0. With a string array of title,
//    message and buttons ("showDialog"), the answer is that button's text; otherwise the index
//    as text. A negative index never answers (a dialog left open).
//  - "loadWebView" and "showBrowserView" ask their listener's redirectURL for the address;
//    "closeBrowserView" answers its listener's closeBrowserView with 0.
//  - With HoldAlerts on (the runner: a window shows the alert, a script answers it), an alert with
//    button texts is not answered by the script above: it stays open until AnswerAlert picks one of
//    its buttons, as the player would, and the answer then comes at once on the worker thread.
class DesktopNativeBridge : public NativeBridge {
public:
    DesktopNativeBridge();
    ~DesktopNativeBridge() override;

    // Every call so far, in order. A copy: listeners may call in from the worker thread.
    std::vector<NativeCall> Calls() const;
    void ClearCalls();

    void ScriptAnswer(const std::string& titleOrMethod, int buttonIndex);
    void ClearScript();
    // Seconds between a call and its answer (0.2 by default); 0 answers as soon as the worker runs.
    void SetAnswerDelay(float seconds);

    // The player follows a link inside the open web view: its listener's redirectURL is asked.
    // Answers false when no web view was loaded.
    bool FollowWebViewLink(const std::string& url);
    // The address the web view holds (prepared or shown), empty when closed.
    std::string WebViewUrl() const;
    bool WebViewShown() const;

    // Waits until every answer already due has been delivered (bounded). Answers true when idle.
    bool WaitIdle(std::chrono::milliseconds timeout);

    // An alert waiting for the player, as it stands on the screen.
    struct OpenAlert {
        int id = 0;
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };
    void SetHoldAlerts(bool hold);
    bool HoldAlerts() const;
    // The alerts held open, oldest first; the last one is on top.
    std::vector<OpenAlert> OpenAlerts() const;
    // Taps button `index` of the alert on top: it closes and its listener gets the button's text.
    // False, with nothing changed, when no alert is open or it has no such button.
    bool AnswerAlert(int index);

protected:
    void Invoke(NativeCall call) override;

private:
    struct Job {
        std::chrono::steady_clock::time_point due;
        std::uint64_t order = 0;
        std::function<void()> run;
    };

    // After the answer delay unless told otherwise.
    void Schedule(std::function<void()> run, std::optional<std::chrono::milliseconds> after = std::nullopt);
    void AskRedirect(std::shared_ptr<NativeWebViewListener> listener, std::string url);
    void WorkerLoop();

    void LogLine(std::string line);

    mutable std::mutex mutex; // guards everything below
    std::vector<NativeCall> calls;
    std::condition_variable wake;
    std::condition_variable idle;
    std::map<std::string, int> script;
    std::chrono::milliseconds delay{200};
    std::vector<Job> jobs;
    std::uint64_t nextOrder = 0;
    int runningJobs = 0;
    bool stopping = false;
    std::shared_ptr<NativeWebViewListener> webViewListener;
    bool holdAlerts = false;
    struct HeldAlert {
        OpenAlert shown;
        std::shared_ptr<NativeAlertListener> listener;
    };
    std::vector<HeldAlert> heldAlerts;
    int nextAlertId = 1;
    std::string webViewUrl;
    bool webViewShown = false;
    std::thread worker; // started on the first answer; last member, so it starts after the rest exists
};

} // namespace engine
