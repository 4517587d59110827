// The advertising wrapper: initialises the service, shows rewarded videos, reports rewards.
#pragma once

#include <string>

#include "engine/ads/ad_service.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace railslide {

// One per game, kept across scene loads; a second one removes itself at creation. The service's
// notifications arrive on the frame loop, so rewardedAdWatched is raised there too.
class KelMonetizationWrapper : public engine::Component {
 public:
  static KelMonetizationWrapper* Instance() { return instance_.Get(); }

  std::string appkeyAndroid;  // authored; the default when no app key is configured
  std::string appkeyiOS;      // authored; unused by this build
  std::string appKey;
  bool rewardedAds = false;
  bool offerWall = false;
  bool bannerAds = false;
  engine::Event<> rewardedAdWatched;

  // The configured key (command line, then RAILSLIDE_AD_APP_KEY), else appkeyAndroid.
  void SetAppKey();
  void InitializeAds();
  void InitializeAdTypes();
  void RegisterSdkInitializationCompletedEvents();
  void RegisterRewardedAdsEvents();
  bool RewardedAdIsReady();
  void ShowRewardedAd();

  void SdkInitializationCompletedEvent();
  void RewardedVideoOnAdOpenedEvent(const engine::AdInfo& adInfo);
  void RewardedVideoOnAdClosedEvent(const engine::AdInfo& adInfo);
  void RewardedVideoOnAdAvailable(const engine::AdInfo& adInfo);
  void RewardedVideoOnAdUnavailable();
  void RewardedVideoOnAdShowFailedEvent(const engine::AdError& error, const engine::AdInfo& adInfo);
  void RewardedVideoOnAdRewardedEvent(const engine::AdPlacement& placement,
                                      const engine::AdInfo& adInfo);
  void RewardedVideoOnAdClickedEvent(const engine::AdPlacement& placement,
                                     const engine::AdInfo& adInfo);

  void OnCreate() override;
  void OnStart() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<KelMonetizationWrapper> instance_;
};

}  // namespace railslide
