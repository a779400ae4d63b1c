/*
 * Turns calls on named native classes into NativeCall records and, on the desktop, plays the
 * device's part in answering them. Each public call form of NativeBridge fills a record and passes
 * it to the virtual Invoke. The desktop Invoke logs and records the call, then holds an alert
 * open, schedules an answer or updates the web-view state. Scheduled answers are jobs that one
 * worker thread runs in order of due time, so listeners are called there and not on the caller's
 * thread. One non-recursive mutex guards the shared state, so it must be released before a
 * listener, LogLine or Schedule is called.
 */
#include "engine/services/native.h"

#include "engine/core/log.h"
#include "engine/services/main_thread.h"
#include "engine/services/service_slot.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using BridgeSlot = ServiceSlot<NativeBridge, DesktopNativeBridge>;

// Builds the log text: arguments "a" and "b" with number 5 end in "(a, b, 5)". A number of 0 is
// left out, since that is also the value of a call that passes none.
std::string Describe(const NativeCall& call)
{
    if (call.isFieldWrite)
        return "Native field: " + call.className + "." + call.method + " = " + (call.args.empty() ? "" : call.args[0]);
    std::string line = "Native call: " + call.className + "." + call.method + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i)
        line += (i ? ", " : "") + call.args[i];
    if (call.number != 0)
        line += (call.args.empty() ? "" : ", ") + std::to_string(call.number);
    return line + ")";
}

// Dialogs whose string array holds title, message and then one text per button.
bool HasButtonTexts(const std::string& method) { return method == "showDialog" || method == "showParentalDialog"; }

} // namespace

// --- NativeBridge ----------------------------------------------------------------------------

void NativeBridge::CallStatic(const std::string& className, const std::string& method, std::vector<std::string> args)
{
    NativeCall call;
    call.isStatic = true;
    call.className = className;
    call.method = method;
    call.args = std::move(args);
    Invoke(std::move(call));
}

void NativeBridge::SetStaticField(const std::string& className, const std::string& field, std::string value)
{
    NativeCall call;
    call.isStatic = true;
    call.isFieldWrite = true;
    call.className = className;
    call.method = field;
    call.args.push_back(std::move(value));
    Invoke(std::move(call));
}

void NativeBridge::Call(const std::string& className, const std::string& method, std::vector<std::string> args,
                        int number)
{
    NativeCall call;
    call.className = className;
    call.method = method;
    call.args = std::move(args);
    call.number = number;
    Invoke(std::move(call));
}

void NativeBridge::Call(const std::string& className, const std::string& method, std::vector<std::string> args,
                        std::shared_ptr<NativeAlertListener> listener)
{
    NativeCall call;
    call.className = className;
    call.method = method;
    call.args = std::move(args);
    call.alertListener = std::move(listener);
    Invoke(std::move(call));
}

void NativeBridge::Call(const std::string& className, const std::string& method, std::vector<std::string> args,
                        int number, std::shared_ptr<NativeWebViewListener> listener)
{
    NativeCall call;
    call.className = className;
    call.method = method;
    call.args = std::move(args);
    call.number = number;
    call.webViewListener = std::move(listener);
    Invoke(std::move(call));
}

NativeBridge& NativeBridge::Get() { return BridgeSlot::Get(); }

void NativeBridge::Set(std::shared_ptr<NativeBridge> bridge) { BridgeSlot::Set(std::move(bridge)); }

// --- DesktopNativeBridge ---------------------------------------------------------------------

DesktopNativeBridge::DesktopNativeBridge() = default;

DesktopNativeBridge::~DesktopNativeBridge()
{
    {
        // Setting the flag under the lock keeps the worker from missing it between testing
        // stopping and starting to wait.
        std::lock_guard lock(mutex);
        stopping = true;
        jobs.clear(); // answers not given by now are dropped, as when the app dies with a dialog open
    }
    // A job already running is finished before the join returns, and the members it uses exist
    // until then.
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

std::vector<NativeCall> DesktopNativeBridge::Calls() const
{
    std::lock_guard lock(mutex);
    return calls;
}

void DesktopNativeBridge::ClearCalls()
{
    std::lock_guard lock(mutex);
    calls.clear();
}

void DesktopNativeBridge::ScriptAnswer(const std::string& titleOrMethod, int buttonIndex)
{
    std::lock_guard lock(mutex);
    script[titleOrMethod] = buttonIndex;
}

void DesktopNativeBridge::ClearScript()
{
    std::lock_guard lock(mutex);
    script.clear();
}

void DesktopNativeBridge::SetAnswerDelay(float seconds)
{
    std::lock_guard lock(mutex);
    // Negative, infinite and NaN delays become 0, and 0.25 becomes 250 ms. Jobs already scheduled
    // keep their due time, because Schedule computes it when they are added.
    const float s = std::isfinite(seconds) ? std::max(0.f, seconds) : 0.f;
    delay = std::chrono::milliseconds(std::lround(s * 1000.f));
}

bool DesktopNativeBridge::FollowWebViewLink(const std::string& url)
{
    std::shared_ptr<NativeWebViewListener> listener;
    {
        // Only the pointer is copied under the lock, because AskRedirect takes the mutex again
        // through Schedule.
        std::lock_guard lock(mutex);
        listener = webViewListener;
    }
    if (!listener)
        return false;
    AskRedirect(std::move(listener), url);
    return true;
}

std::string DesktopNativeBridge::WebViewUrl() const
{
    std::lock_guard lock(mutex);
    return webViewUrl;
}

bool DesktopNativeBridge::WebViewShown() const
{
    std::lock_guard lock(mutex);
    return webViewShown;
}

void DesktopNativeBridge::SetHoldAlerts(bool hold)
{
    std::lock_guard lock(mutex);
    // Affects only later calls: an answer already scheduled from the script still arrives after
    // holding is turned on.
    holdAlerts = hold;
    if (!hold)
        heldAlerts.clear(); // dropped unanswered, as alerts are when the app dies
}

bool DesktopNativeBridge::HoldAlerts() const
{
    std::lock_guard lock(mutex);
    return holdAlerts;
}

std::vector<DesktopNativeBridge::OpenAlert> DesktopNativeBridge::OpenAlerts() const
{
    std::lock_guard lock(mutex);
    std::vector<OpenAlert> out;
    out.reserve(heldAlerts.size());
    for (const auto& held : heldAlerts)
        out.push_back(held.shown);
    return out;
}

bool DesktopNativeBridge::AnswerAlert(int index)
{
    std::shared_ptr<NativeAlertListener> listener;
    std::string answer;
    {
        std::lock_guard lock(mutex);
        if (heldAlerts.empty())
            return false;
        const HeldAlert& top = heldAlerts.back();
        if (index < 0 || static_cast<std::size_t>(index) >= top.shown.buttons.size())
            return false;
        // Both values are copied out before pop_back, which destroys the alert that top refers to.
        listener = top.listener;
        answer = top.shown.buttons[static_cast<std::size_t>(index)];
        heldAlerts.pop_back();
    }
    LogLine("Native alert answered: " + answer);
    // The zero delay replaces the configured one, as the choice is already made. The listener
    // still runs on the worker thread, so this function can return before it is called.
    Schedule([listener, answer] { listener->onButtonTapped(answer); }, std::chrono::milliseconds(0));
    return true;
}

bool DesktopNativeBridge::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    // Jobs that are not yet due count too, so the timeout must cover the answer delay. Held alerts
    // do not count, as they become jobs only when answered. Called from inside a job, this runs
    // into the timeout, because that job is itself counted as running.
    return idle.wait_for(lock, timeout, [&] { return jobs.empty() && runningJobs == 0; });
}

void DesktopNativeBridge::Invoke(NativeCall call)
{
    LogLine(Describe(call));
    int button = 0;
    {
        std::lock_guard lock(mutex);
        // Stored as a copy, since the rest of the function still reads the call.
        calls.push_back(call);
        // An alert that shows its buttons waits for the player; one without (a consent form) has
        // nothing to click here and is answered as scripted.
        if (call.alertListener && holdAlerts && HasButtonTexts(call.method) && call.args.size() > 2) {
            OpenAlert shown;
            shown.id = nextAlertId++;
            shown.title = call.args[0];
            shown.message = call.args[1];
            shown.buttons.assign(call.args.begin() + 2, call.args.end());
            heldAlerts.push_back({std::move(shown), call.alertListener});
            return;
        }
        if (call.alertListener) {
            // The title is looked up before the method: with "Rate" scripted as 1 and "showDialog"
            // as 0, a showDialog titled "Rate" gets button 1. The lookup stays under the lock
            // because ScriptAnswer may change the map from another thread.
            auto byTitle = call.args.empty() ? script.end() : script.find(call.args[0]);
            auto byMethod = script.find(call.method);
            button = byTitle != script.end() ? byTitle->second : byMethod != script.end() ? byMethod->second : 0;
        }
    }

    if (call.alertListener) {
        if (button < 0)
            return; // scripted to stay open
        std::string answer = std::to_string(button);
        if (HasButtonTexts(call.method)) {
            // Title and message take the first two places: for "Rate", "Like it?", "Yes", "No",
            // button 1 gives index 3, "No". Button 2 gives index 4, past the end, and is logged
            // without an answer.
            const std::size_t index = static_cast<std::size_t>(button) + 2;
            if (index >= call.args.size()) {
                LogLine("Native call: " + call.method + " has no button " + std::to_string(button) + "; no answer");
                return;
            }
            answer = call.args[index];
        }
        // The job's own shared pointer keeps the listener alive until the answer is delivered.
        Schedule([listener = call.alertListener, answer] { listener->onButtonTapped(answer); });
        return;
    }

    if ((call.method == "loadWebView" || call.method == "showBrowserView") && call.webViewListener) {
        {
            // The new listener becomes the owner before its redirect is scheduled, since
            // AskRedirect stores an address only for the current owner. The address stays empty
            // until then.
            std::lock_guard lock(mutex);
            webViewListener = call.webViewListener;
            webViewUrl.clear();
            webViewShown = call.method == "showBrowserView";
        }
        AskRedirect(call.webViewListener, call.args.empty() ? std::string() : call.args[0]);
    } else if (call.method == "displayWebView") {
        std::lock_guard lock(mutex);
        webViewShown = true;
    } else if (call.method == "closeWebView" || call.method == "closeBrowserView") {
        {
            // With the owner cleared, a redirect still waiting in the queue stores no address
            // while the view stays closed.
            std::lock_guard lock(mutex);
            webViewListener.reset();
            webViewUrl.clear();
            webViewShown = false;
        }
        // The listener passed with the closing call is told, which need not be the one that opened
        // the view.
        if (call.webViewListener)
            Schedule([listener = call.webViewListener] { listener->closeBrowserView(0); });
    }
}

void DesktopNativeBridge::AskRedirect(std::shared_ptr<NativeWebViewListener> listener, std::string url)
{
    Schedule([this, listener = std::move(listener), url = std::move(url)] {
        // Asked before the mutex is taken, because the listener may close the view from here and
        // that locks the same mutex.
        std::optional<std::string> load = listener->redirectURL(url);
        std::lock_guard lock(mutex);
        // NOTE: the listener may have closed the web view from inside redirectURL; only the web
        // view it still owns loads the answer.
        if (load && webViewListener == listener)
            webViewUrl = *load;
    });
}

void DesktopNativeBridge::Schedule(std::function<void()> run, std::optional<std::chrono::milliseconds> after)
{
    {
        std::lock_guard lock(mutex);
        // Refusing jobs during shutdown also keeps a new worker from being started.
        if (stopping)
            return;
        // The increasing order number breaks ties, so jobs due at the same instant run in the
        // order they were scheduled.
        jobs.push_back({std::chrono::steady_clock::now() + after.value_or(delay), nextOrder++, std::move(run)});
        if (!worker.joinable())
            worker = std::thread([this] { WorkerLoop(); });
    }
    wake.notify_all();
}

void DesktopNativeBridge::WorkerLoop()
{
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (jobs.empty()) {
            // Waiting releases the mutex, and the loop then tests everything again, so a spurious
            // wake-up does no harm.
            wake.wait(lock);
            continue;
        }
        auto next = std::min_element(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next->due > std::chrono::steady_clock::now()) {
            // Schedule can cut this wait short: if a job due in 200 ms is pending and one due at
            // once arrives, the next pass picks the new one.
            wake.wait_until(lock, next->due);
            continue;
        }
        std::function<void()> run = std::move(next->run);
        jobs.erase(next);
        // Counted before unlocking, so WaitIdle does not see an empty list and report idle while
        // the job is still running.
        ++runningJobs;
        // Listeners run unlocked: they call back into the bridge (closeWebView from redirectURL).
        lock.unlock();
        try {
            run();
        } catch (...) {
            LogLine("Native callback threw; ignored");
        }
        // Releases the captured listener while unlocked, so a destructor that calls the bridge
        // cannot deadlock, and before the job stops counting as running.
        run = nullptr;
        lock.lock();
        --runningJobs;
        if (jobs.empty() && runningJobs == 0)
            idle.notify_all();
    }
}

void DesktopNativeBridge::LogLine(std::string line)
{
    // The log is the frame loop's: a line made on the worker (a listener calling back in) is
    // handed over like any other native-thread work.
    bool onWorker = false;
    {
        // Callers must not hold the mutex. It is needed here because Schedule may be assigning
        // worker on another thread.
        std::lock_guard lock(mutex);
        onWorker = worker.joinable() && std::this_thread::get_id() == worker.get_id();
    }
    if (onWorker)
        MainThreadQueue::Enqueue([line = std::move(line)] { Log::Info(line); });
    else
        Log::Info(line);
}

} // namespace engine
