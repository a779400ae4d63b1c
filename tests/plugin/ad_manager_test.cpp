// The ads wrapper over the desktop stand-in of the mediation service: loads settle and shown ads close
// on the service's next update (the start of the next frame here).
#include "plugin_fixture.h"

#include "plugin/ad_manager.h"
#include "plugin/parental_gate.h"

namespace plugintest {
namespace {

using ZorvikPlugin::Ads::AdManager;
using ZorvikPlugin::Ads::AdStatus;
using ZorvikPlugin::UI::Parentalgate::ParentalGate;

class AdManagerTest : public PluginTest {
protected:
    AdManagerTest()
    {
        OpenRoot();
        ads_ = Root()->adManager.get();
        // The three handlers write to one list, so a test can check the order of the events as
        // well as which were raised.
        ads_->RewardedAdCompletedEvent.Add([this] { events.push_back("completed"); });
        ads_->RewardedAdSkippedEvent.Add([this] { events.push_back("skipped"); });
        ads_->RewardedAdShowEvent.Add([this] { events.push_back("show"); });
    }
    // Needs an open gate. The answer is typed one character at a time, so "12" becomes the presses
    // "1" and "2", and the second that follows lets the gate finish and run what it was guarding.
    void PassGate()
    {
        ParentalGate* gate = Find<ParentalGate>();
        ASSERT_NE(gate, nullptr);
        Frames(1);
        for (char digit : gate->answer)
            gate->ButtonPressed(std::string(1, digit));
        Seconds(1);
    }

    AdManager* ads_ = nullptr;
    std::vector<std::string> events;
    // What the reward callbacks were given, in order. An empty list means no callback has run,
    // which is different from an answer of false.
    std::vector<bool> rewards;
};

TEST_F(AdManagerTest, AnInterstitialIsShownOnlyWhenReadyAndItsStatusClosesWithIt)
{
    // The start's load has not settled yet: nothing to show, and a load is asked for.
    ads->SetFill(engine::AdFill::NoFill);
    // The pending load settles in this frame, under the fill set just before it.
    Frames(1);
    EXPECT_FALSE(ads->IsInterstitialReady());
    EXPECT_EQ(ads_->ShowInterstitialAd([] {}), nullptr);
    ads->SetFill(engine::AdFill::Fill);
    // The fill was switched back before this frame, so the load requested by the refused show
    // settles with an ad.
    Frames(1);
    EXPECT_TRUE(ads->IsInterstitialReady()) << "the refused show asked for a load";

    int closed = 0;
    engine::LogCapture log;
    std::shared_ptr<AdStatus> status = ads_->ShowInterstitialAd([&] { ++closed; });
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(log.HasLine("Showing Interstitial"));
    EXPECT_FALSE(status->Closed);
    // Closing takes two steps: this frame sets the status and logs the close, and the next one
    // runs the caller's callback.
    Frames(1);
    EXPECT_TRUE(status->Closed);
    EXPECT_TRUE(log.HasLine("Interstitial ad has been closed."));
    EXPECT_EQ(closed, 0) << "the caller hears it after the pop-up delay, a frame later";
    Frames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(ads->IsInterstitialReady()) << "the next one was loaded while this one showed";
    EXPECT_FALSE(status->Shown) << "nothing reports an opening";
}

TEST_F(AdManagerTest, ASkippedRewardedAdAnswersFalseAndRaisesOnlyItsEvent)
{
    ads->SetRewardedOutcome(engine::RewardedOutcome::Skipped);
    Frames(1);
    ASSERT_TRUE(ads_->IsAdLoaded());
    engine::LogCapture log;
    EXPECT_TRUE(ads_->ShowRewardAd(engine::DesktopAdsService::DEFAULT_REWARDED_PLACEMENT,
                                   [this](bool r) { rewards.push_back(r); }));
    // One frame for the ad to close and one for the answer to arrive.
    Frames(2);
    EXPECT_TRUE(log.HasLine("Rewarded ad was skipped. The user should NOT be rewarded."));
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_EQ(events, (std::vector<std::string>{"show", "skipped"}));

    // An unknown placement is refused through the return value straight away.
    EXPECT_FALSE(ads_->ShowRewardAd("NoSuchPlacement", [this](bool r) { rewards.push_back(r); }));
    EXPECT_EQ(ads_->GetAdPlacements(), ads->Placements());
}

TEST_F(AdManagerTest, TheGatedRewardedAdShowsOnlyOnceTheGatePasses)
{
    // The overload without a placement is the one that goes through the parental gate.
    EXPECT_FALSE(ads_->ShowRewardAd([this](bool r) { rewards.push_back(r); })) << "nothing loaded yet";
    Frames(1);
    ASSERT_TRUE(ads_->IsAdLoaded());

    // Refused: true at once, then nothing shown and no answer.
    EXPECT_TRUE(ads_->ShowRewardAd([this](bool r) { rewards.push_back(r); }));
    ParentalGate* gate = Find<ParentalGate>();
    ASSERT_NE(gate, nullptr);
    const int sum = std::stoi(gate->answer);
    EXPECT_GE(sum, 0);
    EXPECT_LE(sum, 16);
    gate->Exit();
    // An answer takes two frames in the ungated test, so three are enough to show that none is
    // coming.
    Frames(3);
    EXPECT_TRUE(rewards.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(ads->IsRewardedReady()) << "the ad was not used";

    // Passed: shown, completed, rewarded.
    engine::LogCapture log;
    EXPECT_TRUE(ads_->ShowRewardAd([this](bool r) { rewards.push_back(r); }));
    PassGate();
    Frames(2);
    EXPECT_TRUE(log.HasLine("Rewarded ad has completed. The user should be rewarded now."));
    // A single entry also proves that the callbacks of the two earlier calls, one refused and one
    // left at the gate, never ran.
    EXPECT_EQ(rewards, std::vector<bool>{true});
    EXPECT_EQ(events, (std::vector<std::string>{"show", "completed"}));
}

TEST_F(AdManagerTest, OnAnIPhoneTheOneNetworkWaitsHalfASecond)
{
    struct Case {
        const char* name;
        bool iPhone;
        const char* network;
        float delay;
    };
    // The delay needs both the device and the network; the second and third rows each take one of
    // them away. 0.5 is exact in binary, so comparing floats for equality holds.
    const Case cases[] = {{"iPhone, IronSource", true, "IronSource", 0.5f},
                          {"iPhone, another", true, "Desktop", 0},
                          {"elsewhere, IronSource", false, "IronSource", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::DeviceInfo::SetIPhone(c.iPhone);
        EXPECT_EQ(AdManager::PopUpDelay(c.network), c.delay);
    }

    // The last row left the device set to something other than an iPhone, so it is set again
    // before the timed part.
    engine::DeviceInfo::SetIPhone(true);
    ads->SetNetworkName("IronSource");
    Frames(1);
    ASSERT_TRUE(ads_->ShowRewardAd(engine::DesktopAdsService::DEFAULT_REWARDED_PLACEMENT,
                                   [this](bool r) { rewards.push_back(r); }));
    Frames(1); // the ad completes
    // The half second runs out on the tenth frame after completion: nine frames leave the answer
    // pending and the one after them delivers it.
    Frames(9);
    EXPECT_TRUE(rewards.empty()) << "not before half a second";
    Frames(1);
    EXPECT_EQ(rewards, std::vector<bool>{true});
}

} // namespace
} // namespace plugintest
