/*
 * Carries each ad request through to its caller's answer. A show call stores the callback, and a
 * later service event takes it out and runs it, normally from a routine on the plug-in root.
 * Rewarded ads share one callback slot and interstitials another, so a newer request replaces a
 * callback still waiting. Both the subscriptions and the delayed actions reach the manager through
 * a weak token that expires with it.
 */
#include "plugin/ad_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/services/device.h"
#include "plugin/plugin_manager.h"
#include "plugin/ui_manager.h"

namespace ZorvikPlugin::Ads {

AdManager::AdManager() : service(&engine::AdsService::Get()), self(std::make_shared<AdManager*>(this))
{
    // The service is the platform's single one here; there is no component of its own to add.
    std::weak_ptr<AdManager*> me = self;
    // The destructor unsubscribes by index, so these three must stay in this order.
    subscriptions.push_back(service->rewardedCompleted.Subscribe([me](const engine::AdInfo& info) {
        if (auto m = me.lock())
            (*m)->OnRewardedCompleted(info);
    }));
    subscriptions.push_back(service->rewardedSkipped.Subscribe([me](const engine::AdInfo& info) {
        if (auto m = me.lock())
            (*m)->OnRewardedSkipped(info);
    }));
    subscriptions.push_back(service->interstitialClosed.Subscribe([me](const engine::AdInfo& info) {
        if (auto m = me.lock())
            (*m)->OnInterstitialClosed(info);
    }));
    service->LoadInterstitial();
    service->LoadRewarded();
}

AdManager::~AdManager()
{
    // A test may have put another service in since: only the one subscribed to is left.
    if (&engine::AdsService::Get() == service) {
        service->rewardedCompleted.Unsubscribe(subscriptions[0]);
        service->rewardedSkipped.Unsubscribe(subscriptions[1]);
        service->interstitialClosed.Unsubscribe(subscriptions[2]);
    }
}

bool AdManager::IsAdLoaded() const { return engine::AdsService::Get().IsRewardedReady(); }

bool AdManager::ShowRewardAd(std::function<void(bool)> rewarded)
{
    handler = std::move(rewarded);
    if (!IsAdLoaded())
        return false;
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->ui)
        return false;
    std::weak_ptr<AdManager*> me = self;
    // True means only that the dialog was asked for; the ad waits for a pass. The dialog can
    // outlast the manager, hence the weak token here too.
    root->ui->showParentalDialog(engine::Random::Range(0, 9), engine::Random::Range(0, 9), [me](bool passed) {
        auto m = me.lock();
        if (!passed || !m)
            return; // refused: nothing is shown and the caller hears nothing
        (*m)->RewardedAdShowEvent.Invoke();
        engine::AdsService::Get().ShowRewarded();
    });
    return true;
}

bool AdManager::ShowRewardAd(const std::string& placement, std::function<void(bool)> rewarded)
{
    handler = std::move(rewarded);
    if (!engine::AdsService::Get().IsRewardedReady(placement))
        return false;
    RewardedAdShowEvent.Invoke();
    engine::AdsService::Get().ShowRewarded(placement);
    return true;
}

std::shared_ptr<AdStatus> AdManager::ShowInterstitialAd(std::function<void()> callback)
{
    // Cleared before the readiness check, so a null return leaves no callback from an earlier
    // request to run at some later close.
    interstitialAdCallback = nullptr;
    engine::AdsService& ads = engine::AdsService::Get();
    if (!ads.IsInterstitialReady()) {
        ads.LoadInterstitial();
        return nullptr;
    }
    engine::Log::Info("Showing Interstitial");
    // Stored before the ad is shown, so a close event finds it however soon it arrives.
    interstitialAdCallback = std::move(callback);
    ads.ShowInterstitial();
    ads.LoadInterstitial();
    auto status = std::make_shared<AdStatus>();
    // The status unsubscribes itself at the close (or once nobody holds it any more).
    auto token = std::make_shared<int>(0);
    // The subscription's id is known only once Subscribe returns, yet the lambda needs it to
    // unsubscribe, so both share it through `token`. The weak pointer lets the caller drop the
    // status while the ad is still open.
    std::weak_ptr<AdStatus> weak = status;
    engine::AdsService* at = &ads;
    *token = ads.interstitialClosed.Subscribe([weak, token, at](const engine::AdInfo&) {
        if (auto s = weak.lock())
            s->Closed = true;
        at->interstitialClosed.Unsubscribe(*token);
    });
    return status;
}

std::vector<std::string> AdManager::GetAdPlacements() const { return engine::AdsService::Get().Placements(); }

float AdManager::PopUpDelay(const std::string& adNetwork)
{
    return engine::DeviceInfo::IsIPhone() && adNetwork == "IronSource" ? IRONSOURCE_IPHONE_DELAY : 0.f;
}

void AdManager::OnRewardedCompleted(const engine::AdInfo& info)
{
    engine::Log::Info("Rewarded ad has completed. The user should be rewarded now.");
    std::weak_ptr<AdManager*> me = self;
    // The token is locked when the wait ends, not when it starts, because the manager may be
    // destroyed in between.
    AfterDelay(PopUpDelay(info.adNetwork), [me] {
        auto m = me.lock();
        if (!m)
            return;
        AdManager& ads = **m;
        // The slot is emptied before the call: an answer that requests another ad stores a new
        // handler, which clearing afterwards would erase. The explicit null is needed because a
        // moved-from std::function has an unspecified value.
        std::function<void(bool)> answer = std::move(ads.handler);
        ads.handler = nullptr;
        if (answer)
            answer(true);
        ads.RewardedAdCompletedEvent.Invoke();
    });
}

void AdManager::OnRewardedSkipped(const engine::AdInfo& info)
{
    engine::Log::Info("Rewarded ad was skipped. The user should NOT be rewarded.");
    std::weak_ptr<AdManager*> me = self;
    // Same path as a completed ad, but the answer is false. The event is raised even when no
    // handler is waiting.
    AfterDelay(PopUpDelay(info.adNetwork), [me] {
        auto m = me.lock();
        if (!m)
            return;
        AdManager& ads = **m;
        std::function<void(bool)> answer = std::move(ads.handler);
        ads.handler = nullptr;
        if (answer)
            answer(false);
        ads.RewardedAdSkippedEvent.Invoke();
    });
}

void AdManager::OnInterstitialClosed(const engine::AdInfo& info)
{
    engine::Log::Info("Interstitial ad has been closed.");
    std::weak_ptr<AdManager*> me = self;
    AfterDelay(PopUpDelay(info.adNetwork), [me] {
        auto m = me.lock();
        if (!m)
            return;
        // Taken out first, as with the rewarded handler, so the callback may itself show another
        // interstitial and keep its new callback.
        std::function<void()> callback = std::move((*m)->interstitialAdCallback);
        (*m)->interstitialAdCallback = nullptr;
        if (callback)
            callback();
    });
}

void AdManager::AfterDelay(float delay, std::function<void()> action)
{
    // A negative delay drops the action altogether; zero is valid and is what PopUpDelay returns
    // in the ordinary case.
    if (delay < 0 || !action)
        return;
    PluginManager* root = PluginManager::Instance();
    if (!root) {
        engine::Log::Warning("AdManager: no plug-in root to wait on; the ad's answer is given at once");
        action();
        return;
    }
    root->RunCoroutine(Delayed(delay, std::move(action)));
}

// Both parameters are taken by value so that the coroutine keeps its own copies; a reference to
// the action would dangle once AfterDelay returned.
engine::Routine AdManager::Delayed(float delay, std::function<void()> action)
{
    // 0 still waits a frame: the answer never lands inside the service's own event.
    co_await engine::Seconds{delay};
    action();
}

} // namespace ZorvikPlugin::Ads
