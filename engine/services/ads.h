#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// What an ad event carries: the network that served the ad and the placement it was shown at.
struct AdInfo {
    std::string adNetwork;
    std::string placement;
};

// A list of handlers of one ad event. Raise walks a snapshot, so a handler may subscribe or
// unsubscribe (itself included) while it runs.
class AdEvent {
public:
    using Handler = std::function<void(const AdInfo&)>;

    int Subscribe(Handler handler);
    void Unsubscribe(int id);
    void Raise(const AdInfo& info) const;
    bool Empty() const { return handlers.empty(); }

private:
    std::vector<std::pair<int, Handler>> handlers;
    int nextId = 1;
};

// The ads mediation service. Events are raised on the main thread, from Update(), which the frame
// loop calls once a frame.
class AdsService {
public:
    virtual ~AdsService() = default;

    virtual void Initialise(const std::string& appKey) = 0;
    virtual bool IsInitialised() const = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial(const std::string& placement = {}) = 0;

    virtual void LoadRewarded() = 0;
    virtual bool IsRewardedReady(const std::string& placement = {}) const = 0;
    virtual void ShowRewarded(const std::string& placement = {}) = 0;

    virtual std::vector<std::string> Placements() const = 0;
    // Data-privacy consent: true grants, false revokes.
    virtual void SetConsent(bool granted) = 0;

    virtual void Update() = 0;

    AdEvent interstitialOpened;
    AdEvent interstitialClosed;
    AdEvent rewardedCompleted;
    AdEvent rewardedSkipped;

    // The current service: a DesktopAdsService unless one was set. Set(nullptr) restores that one.
    static AdsService& Get();
    static void Set(std::shared_ptr<AdsService> service);
};

enum class AdFill { Fill, NoFill };
enum class RewardedOutcome { Completed, Skipped };

// Stands in for the mediation service on the desktop. A load settles on the next Update (ready
// with AdFill::Fill, nothing with NoFill); a shown ad closes on the next Update, raising its event.
// Nothing is ever on screen.
class DesktopAdsService : public AdsService {
public:
    void Initialise(const std::string& appKey) override;
    bool IsInitialised() const override { return initialised; }

    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitial == LoadState::Ready; }
    void ShowInterstitial(const std::string& placement = {}) override;

    void LoadRewarded() override;
    bool IsRewardedReady(const std::string& placement = {}) const override;
    void ShowRewarded(const std::string& placement = {}) override;

    std::vector<std::string> Placements() const override { return placements; }
    void SetConsent(bool granted) override { consent = granted; }

    void Update() override;

    // Settings for tests and the runner.
    void SetFill(AdFill fill) { this->fill = fill; }
    void SetNetworkName(std::string name) { networkName = std::move(name); }
    void SetRewardedOutcome(RewardedOutcome outcome) { rewardedOutcome = outcome; }
    void SetPlacements(std::vector<std::string> names) { placements = std::move(names); }

    const std::string& AppKey() const { return appKey; }
    std::optional<bool> Consent() const { return consent; }

    static constexpr const char* DEFAULT_INTERSTITIAL_PLACEMENT = "DefaultInterstitial";
    static constexpr const char* DEFAULT_REWARDED_PLACEMENT = "DefaultRewardedVideo";

private:
    enum class LoadState { None, Loading, Ready };

    bool KnownPlacement(const std::string& placement) const;
    void Load(LoadState& state, const char* kind);
    void Settle(LoadState& state, const char* kind);

    bool initialised = false;
    std::string appKey;
    std::optional<bool> consent;
    AdFill fill = AdFill::Fill;
    RewardedOutcome rewardedOutcome = RewardedOutcome::Completed;
    std::string networkName = "Desktop";
    std::vector<std::string> placements{DEFAULT_REWARDED_PLACEMENT};
    // Loading and showing are apart: the next ad is loaded while the last one is on screen.
    LoadState interstitial = LoadState::None;
    LoadState rewarded = LoadState::None;
    std::optional<std::string> interstitialShowing; // its placement, until it closes
    std::optional<std::string> rewardedShowing;
};

} // namespace engine
