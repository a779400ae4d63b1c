#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/services/ads.h"
#include "plugin/plugin_event.h"

namespace ZorvikPlugin::Ads {

// One interstitial on the screen: `Closed` turns true when the service reports it closed.
class AdStatus {
public:
    // What an interstitial-opening event would do; nothing subscribes it.
    void OnInterstitialOpened() { Shown = true; }

    bool Shown = false;
    bool Closed = false;
};

// The ads wrapper over the platform's mediation service: one interstitial and one rewarded ad are
// loaded when it is made; either is shown on request, and the service's completion events become the
// caller's answer and the wrapper's own three events, after the pop-up delay (0.5 s for the one
// network on an iPhone that needs it to close its window first, else none).
class AdManager {
public:
    static constexpr float IRONSOURCE_IPHONE_DELAY = 0.5f;

    AdManager();
    ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    // A rewarded ad is ready.
    bool IsAdLoaded() const;
    // Behind the parental gate: false when no ad is ready, else true at once; a passed gate shows it.
    bool ShowRewardAd(std::function<void(bool)> rewarded);
    // At a placement, no gate: false when none is ready there.
    bool ShowRewardAd(const std::string& placement, std::function<void(bool)> rewarded);
    // None when no interstitial is ready (one is then loaded); else the status of the one shown.
    std::shared_ptr<AdStatus> ShowInterstitialAd(std::function<void()> callback);
    std::vector<std::string> GetAdPlacements() const;

    // The wait before a completion reaches the caller.
    static float PopUpDelay(const std::string& adNetwork);

    std::function<void(bool)> handler;
    Event<> RewardedAdCompletedEvent;
    Event<> RewardedAdSkippedEvent;
    Event<> RewardedAdShowEvent;
    std::function<void()> interstitialAdCallback;
    static inline bool firstAdWatched = false; // not read

private:
    void OnRewardedCompleted(const engine::AdInfo& info);
    void OnRewardedSkipped(const engine::AdInfo& info);
    void OnInterstitialClosed(const engine::AdInfo& info);
    // Runs `action` after `delay` in a routine on the plug-in root.
    static void AfterDelay(float delay, std::function<void()> action);
    static engine::Routine Delayed(float delay, std::function<void()> action);

    engine::AdsService* service = nullptr;
    // Handlers capture this token, not the wrapper: a service outliving the wrapper calls nothing.
    std::shared_ptr<AdManager*> self;
    std::vector<int> subscriptions; // completed, skipped, closed
};

} // namespace ZorvikPlugin::Ads
