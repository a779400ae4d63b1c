// The star dialog, the rate-now dialog and the rate-us play timer that offers the star dialog.
#include "plugin_fixture.h"

#include "core/framework/scene_builder.h"
#include "core/scene/interactive_system.h"
#include "engine/input/pointer.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "plugin/feedback.h"
#include "plugin/parental_gate.h"
#include "plugin/rate_us.h"

namespace plugintest {
namespace {

using ZorvikPlugin::UI::Feedback::RateUs;
using ZorvikPlugin::UI::Parentalgate::ParentalGate;
using ZorvikPlugin::UI::RateUs::LovingTheGame;
using ZorvikPlugin::UI::RateUs::RateUsDialog;

// Opens the two rating dialogs and the play timer under a test root, presses their buttons and
// reads back what follows: the handler's answers, log lines, preferences and opened URLs.
// StarDialogTest shows dialogs directly and collects answers in a vector. RateUsTimerTest lets the
// timer show the star dialog, with half-second frames and a touch host whose finger can hold the
// prompt back. A closed dialog's reference is checked after a further frame has run, because the
// object outlives the call that closes it.
const char* EMPTY_TABLE = "Key~English\n1~Text\n";

class StarDialogTest : public PluginTest {
protected:
    // Makes a new root and shows the star dialog with a handler that appends to answers. It does
    // not clear answers, so a test that opens several dialogs clears the vector itself before
    // comparing it.
    RateUs* Open()
    {
        OpenRoot(EMPTY_TABLE);
        RateUs* dialog = Ui().ShowRateUsWithFeedback([this](bool rated) { answers.push_back(rated); });
        EXPECT_NE(dialog, nullptr);
        handle = dialog;
        return dialog;
    }
    // The gate that a four-star rating opens, answered as a grown-up would.
    void PassGate()
    {
        ParentalGate* gate = Find<ParentalGate>();
        ASSERT_NE(gate, nullptr) << "no parental gate open";
        Frames(1);
        // The gate takes one digit per press, so a sum of 12 goes in as "1" and then "2".
        for (char digit : gate->answer)
            gate->ButtonPressed(std::string(1, digit));
        // The store page and the dialog's end are checked after this second; without it the tests
        // would look before the gate has acted on the last digit.
        Seconds(1);
    }

    // A Ref instead of a raw pointer: it turns false once the dialog is destroyed, which is how
    // the tests see that it closed.
    engine::Ref<RateUs> handle;
    // One entry for each time the handler runs. Comparing the whole vector checks the number of
    // answers as well as their value.
    std::vector<bool> answers;
};

TEST_F(StarDialogTest, AnEmptyTableShowsTheDefaultTexts)
{
    RateUs* dialog = Open();
    EXPECT_EQ(dialog->title->text, "Enjoying Plimbo?");
    EXPECT_EQ(dialog->tapText->text, "Tap a star to rate it on the store.");
    ASSERT_TRUE(dialog->feedbackText && dialog->submitText);
    EXPECT_EQ(dialog->feedbackText->text, "FEEDBACK");
    EXPECT_EQ(dialog->submitText->text, "OK");
    EXPECT_FALSE(dialog->feedback->interactable) << "no answer before a star";
    EXPECT_FALSE(dialog->submit->interactable);

    // A null handler must be accepted when the dialog opens; no button is pressed here.
    RateUsDialog* rateNow = Ui().ShowRateUsDialog(nullptr);
    ASSERT_NE(rateNow, nullptr);
    std::vector<std::string> labels;
    // Inactive children are searched too, and the two labels are told apart by their order in the
    // hierarchy: "Ok" first, then "Later". Swapping the buttons in the prefab would break the
    // checks below.
    for (engine::Text* t : rateNow->GetComponentsInChildren<engine::Text>(engine::Inactive::Include))
        labels.push_back(t->text);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0], "Ok");
    EXPECT_EQ(labels[1], "Later");
}

TEST_F(StarDialogTest, StarsFillUpToTheOneTappedAndEnableTheButtons)
{
    RateUs* dialog = Open();
    ASSERT_EQ(dialog->stars.size(), 5u);
    // Star takes a zero-based index. With five stars, 5 is one past the last and -1 one before the
    // first, so neither may set a rating or enable the buttons.
    dialog->Star(5);
    dialog->Star(-1);
    EXPECT_EQ(dialog->starsGiven, 0) << "an index with no star is ignored";
    EXPECT_FALSE(dialog->alreadyEnabled);

    // Index 2 gives a rating of 3: sprites 0 to 2 are filled, while 3 and 4 stay hollow.
    dialog->CallMethod("Star", 2); // the third star's button
    EXPECT_EQ(dialog->starsGiven, 3);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(dialog->stars[i]->sprite, i <= 2 ? dialog->ratedStar : dialog->hollowStar) << i;
    EXPECT_TRUE(dialog->feedback->interactable && dialog->submit->interactable);
    EXPECT_EQ(dialog->feedbackText->color, dialog->enabledColor);
    EXPECT_EQ(dialog->submitText->color, dialog->enabledColor);
    // Going down from three stars to one must empty the second star again, so Star has to repaint
    // the row and not just fill it.
    dialog->Star(0);
    EXPECT_EQ(dialog->starsGiven, 1);
    EXPECT_EQ(dialog->stars[1]->sprite, dialog->hollowStar);
}

TEST_F(StarDialogTest, FewerThanFourStarsAnswerFalseAndOpenNoStorePage)
{
    struct Case {
        const char* name;
        // Zero-based like Star's argument, so star + 1 is the rating the log line should show: -1
        // gives 0 and 2 gives 3.
        int star; // -1: none tapped
    };
    for (const Case& c : {Case{"before any star", -1}, Case{"three stars", 2}}) {
        SCOPED_TRACE(c.name);
        answers.clear();
        RateUs* dialog = Open();
        if (c.star >= 0)
            dialog->Star(c.star);
        engine::LogCapture log;
        dialog->CallMethod("Submit");
        EXPECT_TRUE(log.HasLine("submit called starsGiven = " + std::to_string(c.star + 1)));
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(Find<ParentalGate>(), nullptr);
        // The answer comes during Submit, but the dialog itself is gone after the next frame.
        Frames(1);
        EXPECT_FALSE(handle);
        EXPECT_TRUE(engine::UrlOpener::Opened().empty());
        // Removes this pass's root, so that the next Open starts with a single root and a single
        // dialog.
        world->Destroy(Root()->object());
        Frames(1);
    }
}

TEST_F(StarDialogTest, FourStarsOpenTheStorePageOnlyAfterTheGate)
{
    RateUs* dialog = Open();
    dialog->Star(3);
    dialog->Submit();
    EXPECT_EQ(answers, std::vector<bool>{true}) << "the handler hears true at once";
    EXPECT_TRUE(engine::UrlOpener::Opened().empty()) << "nothing leaves the game before the gate";
    ParentalGate* gate = Find<ParentalGate>();
    ASSERT_NE(gate, nullptr);
    // "from 1 to 4" and "from 1 to 8", both ends included: the sum is 2 to 12.
    const int sum = std::stoi(gate->answer);
    EXPECT_GE(sum, 2);
    EXPECT_LE(sum, 12);
    PassGate();
    // Comparing the full list shows that the configured address was opened, once, and nothing
    // else.
    EXPECT_EQ(engine::UrlOpener::Opened(),
              std::vector<std::string>{ZorvikPlugin::ZorvikPluginConfig::Get().APP_STORE_URL});
    EXPECT_FALSE(handle);

    // Left at the gate, the page stays closed.
    engine::UrlOpener::ClearOpened();
    // Five stars take the same path as four. The answer is already given when the gate opens, so
    // leaving the gate stops the page but takes nothing back.
    Open()->Star(4);
    handle->Submit();
    Frames(1);
    Find<ParentalGate>()->Exit();
    Frames(1);
    EXPECT_TRUE(engine::UrlOpener::Opened().empty());
}

TEST_F(StarDialogTest, FeedbackAndLaterAnswerFalseTheBackgroundAnswersNothing)
{
    for (const char* method : {"Feedback", "Later", "Background"}) {
        SCOPED_TRACE(method);
        answers.clear();
        RateUs* dialog = Open();
        engine::LogCapture log;
        dialog->CallMethod(method);
        dialog->CallMethod("Later"); // a second click in the same frame is no second answer
        if (std::string(method) == "Background") {
            // The Later that follows Background must add nothing either: closing without an answer
            // still uses up the dialog.
            EXPECT_TRUE(answers.empty());
            EXPECT_TRUE(log.HasLine("background called"));
        } else {
            EXPECT_EQ(answers, std::vector<bool>{false});
        }
        if (std::string(method) == "Feedback") {
            EXPECT_TRUE(log.HasLine("feedback called"));
        }
        Frames(1);
        EXPECT_FALSE(handle);
        world->Destroy(Root()->object());
        Frames(1);
    }
}

TEST_F(StarDialogTest, TheRateNowDialogSpringsOpenAndAnswersOnce)
{
    OpenRoot(EMPTY_TABLE);
    std::vector<bool> rateNow;
    RateUsDialog* dialog = Ui().ShowRateUsDialog([&](bool now) { rateNow.push_back(now); });
    ASSERT_TRUE(dialog->rateUsDialog);
    engine::Transform& panel = dialog->rateUsDialog->transform();
    std::vector<float> scales;
    // Each sample is taken after its frame. The first shows the starting scale, so the 51st
    // sample, scales[50], is 50 steps later.
    for (int frame = 0; frame < 52; ++frame) {
        Frames(1);
        scales.push_back(panel.localScale().x);
    }
    EXPECT_FLOAT_EQ(scales[0], 0.5f) << "p 0 on the first frame";
    // An exact comparison on purpose. The bare curve at p 1 is 0.5 * 2^-10 * 0.5 + 1, about
    // 1.0002, so the end has to be set to 1 and not left to the formula.
    EXPECT_EQ(scales[50], 1.f) << "exactly 1 on the 51st";
    EXPECT_EQ(scales[51], 1.f);
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 1.f) << "it swings past its size";
    // Halfway through, the sine is 0.5, so the value is 0.5 / 32 * 0.5 + 1, about 1.0078: slightly
    // over full size. The 0.075 is a quarter of the 0.3 period.
    EXPECT_FLOAT_EQ(ZorvikPlugin::UI::RateUs::EaseOutElastic(0.5f, 1, 0.5f),
                    0.5f * std::pow(2.f, -5.f) * std::sin((0.5f - 0.075f) * 2 * 3.14159265f / 0.3f) + 1.f);

    engine::Ref<RateUsDialog> ref = dialog;
    dialog->CallMethod("RateNow");
    // Pressed in the same frame, while the dialog still exists; the first answer must stand alone.
    dialog->CallMethod("Later");
    EXPECT_EQ(rateNow, std::vector<bool>{true});
    Frames(1);
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- the timer

// Half-second frames: 180 s of play are 360 frames.
class RateUsTimerTest : public PluginTest {
protected:
    // Half a second is exact in binary, so adding it up over hundreds of frames brings no rounding
    // drift.
    static constexpr float TIMER_DT = 0.5f;

    RateUsTimerTest()
    {
        world->SetFixedDeltaTime(TIMER_DT);
        engine::Preferences::SetString("CONSENT_AGREEMENT", "agreed");
        OpenRoot(EMPTY_TABLE);
        engine::SceneObject* nav = world->CreateObject("GameManager");
        nav->AddComponent<Core::GameManager_2>();
        timer = Root()->lovingTheGame.Get();
        host = MakeHost();
        Frames(1);
    }

    // Builds the touch host as a detached tree, with its collider and camera in place before it
    // joins the scene. The world then owns the tree, and the returned pointer is just a view of
    // it. The roots go through a vector because a unique_ptr cannot be copied out of an
    // initializer list.
    InteractiveSystem* MakeHost()
    {
        auto tree = std::make_unique<engine::SceneObject>("Host");
        tree->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
        auto* cam = tree->AdoptChild(std::make_unique<engine::SceneObject>("Camera"));
        cam->transform().SetLocalPosition({0, 0, -50});
        cam->AddComponent<engine::Camera>()->orthographicSize = 5;
        auto* h = tree->AddComponent<InteractiveSystem>();
        std::vector<std::unique_ptr<engine::SceneObject>> trees;
        trees.push_back(std::move(tree));
        engine::LogCapture quiet; // no main ground: one error line
        world->AttachRoots(*scene, std::move(trees));
        return h;
    }

    // Press and release share one event at one screen point, so the touch is a still finger and
    // not a drag.
    void Finger(bool down)
    {
        finger.pointerId = 0;
        finger.position = finger.pressPosition = {960, 540};
        if (down)
            host->OnPointerDown(finger);
        else
            host->OnPointerUp(finger);
    }

    // Frames of play until `seconds` more have been counted.
    void Play(float seconds) { Frames(static_cast<int>(seconds / TIMER_DT + 0.5f)); }
    bool StarDialogOpen() const { return Find<RateUs>() != nullptr; }

    // A Ref, because an answer destroys the timer and the tests check for that.
    engine::Ref<LovingTheGame> timer;
    InteractiveSystem* host = nullptr;
    engine::PointerEventData finger;
};

TEST_F(RateUsTimerTest, PlayTimeSurvivesAStopUpToOneHundredFiftySeconds)
{
    EXPECT_EQ(timer->interactiveSystem.Get(), host);
    timer->tryShowDialog();
    Play(100);
    timer->StopTimer();
    // The margin is 0.75 s, which allows for one frame more or less around the start and the stop.
    EXPECT_NEAR(timer->time, 100, TIMER_DT * 1.5f);
    const float kept = timer->time;
    Play(50);
    EXPECT_EQ(timer->time, kept) << "a scene that is not playable counts nothing";
    timer->tryShowDialog();
    // 100 s kept plus 79 s makes 179, one short of the 180 needed. The next Play adds that last
    // second, the 1.5 s delay and one spare frame: six frames in all.
    Play(79);
    EXPECT_FALSE(StarDialogOpen());
    Play(1 + 1.5f + TIMER_DT);
    EXPECT_TRUE(StarDialogOpen()) << "resumed from 100 s";
}

TEST_F(RateUsTimerTest, AStopWhileAFingerHoldsThePromptKeepsOneHundredFifty)
{
    timer->tryShowDialog();
    Finger(true);
    Play(200);
    EXPECT_GE(timer->time, 180.f);
    EXPECT_FALSE(StarDialogOpen()) << "a finger is down";
    timer->StopTimer();
    // Stopping at 200 s or so cuts the time to 150, so the prompt cannot appear right after the
    // next start.
    EXPECT_EQ(timer->time, 150.f);
    // Lifted before the count restarts, so from here on the missing 30 s are all that holds the
    // prompt back.
    Finger(false);
    timer->tryShowDialog();
    Play(29);
    EXPECT_FALSE(StarDialogOpen()) << "30 s more are needed";
    Play(1 + 1.5f + TIMER_DT);
    EXPECT_TRUE(StarDialogOpen());
}

TEST_F(RateUsTimerTest, AFingerHeldAtTheEndDelaysThePromptUntilItLiftsAndOneAndAHalfSecondsMore)
{
    timer->tryShowDialog();
    Finger(true);
    // Five seconds past the 180, yet the 1.5 s delay has not begun, because a finger is still
    // down.
    Play(185);
    EXPECT_FALSE(StarDialogOpen());
    Finger(false);
    Frames(3); // 1.5 s at half-second frames, counted from the frame the finger is seen gone
    EXPECT_FALSE(StarDialogOpen());
    Frames(1);
    EXPECT_TRUE(StarDialogOpen());
    EXPECT_TRUE(Core::GameManager_2::Registered()->isRateUsDialogPopped);
}

TEST_F(RateUsTimerTest, TwoPlayableLoadsRunOneCount)
{
    timer->tryShowDialog();
    Play(10);
    // The second call comes while the first count runs. A second count beside it would add 20 s in
    // the next ten and end at 30.
    timer->tryShowDialog();
    Play(10);
    EXPECT_NEAR(timer->time, 20, TIMER_DT * 1.5f) << "each frame counted once";
}

TEST_F(RateUsTimerTest, NothingIsPromptedOnceRatedWithoutLaunchesOrWhileADialogShows)
{
    // Each case sets one obstacle and then clears it, so the next case is blocked by its own
    // condition alone.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<void()> clear;
    };
    const Case cases[] = {
        {"rated", [] { LovingTheGame::SetIsRated(true); }, [] { LovingTheGame::SetIsRated(false); }},
        {"COUNT 0", [] { Core::GameManager_2::SetCount(0); }, [] { Core::GameManager_2::SetCount(5); }},
        {"a dialog shows", [] { Core::GameManager_2::Registered()->isRateUsDialogPopped = true; },
         [] { Core::GameManager_2::Registered()->isRateUsDialogPopped = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        timer->tryShowDialog();
        EXPECT_FALSE(timer->IsCounting());
        c.clear();
    }
}

TEST_F(RateUsTimerTest, TheBackgroundLeavesTheFlagSetUntilAPauseAndThePromptComesBack)
{
    // Starts one second short of the 180, which saves the test 358 frames of play.
    timer->time = 179;
    timer->tryShowDialog();
    Play(1 + 1.5f + TIMER_DT);
    ASSERT_TRUE(StarDialogOpen());
    Find<RateUs>()->Background();
    Frames(1);
    EXPECT_FALSE(StarDialogOpen());
    EXPECT_TRUE(timer) << "no answer: the timer stays";
    EXPECT_TRUE(Core::GameManager_2::Registered()->isRateUsDialogPopped);
    timer->tryShowDialog();
    EXPECT_FALSE(timer->IsCounting()) << "the flag still says a dialog shows";

    world->SetApplicationPause(true);
    world->SetApplicationPause(false);
    EXPECT_FALSE(Core::GameManager_2::Registered()->isRateUsDialogPopped) << "the pause clears it";
    timer->tryShowDialog();
    // Two frames are 1 s of the delay; the third completes the 1.5 s.
    Frames(2);
    EXPECT_FALSE(StarDialogOpen());
    Frames(1);
    EXPECT_TRUE(StarDialogOpen()) << "the time was counted already: only the 1.5 s again";
}

TEST_F(RateUsTimerTest, AnAnswerEndsTheTimerAndTheLoaderSkipsIt)
{
    struct Case {
        const char* name;
        int star;
        int count;
        int rated;
    };
    // Three stars leave the launch count at 0 and no rated mark; five stars keep the count at 6
    // and set the mark. The order matters: a rated mark from the first pass would keep the second
    // from prompting.
    for (const Case& c : {Case{"three stars", 2, 0, 0}, Case{"five stars", 4, 6, 1}}) {
        SCOPED_TRACE(c.name);
        if (!timer) {
            // A fresh run: the old root and its timer go, a new root makes a new timer.
            world->Destroy(Root()->object());
            Frames(1);
            OpenRoot(EMPTY_TABLE);
            timer = Root()->lovingTheGame.Get();
            // The earlier prompt left this flag set, and tryShowDialog does not count while it is.
            Core::GameManager_2::Registered()->isRateUsDialogPopped = false;
            Frames(1);
        }
        // Set anew on each pass, since three stars bring it to 0 and a count of 0 blocks the
        // prompt.
        Core::GameManager_2::SetCount(6);
        timer->time = 179;
        timer->tryShowDialog();
        Play(1 + 1.5f + TIMER_DT);
        RateUs* dialog = Find<RateUs>();
        ASSERT_NE(dialog, nullptr);
        dialog->Star(c.star);
        dialog->Submit();
        EXPECT_EQ(Core::GameManager_2::Count(), c.count);
        EXPECT_EQ(engine::Preferences::GetInt("RATE_THE_APP", 0), c.rated);
        // The link is cleared during Submit, a frame before the timer object itself goes.
        EXPECT_EQ(RateUsTimerLink::Current(), nullptr) << "the loader finds no timer from now on";
        Frames(1);
        EXPECT_FALSE(timer);
        EXPECT_FALSE(Root()->lovingTheGame);
        // Five stars open a gate and three do not, so there may be none to close.
        if (ParentalGate* gate = Find<ParentalGate>())
            gate->Exit();
        Frames(1);
    }
}

} // namespace
} // namespace plugintest
