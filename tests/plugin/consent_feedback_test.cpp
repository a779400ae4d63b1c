// The consent form and the feedback form: what each records or sends, and when each goes.
#include "plugin_fixture.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "plugin/consent_dialog.h"
#include "plugin/feedback.h"
#include "plugin/parental_gate.h"

namespace plugintest {
namespace {

using ZorvikPlugin::ZorvikPluginConfig;
using ZorvikPlugin::UI::ConsentDemo::ConsentDialog;
using ZorvikPlugin::UI::Feedback::Feedback;
using ZorvikPlugin::UI::Parentalgate::ParentalGate;

// Opens the consent form through the plugin's interface and keeps a reference that outlasts it, so
// the tests can follow the form from its first frame through hiding to destruction.
class ConsentTest : public PluginTest {
protected:
    ConsentDialog* Open(std::function<void()> action = nullptr)
    {
        // The root is opened on first use and not in a constructor, so a test can set the device
        // language before the texts are read. Later calls reuse the same root.
        if (!Root())
            OpenRoot();
        ConsentDialog* form = Ui().showConsentDialog(std::move(action));
        EXPECT_NE(form, nullptr);
        Frames(1); // its texts arrive on its first frame
        handle = form;
        return form;
    }
    // Turns false once the form is destroyed. The raw pointer returned by Open would dangle by
    // then, so checks made after the form may have gone use this.
    engine::Ref<ConsentDialog> handle;
};

TEST_F(ConsentTest, TheBuiltInFormShowsItsLocalisedTextsAndStartsNotPersonalised)
{
    engine::DeviceInfo::SetLanguage("French");
    ConsentDialog* form = Open();
    EXPECT_EQ(form->object()->name(), "Consent PrivacyPolicy(Clone)");
    EXPECT_EQ(form->confirm->text, "Confirmer");
    EXPECT_EQ(form->privacyPolicyText->text, "Politique de confidentialité");
    EXPECT_NE(form->readAndAgree->text.find("J'ai lu"), std::string::npos);
    EXPECT_NE(form->termsConditions->text.find("<color=blue>"), std::string::npos);
    EXPECT_FALSE(form->privacyPolicy->isOn()) << "nothing recorded yet";
    EXPECT_TRUE(form->nonPersonalized->isOn());
    EXPECT_FALSE(form->personalized->isOn());
    // The form tracks the chosen toggle in currentOn, which has to agree with the toggles from the
    // start.
    EXPECT_EQ(form->currentOn.Get(), form->nonPersonalized.Get());

    // Recorded already (the home screen's consent button): the terms toggle starts on.
    engine::Preferences::SetString(ConsentDialog::CONSENT_AGREEMENT, "1/1/0001 12:00:00 AM");
    // The toggle takes its state from the preference when a form opens, so this needs a new form;
    // the one already open was set up before the record existed.
    EXPECT_TRUE(Open()->privacyPolicy->isOn());
}

TEST_F(ConsentTest, TheTwoChoicesSwapAndNeitherEndsOff)
{
    ConsentDialog* form = Open();
    engine::Toggle* personal = form->personalized.Get();
    engine::Toggle* other = form->nonPersonalized.Get();
    // Clicks as the toggles' own events deliver them to OnToggleChanged.
    personal->SetIsOn(true);
    // The form starts with the other toggle on. Switching this one on turns that one off and swaps
    // the two references along with it.
    EXPECT_TRUE(personal->isOn());
    EXPECT_FALSE(other->isOn());
    EXPECT_EQ(form->currentOn.Get(), personal);
    EXPECT_EQ(form->currentOff.Get(), other);

    personal->SetIsOn(false); // the one that is on, clicked off: it comes back
    EXPECT_TRUE(personal->isOn());
    EXPECT_FALSE(other->isOn());

    // Changing the choice works by switching the other toggle on, never by switching the current
    // one off.
    other->SetIsOn(true);
    EXPECT_TRUE(other->isOn());
    EXPECT_FALSE(personal->isOn());
    EXPECT_EQ(form->currentOn.Get(), other);
}

TEST_F(ConsentTest, ConfirmWithoutTheTermsTickedRecordsNothingAndStays)
{
    int actions = 0;
    ConsentDialog* form = Open([&] { ++actions; });
    // The service starts at true because the form's own starting choice is not personalised: if
    // the refused confirm passed it on, the value would turn to false and show.
    ads->SetConsent(true);
    engine::LogCapture log;
    // The handler is called by name, as the form's button would call it.
    form->CallMethod("AcceptedTermsAndConditions");
    EXPECT_FALSE(ConsentDialog::IsConsentAgreed());
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(ads->Consent(), std::optional<bool>(true)) << "the service is not told anything";
    // An accepted form is gone after about a second, so two seconds are enough to show that this
    // one stays.
    Seconds(2);
    EXPECT_TRUE(handle);
    EXPECT_TRUE(handle->object()->activeSelf());
}

TEST_F(ConsentTest, ConfirmStoresTheAgreementWithTheChoiceAndGoesASecondLater)
{
    struct Case {
        const char* name;
        bool personalised;
    };
    for (const Case& c : {Case{"personalised", true}, Case{"not personalised", false}}) {
        SCOPED_TRACE(c.name);
        // Without this the second round would find the first round's agreement and open with the
        // terms already ticked.
        engine::Preferences::DeleteAll();
        int actions = 0;
        ConsentDialog* form = Open([&] { ++actions; });
        // The other case needs no click, as a new form already stands at not personalised.
        if (c.personalised)
            form->personalized->SetIsOn(true);
        // The terms have to be ticked before the confirm, which otherwise records nothing.
        form->privacyPolicy->SetIsOn(true);
        form->CallMethod("AcceptedTermsAndConditions");
        EXPECT_TRUE(ConsentDialog::IsConsentAgreed());
        EXPECT_EQ(engine::Preferences::GetString(ConsentDialog::CONSENT_AGREEMENT), "1/1/0001 12:00:00 AM");
        EXPECT_EQ(ads->Consent(), std::optional<bool>(c.personalised)) << "granted or revoked";
        EXPECT_EQ(actions, 1);
        EXPECT_FALSE(handle->object()->activeSelf()) << "hidden at once";
        // The two waits bracket the second: the hidden form still exists at 0.9 and is gone by
        // 1.05.
        Seconds(0.9f);
        EXPECT_TRUE(handle);
        Seconds(0.15f);
        EXPECT_FALSE(handle) << "destroyed a second later";

        // The next start tells the service the stored choice before it is initialised.
        engine::Preferences::Save();
        // Reloading after the save makes the check below read the stored choice and not a value
        // left in memory.
        engine::Preferences::Reload();
        EXPECT_EQ(ConsentDialog::IsPersonalizedConsent(), c.personalised);
    }
}

TEST_F(ConsentTest, ThePrivacyLinkOpensThePageOnlyBehindTheGate)
{
    ConsentDialog* form = Open();
    // This only brings up the gate; the page waits for the right answer.
    form->CallMethod("OpenPrivacyPolicyLink");
    ParentalGate* gate = Find<ParentalGate>();
    ASSERT_NE(gate, nullptr);
    const int sum = std::stoi(gate->answer);
    EXPECT_GE(sum, 0);
    EXPECT_LE(sum, 16) << "two numbers from 0 to 8";
    // Checked while the gate is still up, so a page opened too early would be caught here.
    EXPECT_TRUE(engine::UrlOpener::Opened().empty());
    Frames(1);
    for (char digit : gate->answer)
        gate->ButtonPressed(std::string(1, digit));
    Seconds(1);
    // Comparing the whole list also shows that the page was opened just once.
    EXPECT_EQ(engine::UrlOpener::Opened(), std::vector<std::string>{form->policyURL});
    EXPECT_FALSE(form->policyURL.empty());
}

// ---------------------------------------------------------------- feedback

class FeedbackTest : public PluginTest {
protected:
    // Starts a local HTTP server that stands for the feedback page, waits until it accepts
    // connections and then points the plugin's settings at it. The order matters: Url needs the
    // port, which is known only after the bind.
    FeedbackTest()
    {
        server.Post("/mv_feedback.php", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on the server's thread while the test reads the same fields on its
            // own, so both sides take the lock.
            std::lock_guard lock(mutex);
            ++posts;
            // A parameter missing from the request reads as an empty string, so a form that left
            // one out would fail the comparison of texts.
            message = req.get_param_value("message");
            mail = req.get_param_value("mail");
            res.status = status;
            res.set_content("thanks", "text/plain");
        });
        // One request per connection: the game's web client keeps connections for the run, and a
        // kept one would hold the server's stop for its keep-alive time.
        server.set_keep_alive_max_count(1);
        // Binding to a free port happens before the thread starts, so the port is known at once
        // and test runs side by side do not collide.
        port = server.bind_to_any_port("127.0.0.1");
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // NOTE: stop() before the accept loop runs is lost and the join would hang.
        const auto end = std::chrono::steady_clock::now() + 5s;
        // The wait is bounded, so a server that never comes up does not hold the run here for
        // good.
        while (!server.is_running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        OpenRoot();
        // These settings are shared by the whole process and are set again for every test, as
        // tests overwrite them.
        ZorvikPluginConfig::Get().FEEDBACK_URL = Url();
        ZorvikPluginConfig::Get().FEEDBACK_MAIL = "feedback@zorvik.invalid";
    }
    ~FeedbackTest() override
    {
        // Stopping makes the listening call return, which lets the join finish. Destroying a
        // thread that was not joined would end the program.
        server.stop();
        serverThread.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/mv_feedback.php"; }

    // Unlike the consent fixture's Open, this runs no frame; the text is in place and the caller
    // decides when to send.
    Feedback* Open(const std::string& typed)
    {
        Feedback* form = Ui().ShowFeedbackDialog();
        EXPECT_NE(form, nullptr);
        form->feedback->SetText(typed);
        handle = form;
        return form;
    }
    // Frames until the form has gone (the post runs on the frame loop's web client).
    bool ClosesWithin(std::chrono::seconds limit)
    {
        // The limit is in real time because the post travels over a real socket. Each turn runs a
        // frame for the web client and then sleeps briefly to give the server's thread a chance.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (handle && std::chrono::steady_clock::now() < end) {
            Frames(1);
            std::this_thread::sleep_for(1ms);
        }
        // Also tells a timeout from success: false means the form was still there when the time
        // ran out.
        return !handle;
    }
    // For use without the lock held, since it takes the lock itself.
    int Posts()
    {
        std::lock_guard lock(mutex);
        return posts;
    }

    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    std::mutex mutex;
    int posts = 0;
    // The status sent back to the form; a test that wants a failure changes it before sending.
    int status = 200;
    std::string message, mail;
    engine::Ref<Feedback> handle;
};

TEST_F(FeedbackTest, TheTypedTextGoesWithTheDeviceDescriptionAndTheFormCloses)
{
    // Every device value is fixed so that the message can be compared whole, whatever machine runs
    // the test.
    engine::DeviceInfo::SetDeviceModel("Tablet 7");
    engine::DeviceInfo::SetType(engine::DeviceType::Handheld);
    engine::DeviceInfo::SetOperatingSystem("Linux 6");
    engine::DeviceInfo::SetSystemMemoryMB(2048);
    engine::DeviceInfo::SetProcessorType("Arm v8");
    engine::DeviceInfo::SetGraphicsDeviceName("Panel GPU");
    engine::DeviceInfo::SetGraphicsMemoryMB(512);
    Feedback* form = Open("The duck is great");
    form->CallMethod("Send");
    // Checked before any frame runs, so the button has to be disabled by Send itself and not when
    // the post ends.
    EXPECT_FALSE(form->send->interactable) << "one post per form";
    ASSERT_TRUE(ClosesWithin(10s));
    // The fields are read directly under the lock. Posts() cannot be called here, because the
    // mutex is not recursive.
    std::lock_guard lock(mutex);
    EXPECT_EQ(posts, 1);
    // Two empty lines separate the typed text from the description, which then has one property on
    // each line.
    EXPECT_EQ(message, "The duck is great\n\n\nApp Name - Plimbo\nDevice Model - Tablet 7\nDevice Type - Handheld"
                       "\nOperating System - Linux 6\nSystem Memory Size - 2048 MB\nProcessor Type - Arm v8"
                       "\nGraphics Device Name - Panel GPU\nGraphics Memory Size - 512 MB");
    EXPECT_EQ(mail, "feedback@zorvik.invalid");
}

TEST_F(FeedbackTest, NothingIsSentWithoutTextAddressOrAnEncryptedPage)
{
    struct Case {
        const char* name;
        const char* typed;
        std::string url;
        std::string mailTo;
    };
    // Each row breaks one condition and keeps the others valid, so a row that fails points at its
    // own check. The last has everything filled in but would send plain HTTP to another machine.
    const Case cases[] = {
        {"no text", "", Url(), "feedback@zorvik.invalid"},
        {"no page", "Hello", "", "feedback@zorvik.invalid"},
        {"no address", "Hello", Url(), ""},
        {"plain http elsewhere", "Hello", "http://feedback.zorvik.invalid/mv_feedback.php", "feedback@zorvik.invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZorvikPluginConfig::Get().FEEDBACK_URL = c.url;
        ZorvikPluginConfig::Get().FEEDBACK_MAIL = c.mailTo;
        Feedback* form = Open(c.typed);
        form->Send();
        // A few frames give a post that was started by mistake the time to show itself.
        Frames(5);
        EXPECT_TRUE(handle) << "the form stays for another try";
        EXPECT_TRUE(form->send->interactable);
        // The form did not close itself, so it is closed here before the next round opens another.
        form->CallMethod("Close");
        Frames(1);
        EXPECT_FALSE(handle);
    }
    // Counted once after all the rows; one stray post from any of them that reached the local
    // server would show.
    EXPECT_EQ(Posts(), 0);

    // Offline, the form does not open at all.
    engine::WebClient::SetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(Ui().ShowFeedbackDialog(), nullptr);
    // The setting is static and outlives this test, so it is put back for those that follow.
    engine::WebClient::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(FeedbackTest, AFailedPostStillClosesTheForm)
{
    status = 500;
    // The server answers this post with the error status, and the form has to treat that as
    // finished and not stay open for another try.
    Open("Broken?")->Send();
    ASSERT_TRUE(ClosesWithin(10s));
    EXPECT_EQ(Posts(), 1);

    // Nobody listening at all.
    server.stop();
    serverThread.join();
    // The destructor joins this thread again, and joining one that was already joined throws. An
    // empty thread gives it something to join.
    serverThread = std::thread([] {});
    Open("Anyone?")->Send();
    // A longer limit than before, as a failed connection may take its time to be reported.
    EXPECT_TRUE(ClosesWithin(15s));
}

TEST(FeedbackAddressTest, OnlyHttpsOrPlainHttpToThisMachineIsPosted)
{
    struct Case {
        const char* url;
        bool postable;
    };
    const Case cases[] = {
        {"https://feedback.zorvik.invalid/mv_feedback.php", true},
        {"HTTPS://feedback.zorvik.invalid/", true},
        {"http://127.0.0.1:8080/mv_feedback.php", true},
        {"http://127.5.0.9/form", true},
        {"http://localhost:9/form", true},
        {"http://[::1]:9/form", true},
        {"http://feedback.zorvik.invalid/mv_feedback.php", false},
        {"http://127.0.0.1.zorvik.invalid/form", false},
        {"http://localhost@zorvik.invalid/form", false},
        {"http://128.0.0.1/form", false},
        {"http://127.0.0/form", false},
        {"ftp://127.0.0.1/form", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ZorvikPluginConfig::IsPostableUrl(c.url), c.postable);
    }
}

TEST(ZorvikPluginConfigTest, SettingsComeFromTheTextAndOddEntriesAreSkipped)
{
    engine::LogCapture log;
    // One good entry, one with a number where a string belongs and one unknown name. The good one
    // is kept, and each of the others is logged without stopping the rest from being read.
    ZorvikPluginConfig c = ZorvikPluginConfig::Parse(
        R"({"FEEDBACK_MAIL": "a@b.invalid", "ADS_APP_KEY": 7, "SHOE_SIZE": "9"})", "test settings");
    EXPECT_EQ(c.FEEDBACK_MAIL, "a@b.invalid");
    EXPECT_EQ(c.ADS_APP_KEY, "");
    EXPECT_TRUE(log.Contains("\"ADS_APP_KEY\" is not a string"));
    EXPECT_TRUE(log.Contains("\"SHOE_SIZE\" is no setting"));
    // Valid JSON that is not an object gives settings left at their defaults.
    EXPECT_EQ(ZorvikPluginConfig::Parse("[1, 2]", "test settings").FEEDBACK_MAIL, "");
}

} // namespace
} // namespace plugintest
