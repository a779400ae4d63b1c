/*
 * Simulates ad mediation with two small state machines, one for interstitials and one for rewarded
 * ads. A load request marks a slot as loading, Update settles it, and a show call uses up the
 * ready ad and notes its placement for the next Update to close. Events are raised only from
 * Update, so a show call returns before its handlers run. ServiceSlot supplies the instance behind
 * AdsService::Get and Set.
 */
#include "engine/services/ads.h"

#include "engine/core/log.h"
#include "engine/services/service_slot.h"

#include <algorithm>

namespace engine {

namespace {
using AdsSlot = ServiceSlot<AdsService, DesktopAdsService>;
} // namespace

// --- AdEvent ---------------------------------------------------------------------------------

int AdEvent::Subscribe(Handler handler)
{
    // Ids count up and are not reused after Unsubscribe, so removing an old id cannot hit a newer
    // handler.
    const int id = nextId++;
    handlers.emplace_back(id, std::move(handler));
    return id;
}

void AdEvent::Unsubscribe(int id)
{
    std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
}

void AdEvent::Raise(const AdInfo& info) const
{
    // A handler unsubscribed by an earlier one during this walk is still called this once, because
    // the copy holds it; one added meanwhile waits for the next Raise.
    const auto snapshot = handlers;
    for (const auto& [id, handler] : snapshot)
        if (handler)
            handler(info);
}

// --- AdsService ------------------------------------------------------------------------------

AdsService& AdsService::Get() { return AdsSlot::Get(); }

void AdsService::Set(std::shared_ptr<AdsService> service) { AdsSlot::Set(std::move(service)); }

// --- DesktopAdsService -----------------------------------------------------------------------

void DesktopAdsService::Initialise(const std::string& key)
{
    appKey = key;
    initialised = true;
    Log::Info("Ads: initialised (" + networkName + ")");
}

void DesktopAdsService::LoadInterstitial() { Load(interstitial, "interstitial"); }

void DesktopAdsService::LoadRewarded() { Load(rewarded, "rewarded"); }

void DesktopAdsService::Load(LoadState& state, const char* kind)
{
    // A real mediation SDK drops loads made before it is initialised; so does this one, so that an
    // out-of-order start-up shows on the desktop too.
    if (!initialised) {
        Log::Warning(std::string("Ads: ") + kind + " load before Initialise ignored");
        return;
    }
    // Asking again while an ad is loading or ready changes nothing, so repeated calls do not lose
    // a ready ad.
    if (state == LoadState::None)
        state = LoadState::Loading;
}

bool DesktopAdsService::KnownPlacement(const std::string& placement) const
{
    // An empty name stands for the default placement and passes even when the list does not hold
    // it.
    return placement.empty() || std::find(placements.begin(), placements.end(), placement) != placements.end();
}

bool DesktopAdsService::IsRewardedReady(const std::string& placement) const
{
    return rewarded == LoadState::Ready && KnownPlacement(placement);
}

void DesktopAdsService::ShowInterstitial(const std::string& placement)
{
    if (!IsInterstitialReady() || interstitialShowing) {
        Log::Warning("Ads: no interstitial ready to show");
        return;
    }
    // The ready ad is used up here, not when it closes, so the next load can start while this one
    // counts as showing.
    interstitial = LoadState::None;
    interstitialShowing = placement.empty() ? DEFAULT_INTERSTITIAL_PLACEMENT : placement;
}

void DesktopAdsService::ShowRewarded(const std::string& placement)
{
    if (!IsRewardedReady(placement) || rewardedShowing) {
        Log::Warning("Ads: no rewarded ad ready to show");
        return;
    }
    rewarded = LoadState::None;
    rewardedShowing = placement.empty() ? DEFAULT_REWARDED_PLACEMENT : placement;
}

void DesktopAdsService::Settle(LoadState& state, const char* kind)
{
    if (state != LoadState::Loading)
        return;
    // The fill setting is read when the load settles, so a SetFill between the load call and
    // Update still decides the result.
    if (fill == AdFill::Fill) {
        state = LoadState::Ready;
    } else {
        state = LoadState::None;
        Log::Info(std::string("Ads: no fill for ") + kind);
    }
}

void DesktopAdsService::Update()
{
    // Loads first: a load asked for from an event handler below settles on the next Update.
    Settle(interstitial, "interstitial");
    // Settling precedes closing, so a load requested during a show can be ready by the time the
    // closing handlers run.
    Settle(rewarded, "rewarded");

    // Taken out before raising, so that a handler may show the next ad.
    auto closedInterstitial = std::exchange(interstitialShowing, std::nullopt);
    auto finishedRewarded = std::exchange(rewardedShowing, std::nullopt);
    // Opened and closed come back to back in one Update. A show call made by a handler refills the
    // emptied optional and closes on the next Update.
    if (closedInterstitial) {
        const AdInfo info{networkName, *closedInterstitial};
        interstitialOpened.Raise(info);
        interstitialClosed.Raise(info);
    }
    if (finishedRewarded) {
        const AdInfo info{networkName, *finishedRewarded};
        if (rewardedOutcome == RewardedOutcome::Completed)
            rewardedCompleted.Raise(info);
        else
            rewardedSkipped.Raise(info);
    }
}

} // namespace engine
