/*
 * Checks the desktop versions of the platform services: identifiers, device data, clock, opening
 * addresses, the main-thread queue, the native bridge, ads and the expansion downloader. The path
 * tested most closely is that of a native answer, which is given on the bridge's own thread, put
 * into the queue and handled only when the frame loop drains it. Most of these services keep
 * static state, so the tests reset it or put a default back. Ads work in a similar way without a
 * thread: loads and shows are requested first and settle on a later Update.
 */
#include "engine/core/log.h"
#include "engine/services/ads.h"
#include "engine/services/device.h"
#include "engine/services/downloader.h"
#include "engine/services/main_thread.h"
#include "engine/services/native.h"
#include "engine/services/url_opener.h"
#include "engine/services/uuid.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using namespace std::chrono_literals;

namespace {

// --- UUID ------------------------------------------------------------------------------------

TEST(UuidTest, VersionFourLowerCaseHyphenatedAndUnique)
{
    // A set drops repeated values, so its size equals the number of rounds only if no two
    // identifiers were the same.
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = Uuid::NewV4();
        ASSERT_EQ(id.size(), 36u) << id;
        for (std::size_t c = 0; c < id.size(); ++c) {
            // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23, and make 36
            // characters in all.
            if (c == 8 || c == 13 || c == 18 || c == 23)
                ASSERT_EQ(id[c], '-') << id;
            else
                ASSERT_TRUE((id[c] >= '0' && id[c] <= '9') || (id[c] >= 'a' && id[c] <= 'f')) << id;
        }
        EXPECT_EQ(id[14], '4') << id;                                      // version
        // The first digit of the fourth group holds the variant: its top two bits are 10, which
        // leaves 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id; // RFC 4122 variant
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

// --- Device, application, clock --------------------------------------------------------------

TEST(DeviceInfoTest, LanguageComesFromTheLocaleWithEnglishAsFallback)
{
    // The language is the part before the region, encoding or modifier, in either letter case. It
    // must match as a whole: "frisian" begins with "fr" but is not French. Languages that are not
    // supported, such as "nl", fall back to English, and the region is not looked at, so "zh_TW"
    // gives ChineseSimplified.
    const std::pair<const char*, const char*> cases[] = {
        {"en_GB.UTF-8", "English"}, {"fr_CA.UTF-8", "French"}, {"de_DE", "German"}, {"es", "Spanish"},
        {"it_IT@euro", "Italian"},  {"pt_BR.UTF-8", "Portuguese"}, {"ru_RU.KOI8-R", "Russian"},
        {"ja_JP.eucJP", "Japanese"}, {"ko_KR", "Korean"}, {"zh_TW.UTF-8", "ChineseSimplified"},
        {"ar_EG", "Arabic"}, {"tr_TR", "Turkish"}, {"FR_fr", "French"}, {"nl_NL.UTF-8", "English"},
        {"C", "English"}, {"POSIX", "English"}, {"C.UTF-8", "English"}, {"", "English"},
        {"frisian", "English"},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(DeviceInfo::LanguageFromLocale(locale), language) << locale;

    const char* old = std::getenv("LANG");
    // Copied before the variable is changed, because setenv may invalidate the text that getenv
    // pointed to. Afterwards the old pointer is used only to tell whether the variable was set at
    // all.
    const std::string saved = old ? old : "";
    setenv("LANG", "de_AT.UTF-8", 1);
    // The reset has to follow the change of the variable, so that the language is worked out from
    // the new locale.
    DeviceInfo::Reset();
    EXPECT_EQ(DeviceInfo::Language(), "German");
    old ? setenv("LANG", saved.c_str(), 1) : unsetenv("LANG");
    // Drops the German result again, now that the variable has its old value back.
    DeviceInfo::Reset();
}

TEST(DeviceInfoTest, DetectsTheDesktopAndTakesOverrides)
{
    // Removes overrides that an earlier test may have left, so that the values below are detected
    // ones.
    DeviceInfo::Reset();
    EXPECT_EQ(DeviceInfo::Type(), DeviceType::Desktop);
    EXPECT_EQ(DeviceInfo::TypeName(), "Desktop");
    EXPECT_FALSE(DeviceInfo::IsIPhone());
    EXPECT_GE(DeviceInfo::ProcessorCount(), 1);
    EXPECT_GT(DeviceInfo::SystemMemoryMB(), 0);
    // The texts differ from machine to machine, so only their presence can be checked.
    EXPECT_NE(DeviceInfo::OperatingSystem(), "");
    EXPECT_NE(DeviceInfo::DeviceModel(), "");
    EXPECT_NE(DeviceInfo::ProcessorType(), "");
    EXPECT_NE(DeviceInfo::ProductName(), "");

    // From here the values are set by hand and must win over the detected ones until the next
    // reset.
    DeviceInfo::SetType(DeviceType::Handheld);
    DeviceInfo::SetIPhone(true);
    DeviceInfo::SetGraphicsMemoryMB(512);
    DeviceInfo::SetDeviceModel("Tablet 7");
    EXPECT_EQ(DeviceInfo::TypeName(), "Handheld");
    EXPECT_TRUE(DeviceInfo::IsIPhone());
    EXPECT_EQ(DeviceInfo::GraphicsMemoryMB(), 512);
    EXPECT_EQ(DeviceInfo::DeviceModel(), "Tablet 7");

    DeviceInfo::Reset();
    EXPECT_EQ(DeviceInfo::TypeName(), "Desktop");
    EXPECT_FALSE(DeviceInfo::IsIPhone());
}

TEST(ApplicationTest, QuitFromAnyThreadIsOnlyRecorded)
{
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::QuitRequested());
    // Joined at once, so the request has been made before it is read. That the test carries on
    // shows that Quit does not end the process by itself.
    std::thread([] { Application::Quit(); }).join();
    EXPECT_TRUE(Application::QuitRequested());
    // The request stays set until it is cleared; reading it does not take it away.
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::QuitRequested());

    Application::SetVersion("2.3.1");
    EXPECT_EQ(Application::Version(), "2.3.1");
    EXPECT_NE(Application::Identifier(), "");
}

TEST(LocalClockTest, CanBeFrozenAndReleased)
{
    const LocalDateTime bedtime{2024, 3, 9, 0, 5, 0, 0};
    // While a time is set, Now returns exactly that value, down to the millisecond.
    LocalClock::Set(bedtime);
    EXPECT_EQ(LocalClock::Now(), bedtime);
    LocalClock::Reset();

    const LocalDateTime now = LocalClock::Now();
    // After the reset the real clock is back, so only ranges can be checked from here on.
    EXPECT_NE(now, bedtime);
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
    EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
}

// --- URL opener ------------------------------------------------------------------------------

// Puts a fake xdg-open first on PATH that appends "<argument count>:<first argument>" to a file.
class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number in the name keeps test processes running side by side out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() /
              ("url_opener_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Not created here: the file appears with the first launch, so its absence means that
        // nothing was launched.
        marker = dir / "launched";
        const auto fake = dir / "xdg-open";
        {
            // The inner scope closes the stream, so the whole script is on disk before anything
            // can start it.
            std::ofstream script(fake);
            // The count shows whether the address stayed one argument: an address split at a space
            // would give a number above 1.
            script << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> \"" << marker.string() << "\"\n";
        }
        // Without execute permission the search along PATH would not take this file.
        chmod(fake.c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        // Put in front of the old value, so that the fake is found before a real xdg-open and
        // other programs can still be found.
        setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);
        UrlOpener::ClearOpened();
        UrlOpener::SetAllowBrowser(false);
    }

    void TearDown() override
    {
        // PATH goes back first, so that it does not name a folder that has just been deleted.
        setenv("PATH", savedPath.c_str(), 1);
        UrlOpener::SetAllowBrowser(false);
        UrlOpener::ClearOpened();
        std::filesystem::remove_all(dir);
    }

    // One entry for each launch so far. If the file does not exist yet, the stream fails to open
    // and the list is empty.
    std::vector<std::string> Launched() const
    {
        std::vector<std::string> lines;
        std::ifstream in(marker);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The program runs as a separate process and may write its line later, so the file is polled
    // for up to five seconds. On a timeout it returns what there is, and the caller's comparison
    // fails with the actual lines.
    std::vector<std::string> WaitForLaunches(std::size_t count) const
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (Launched().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return Launched();
    }

    std::filesystem::path dir, marker;
    std::string savedPath;
};

TEST_F(UrlOpenerTest, RecordsAndLogsWithoutLaunchingByDefault)
{
    LogCapture log;
    // With the browser not allowed, the address is only kept in the list and logged.
    UrlOpener::Open("https://example.invalid/privacy");
    EXPECT_EQ(UrlOpener::Opened(), std::vector<std::string>{"https://example.invalid/privacy"});
    EXPECT_TRUE(log.HasLine("Open URL: https://example.invalid/privacy"));

    // A launch allowed afterwards is the only one that reaches the browser.
    UrlOpener::SetAllowBrowser(true);
    UrlOpener::Open("http://example.invalid/second");
    // Compares the whole file, so a launch for the first address would show up as an extra line.
    EXPECT_EQ(WaitForLaunches(1), std::vector<std::string>{"1:http://example.invalid/second"});
}

TEST_F(UrlOpenerTest, BrowserGetsTheAddressAsOneWordAndOnlyHttp)
{
    UrlOpener::SetAllowBrowser(true);
    // Holds a space, a semicolon, an ampersand, a variable and backquotes. A shell would act on
    // each of them, so the text arrives unchanged only if it is passed on as a plain argument.
    const std::string tricky = "https://example.invalid/a b?x=1;touch $HOME/pwned&y=`id`";
    UrlOpener::Open("file:///etc/passwd");
    UrlOpener::Open("mailto:someone@example.invalid");
    UrlOpener::Open(tricky);
    // All three are recorded, whatever their scheme; only the launch is limited to web addresses.
    EXPECT_EQ(UrlOpener::Opened().size(), 3u);
    EXPECT_EQ(WaitForLaunches(1), std::vector<std::string>{"1:" + tricky});
}

// --- Main-thread queue -----------------------------------------------------------------------

TEST(MainThreadQueueTest, DrainRunsWhatWasQueuedInOrderAndDefersTheRest)
{
    // The queue is shared by the whole process, so actions left by another test are thrown away
    // first.
    MainThreadQueue::Clear();
    std::vector<int> ran;
    MainThreadQueue::Enqueue([&] { ran.push_back(1); });
    MainThreadQueue::Enqueue([&] {
        ran.push_back(2);
        MainThreadQueue::Enqueue([&] { ran.push_back(4); }); // next frame
    });
    // An action that throws must be logged and must not keep the one after it from running.
    MainThreadQueue::Enqueue([] { throw std::runtime_error("boom"); });
    MainThreadQueue::Enqueue([&] { ran.push_back(3); });

    LogCapture log;
    MainThreadQueue::Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(log.Contains("boom"));
    // The action queued during the drain is still waiting. Running it at once would let an action
    // that queues itself keep the drain from ever ending.
    EXPECT_EQ(MainThreadQueue::Pending(), 1u);

    MainThreadQueue::Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    // Nothing is left, so a further drain changes nothing and no action runs twice.
    MainThreadQueue::Drain();
    EXPECT_EQ(ran.size(), 4u);
}

TEST(MainThreadQueueTest, EnqueueFromManyThreadsLosesNothing)
{
    MainThreadQueue::Clear();
    int count = 0; // touched only by Drain, on this thread
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads with 200 actions each give the 1600 expected at the end.
            for (int i = 0; i < 200; ++i)
                MainThreadQueue::Enqueue([&] { ++count; });
        });
    // Draining while the others still enqueue.
    for (int i = 0; i < 50; ++i)
        MainThreadQueue::Drain();
    for (auto& t : threads)
        t.join();
    // After the joins nobody adds any more, so this drain picks up whatever the earlier ones
    // missed.
    MainThreadQueue::Drain();
    EXPECT_EQ(count, 1600);
}

// --- Native bridge ---------------------------------------------------------------------------

// What the game's alert callback does: note the thread, hand the answer to the frame loop.
class QueuingAlertListener : public NativeAlertListener {
public:
    // The handler is run by the queue on the thread that drains it, so it may use the test's local
    // variables without a lock.
    explicit QueuingAlertListener(std::function<void(std::string)> handler) : handler(std::move(handler)) {}

    void onButtonTapped(std::string text) override
    {
        {
            // The test reads this field from its own thread while the bridge may be writing it, so
            // both sides take the lock.
            std::lock_guard lock(mutex);
            callbackThread = std::this_thread::get_id();
        }
        // The handler is copied into the action, which can therefore run even if the listener has
        // been released by then.
        MainThreadQueue::Enqueue([h = handler, text] { h(text); });
    }

    std::thread::id CallbackThread()
    {
        std::lock_guard lock(mutex);
        return callbackThread;
    }

private:
    std::function<void(std::string)> handler;
    std::mutex mutex;
    // Stays at the default value, which stands for no thread, until a button answer has arrived.
    std::thread::id callbackThread;
};

class NativeBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainThreadQueue::Clear();
        bridge = std::make_shared<DesktopNativeBridge>();
        // No waiting before an answer, so the tests depend on WaitIdle and not on time passing.
        bridge->SetAnswerDelay(0.f);
        // Installed as the current bridge, while the fixture keeps its own pointer to script and
        // inspect it.
        NativeBridge::Set(bridge);
    }
    void TearDown() override
    {
        // Waits until the bridge has finished, because a late answer could otherwise still be
        // queued after the cleanup.
        ASSERT_TRUE(bridge->WaitIdle(5s));
        NativeBridge::Set(nullptr);
        bridge.reset();
        // Actions still in the queue may refer to variables of the finished test, so they are
        // dropped and not run.
        MainThreadQueue::Clear();
    }

    // Shows an alert through the current bridge; answers the handler's results after one Drain.
    std::vector<std::string> Answer(std::vector<std::string> titleMessageButtons, const char* method = "showDialog")
    {
        std::vector<std::string> answers;
        // The listener refers to the local list. Waiting and then draining before the return makes
        // sure that the answer is written while the list still exists.
        auto listener = std::make_shared<QueuingAlertListener>([&](std::string text) { answers.push_back(text); });
        NativeBridge::Get().Call("Plugin", method, std::move(titleMessageButtons), listener);
        EXPECT_TRUE(bridge->WaitIdle(5s));
        MainThreadQueue::Drain();
        return answers;
    }

    std::shared_ptr<DesktopNativeBridge> bridge;
};

TEST_F(NativeBridgeTest, AlertAnswerReachesTheHandlerOnlyThroughTheQueue)
{
    std::vector<std::pair<std::string, std::thread::id>> handled;
    auto listener = std::make_shared<QueuingAlertListener>(
        [&](std::string text) { handled.emplace_back(text, std::this_thread::get_id()); });
    // Buttons are counted from 0, after the title and the message, so 1 stands for "No".
    bridge->ScriptAnswer("Leave?", 1);

    LogCapture log;
    NativeBridge::Get().Call("Plugin", "showDialog", {"Leave?", "Do you want to exit?", "Yes", "No"}, listener);
    ASSERT_TRUE(bridge->WaitIdle(5s));

    // The answer has been given on the bridge's own thread, but game code has seen nothing yet.
    EXPECT_NE(listener->CallbackThread(), std::thread::id());
    EXPECT_NE(listener->CallbackThread(), std::this_thread::get_id());
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(MainThreadQueue::Pending(), 1u);

    MainThreadQueue::Drain();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].first, "No");
    // The handler ran on the test's thread, inside the drain.
    EXPECT_EQ(handled[0].second, std::this_thread::get_id());

    const auto calls = bridge->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, "Plugin");
    EXPECT_EQ(calls[0].method, "showDialog");
    EXPECT_EQ(calls[0].args.size(), 4u);
    EXPECT_FALSE(calls[0].isStatic);
    EXPECT_TRUE(log.HasLine("Native call: Plugin.showDialog(Leave?, Do you want to exit?, Yes, No)"));
}

TEST_F(NativeBridgeTest, ScriptedAnswers)
{
    EXPECT_EQ(Answer({"Title", "Message", "Ok", "Cancel"}), std::vector<std::string>{"Ok"}) << "button 0 by default";

    // An answer can be set for every alert shown by a method, not only for one title.
    bridge->ScriptAnswer("showDialog", 1);
    EXPECT_EQ(Answer({"Title", "Message", "Ok", "Cancel"}), std::vector<std::string>{"Cancel"}) << "by method";

    // Both entries now apply: the method says button 1 and the title says button 0. The title
    // wins, so the result is "Ok".
    bridge->ScriptAnswer("Title", 0);
    EXPECT_EQ(Answer({"Title", "Message", "Ok", "Cancel"}), std::vector<std::string>{"Ok"}) << "title before method";

    // -1 means that no button is pressed, so the handler is never called.
    bridge->ScriptAnswer("Title", -1);
    EXPECT_TRUE(Answer({"Title", "Message", "Ok"}).empty()) << "left open";

    {
        LogCapture log;
        // An index beyond the last button also gives no answer, but unlike -1 it leaves a line in
        // the log.
        bridge->ScriptAnswer("Title", 5);
        EXPECT_TRUE(Answer({"Title", "Message", "Ok"}).empty()) << "no such button";
        EXPECT_TRUE(log.Contains("no button 5"));
    }

    // Removes the entries for "Title" and "showDialog", so that only the one added next applies.
    bridge->ClearScript();
    bridge->ScriptAnswer("showConsentDialog", 1);
    EXPECT_EQ(Answer({"https://terms.invalid", "https://privacy.invalid"}, "showConsentDialog"),
              std::vector<std::string>{"1"}) << "without button texts the index is the answer";
}

class RecordingWebViewListener : public NativeWebViewListener {
public:
    // Called on the bridge's thread before an address is loaded. The returned address is the one
    // to load, and an empty result loads nothing.
    std::optional<std::string> redirectURL(std::string url) override
    {
        // Held during the nested closeWebView call as well. The mutex is not recursive, so that
        // call must not come back into this listener on the same thread.
        std::lock_guard lock(mutex);
        asked.push_back(url);
        if (url.find("back") != std::string::npos) {
            // As the game does: close the web view from the native thread, load nothing.
            NativeBridge::Get().Call("Plugin", "closeWebView", {});
            return std::nullopt;
        }
        return url;
    }
    void closeBrowserView(int code) override
    {
        std::lock_guard lock(mutex);
        closeCodes.push_back(code);
    }

    // Guards both lists, which the bridge's thread fills and the test reads.
    std::mutex mutex;
    std::vector<std::string> asked;
    std::vector<int> closeCodes;
};

TEST_F(NativeBridgeTest, WebViewAsksForRedirectsOnItsOwnThread)
{
    auto listener = std::make_shared<RecordingWebViewListener>();
    // The first address is put to the listener too, just like a link followed later.
    NativeBridge::Get().Call("Plugin", "loadWebView", {"https://games.invalid/page"}, 0, listener);
    ASSERT_TRUE(bridge->WaitIdle(5s));
    EXPECT_EQ(bridge->WebViewUrl(), "https://games.invalid/page");
    EXPECT_FALSE(bridge->WebViewShown()) << "prepared hidden";

    NativeBridge::Get().Call("Plugin", "displayWebView", {});
    EXPECT_TRUE(bridge->WebViewShown());

    LogCapture log;
    // True because a web view is open to follow the link. The listener then closes it from within
    // its answer.
    ASSERT_TRUE(bridge->FollowWebViewLink("https://games.invalid/back"));
    ASSERT_TRUE(bridge->WaitIdle(5s));
    EXPECT_EQ(bridge->WebViewUrl(), "");
    EXPECT_FALSE(bridge->WebViewShown());
    {
        // The inner scope releases the lock again. Still held, it would block the closeBrowserView
        // callback further down, and the wait for the bridge would run out.
        std::lock_guard lock(listener->mutex);
        EXPECT_EQ(listener->asked,
                  (std::vector<std::string>{"https://games.invalid/page", "https://games.invalid/back"}));
    }
    // The close came from the worker thread: its log line waits for the frame loop.
    EXPECT_FALSE(log.Contains("closeWebView"));
    MainThreadQueue::Drain();
    EXPECT_TRUE(log.HasLine("Native call: Plugin.closeWebView()"));
    EXPECT_EQ(bridge->Calls().back().method, "closeWebView");
    // With the view closed there is nothing to follow the link, so the listener is not asked
    // either.
    EXPECT_FALSE(bridge->FollowWebViewLink("https://games.invalid/other")) << "no web view any more";

    NativeBridge::Get().Call("Plugin", "closeBrowserView", {}, 0, listener);
    ASSERT_TRUE(bridge->WaitIdle(5s));
    std::lock_guard lock(listener->mutex);
    EXPECT_EQ(listener->closeCodes, std::vector<int>{0});
}

TEST_F(NativeBridgeTest, HeldAlertsWaitForTheirButtonAndAnswerTheTopOneFirst)
{
    bridge->SetHoldAlerts(true);
    bridge->ScriptAnswer("Leave?", 0); // a held alert is the player's, not the script's
    std::vector<std::string> answers;
    auto listener = std::make_shared<QueuingAlertListener>([&](std::string text) { answers.push_back(text); });
    // Both alerts share one listener, so the order of the collected answers shows which alert was
    // answered first.
    NativeBridge::Get().Call("Plugin", "showDialog", {"Leave?", "Do you want to exit?", "Yes", "No"}, listener);
    NativeBridge::Get().Call("Plugin", "showDialog", {"Sure?", "", "Ok"}, listener);
    ASSERT_TRUE(bridge->WaitIdle(5s));
    MainThreadQueue::Drain();
    EXPECT_TRUE(answers.empty());
    // Listed from the oldest to the newest; the last one is on top.
    auto open = bridge->OpenAlerts();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].title, "Leave?");
    EXPECT_EQ(open[0].message, "Do you want to exit?");
    EXPECT_EQ(open[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_NE(open[0].id, open[1].id);

    // "Sure?" is on top and has only button 0. A refused index leaves it open, so the next call
    // still reaches it.
    EXPECT_FALSE(bridge->AnswerAlert(1)) << "the top alert has one button";
    EXPECT_FALSE(bridge->AnswerAlert(-1));
    ASSERT_TRUE(bridge->AnswerAlert(0));
    // With "Sure?" gone, "Leave?" is the top alert, and its button 1 is "No".
    ASSERT_TRUE(bridge->AnswerAlert(1));
    EXPECT_FALSE(bridge->AnswerAlert(0)) << "none open";
    ASSERT_TRUE(bridge->WaitIdle(5s));
    MainThreadQueue::Drain();
    EXPECT_EQ(answers, (std::vector<std::string>{"Ok", "No"}));

    // A form without button texts has nothing to click here: it is answered as scripted.
    bridge->ScriptAnswer("showConsentDialog", 1);
    EXPECT_EQ(Answer({"https://terms.invalid", "https://privacy.invalid"}, "showConsentDialog"),
              std::vector<std::string>{"1"});
    // Let go, the open alerts are dropped unanswered.
    NativeBridge::Get().Call("Plugin", "showDialog", {"Left", "", "Ok"}, listener);
    bridge->SetHoldAlerts(false);
    EXPECT_TRUE(bridge->OpenAlerts().empty());
}

TEST_F(NativeBridgeTest, StaticFieldsAreSetAndLoggedAsSuch)
{
    LogCapture log;
    // Setting a field is recorded in the same list as the calls: the field's name stands in method
    // and its value is the single argument.
    NativeBridge::Get().SetStaticField("Plugin", "mainActivity", NativeBridge::CURRENT_ACTIVITY);
    EXPECT_TRUE(log.HasLine("Native field: Plugin.mainActivity = currentActivity"));
    auto calls = bridge->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].isStatic);
    EXPECT_TRUE(calls[0].isFieldWrite);
    EXPECT_EQ(calls[0].method, "mainActivity");
    EXPECT_EQ(calls[0].args, std::vector<std::string>{"currentActivity"});
}

TEST_F(NativeBridgeTest, DestroyingTheBridgeDropsPendingAnswers)
{
    // Atomic because an answer would be counted on the bridge's thread. Declared before the
    // bridge, so it outlives anything that could still count.
    std::atomic<int> answered{0};
    class Counting : public NativeAlertListener {
    public:
        explicit Counting(std::atomic<int>& n) : n(n) {}
        void onButtonTapped(std::string) override { ++n; }
        std::atomic<int>& n;
    };
    {
        // A bridge of its own, called directly and never installed, so the fixture's bridge is not
        // affected by its long delay.
        DesktopNativeBridge slow;
        slow.SetAnswerDelay(30.f);
        slow.Call("Plugin", "showDialog", {"T", "M", "Ok"}, std::make_shared<Counting>(answered));
        // The answer is due only after thirty seconds, so the bridge still counts as busy after
        // ten milliseconds.
        EXPECT_FALSE(slow.WaitIdle(10ms));
    } // must return at once, not after the delay
    // The destructor has finished by now, so an answer can no longer come.
    EXPECT_EQ(answered.load(), 0);
}

// --- Ads -------------------------------------------------------------------------------------

struct AdLog {
    std::vector<std::string> events;
    // The handlers keep a pointer to this object, so it must stay where it is and exist for as
    // long as the service can raise events.
    void Attach(AdsService& ads)
    {
        ads.interstitialClosed.Subscribe(
            [this](const AdInfo& i) { events.push_back("closed " + i.adNetwork + " " + i.placement); });
        ads.rewardedCompleted.Subscribe(
            [this](const AdInfo& i) { events.push_back("completed " + i.adNetwork + " " + i.placement); });
        ads.rewardedSkipped.Subscribe(
            [this](const AdInfo& i) { events.push_back("skipped " + i.adNetwork + " " + i.placement); });
    }
};

TEST(DesktopAdsServiceTest, FilledAdsLoadShowAndReportOnLaterUpdates)
{
    DesktopAdsService ads;
    ads.SetNetworkName("TestNetwork");
    AdLog log;
    log.Attach(ads);
    // A key has to be given before any load; without it loads are ignored.
    ads.Initialise("app-key");
    EXPECT_EQ(ads.AppKey(), "app-key");

    ads.LoadInterstitial();
    ads.LoadRewarded();
    EXPECT_FALSE(ads.IsInterstitialReady()) << "a load settles on the next Update";
    // Settles both loads requested above in a single step.
    ads.Update();
    EXPECT_TRUE(ads.IsInterstitialReady());
    EXPECT_TRUE(ads.IsRewardedReady());
    EXPECT_TRUE(ads.IsRewardedReady(DesktopAdsService::DEFAULT_REWARDED_PLACEMENT));
    // Readiness is tied to known placements: a loaded ad does not count for a name the service has
    // not got.
    EXPECT_FALSE(ads.IsRewardedReady("NoSuchPlacement"));

    ads.ShowInterstitial();
    ads.LoadInterstitial(); // the next one loads while this one is on screen
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_TRUE(log.events.empty()) << "no event inside Show";
    // One Update does two things here: it reports the shown ad as closed and completes the load
    // requested during the show.
    ads.Update();
    EXPECT_EQ(log.events, std::vector<std::string>{"closed TestNetwork DefaultInterstitial"});
    EXPECT_TRUE(ads.IsInterstitialReady());

    ads.ShowRewarded();
    ads.Update();
    // A rewarded ad watched to the end is the default outcome; the test below sets the other one.
    EXPECT_EQ(log.events.back(), "completed TestNetwork DefaultRewardedVideo");
    EXPECT_FALSE(ads.IsRewardedReady()) << "a shown ad is used up";
}

TEST(DesktopAdsServiceTest, SkippedRewardedRaisesOnlySkipped)
{
    DesktopAdsService ads;
    AdLog log;
    log.Attach(ads);
    ads.Initialise("k");
    ads.SetRewardedOutcome(RewardedOutcome::Skipped);
    ads.LoadRewarded();
    ads.Update();
    ads.ShowRewarded(DesktopAdsService::DEFAULT_REWARDED_PLACEMENT);
    ads.Update();
    // Comparing the whole list also rules out a "completed" entry. The network is called "Desktop"
    // when no name has been set.
    EXPECT_EQ(log.events, std::vector<std::string>{"skipped Desktop DefaultRewardedVideo"});
}

TEST(DesktopAdsServiceTest, NoFillNeverReadiesAndShowsNothing)
{
    DesktopAdsService ads;
    AdLog events;
    events.Attach(ads);
    ads.Initialise("k");
    // Set before the loads are requested, so that both of them settle without an ad.
    ads.SetFill(AdFill::NoFill);
    LogCapture log;
    ads.LoadInterstitial();
    ads.LoadRewarded();
    ads.Update();
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.IsRewardedReady());
    EXPECT_TRUE(log.Contains("no fill for interstitial"));
    // With nothing loaded, a show does nothing, and the next Update has no event to report.
    ads.ShowInterstitial();
    ads.ShowRewarded();
    ads.Update();
    EXPECT_TRUE(events.events.empty());

    // Fill coming back: a new load works.
    ads.SetFill(AdFill::Fill);
    ads.LoadInterstitial();
    ads.Update();
    EXPECT_TRUE(ads.IsInterstitialReady());
}

TEST(DesktopAdsServiceTest, LoadsBeforeInitialiseAreIgnoredAndConsentIsKept)
{
    DesktopAdsService ads;
    LogCapture log;
    // The load is dropped with a log line and not kept for later, so the Update that follows
    // readies nothing.
    ads.LoadInterstitial();
    ads.Update();
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_TRUE(log.Contains("before Initialise"));
    // Empty as long as nobody has been asked, which is different from a refusal.
    EXPECT_FALSE(ads.Consent().has_value());
    ads.SetConsent(true);
    // The latest answer replaces the earlier one.
    ads.SetConsent(false);
    EXPECT_EQ(ads.Consent(), std::optional<bool>(false));
}

TEST(AdEventTest, HandlerMayUnsubscribeItselfWhileRaised)
{
    AdEvent event;
    int first = 0, second = 0;
    // Declared before the handler, which refers to it: the number is known only once Subscribe has
    // returned.
    int id = 0;
    id = event.Subscribe([&](const AdInfo&) {
        ++first;
        // Takes the handler out of the list while that list is being worked through; the second
        // handler must still get its turn.
        event.Unsubscribe(id);
    });
    event.Subscribe([&](const AdInfo&) { ++second; });
    // The first raise reaches both handlers and the second only the one that is left, which gives
    // 1 and 2.
    event.Raise({});
    event.Raise({});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

// --- Expansion downloader --------------------------------------------------------------------

TEST(ExpansionDownloaderTest, DesktopHasNoneUnlessToldOtherwise)
{
    EXPECT_FALSE(ExpansionDownloader::Get().IsAvailable());
    EXPECT_EQ(ExpansionDownloader::Get().MainExpansionFilePath(), "");

    // Kept in its own type, because the settings and the fetch counter are not part of what the
    // game uses.
    auto fake = std::make_shared<DesktopExpansionDownloader>();
    fake->SetAvailable(true);
    fake->SetFetchedPath("/data/main.obb");
    ExpansionDownloader::Set(fake);
    EXPECT_TRUE(ExpansionDownloader::Get().IsAvailable());
    ExpansionDownloader::Get().Fetch();
    EXPECT_EQ(fake->FetchCount(), 1);
    // The path set on the fake becomes visible once Fetch has been called.
    EXPECT_EQ(ExpansionDownloader::Get().MainExpansionFilePath(), "/data/main.obb");
    // Setting null brings back a default that has no expansion, so the fake does not stay for
    // other tests.
    ExpansionDownloader::Set(nullptr);
    EXPECT_FALSE(ExpansionDownloader::Get().IsAvailable());
}

} // namespace

#include "engine/core/world.h"
#include "engine/services/frame_services.h"

namespace {

TEST(FrameServicesTest, QueuedActionsRunAtTheStartOfTheNextFrame)
{
    engine::World world;
    // Ties the shared queue to this world, so that a step also drains it.
    engine::InstallFrameServices(world);
    int ran = 0;
    engine::MainThreadQueue::Enqueue([&] { ++ran; });
    // Queueing alone runs nothing; the action waits for the step.
    EXPECT_EQ(ran, 0);
    world.Step();
    EXPECT_EQ(ran, 1);
}

} // namespace
