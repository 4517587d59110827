// Advertising wrapper: initialisation, the rewarded video and its reward event.
#include "ads/kel_monetization_wrapper.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

namespace railslide {
namespace {
// Asks for the current service on each call, so the wrapper keeps no pointer to it between frames.
engine::AdService& Service() {
  return engine::AdService::Current();
}
}  // namespace

// Claims the single slot, then settles the key and adds the handlers. Init is only called later,
// from OnStart, so a completion notice sent straight from Init finds its handler in place.
void KelMonetizationWrapper::OnCreate() {
  // A duplicate leaves here before it adds handlers or touches instance_, so the first wrapper
  // keeps its slot and its notifications.
  if (instance_) {
    Destroy();
    return;
  }
  instance_ = this;
  node().KeepAcrossLoads();
  SetAppKey();
  InitializeAds();
}

void KelMonetizationWrapper::OnStart() {
  InitializeAdTypes();
  Service().ValidateIntegration();
}

void KelMonetizationWrapper::OnApplicationPause(bool paused) {
  Service().OnApplicationPause(paused);
}

void KelMonetizationWrapper::OnDestroy() {
  // A duplicate that destroyed itself in OnCreate stops here: it never held instance_ or added
  // handlers, and it must not clear the first wrapper's slot.
  if (instance_.Get() != this) return;
  instance_.Reset();
  // The service outlives the wrapper; its handlers would be skipped anyway, but leave it tidy.
  engine::AdService& s = Service();
  s.initializationCompleted.Remove(this, &KelMonetizationWrapper::SdkInitializationCompletedEvent);
  // The rewarded handlers go without a check of rewardedAds, so switching the flag off after
  // creation leaves none behind. Each Add in RegisterRewardedAdsEvents needs its Remove here, with
  // the same method.
  s.rewardedVideoOpened.Remove(this, &KelMonetizationWrapper::RewardedVideoOnAdOpenedEvent);
  s.rewardedVideoClosed.Remove(this, &KelMonetizationWrapper::RewardedVideoOnAdClosedEvent);
  s.rewardedVideoAvailable.Remove(this, &KelMonetizationWrapper::RewardedVideoOnAdAvailable);
  s.rewardedVideoUnavailable.Remove(this, &KelMonetizationWrapper::RewardedVideoOnAdUnavailable);
  s.rewardedVideoShowFailed.Remove(this, &KelMonetizationWrapper::RewardedVideoOnAdShowFailedEvent);
  s.rewardedVideoRewarded.Remove(this, &KelMonetizationWrapper::RewardedVideoOnAdRewardedEvent);
  s.rewardedVideoClicked.Remove(this, &KelMonetizationWrapper::RewardedVideoOnAdClickedEvent);
}

void KelMonetizationWrapper::SetAppKey() {
  // Overwrites whatever appKey held; InitializeAdTypes later hands this result to each Init call.
  appKey = engine::AdSettings::AppKey(appkeyAndroid);
}

// Adds handlers and nothing more; the calls that start the service are in InitializeAdTypes.
// offerWall adds no handlers of its own and shares the completion event.
void KelMonetizationWrapper::InitializeAds() {
  RegisterSdkInitializationCompletedEvents();
  if (rewardedAds) RegisterRewardedAdsEvents();
  if (bannerAds) engine::Log::Error("Banner Ads are not implemented yet");
}

void KelMonetizationWrapper::InitializeAdTypes() {
  // Each enabled format makes its own Init call with the same key: with rewardedAds and offerWall
  // both on there are two calls, rewarded video first.
  if (rewardedAds) Service().Init(appKey, {engine::AdUnit::RewardedVideo});
  if (offerWall) Service().Init(appKey, {engine::AdUnit::OfferWall});
  if (bannerAds) Service().Init(appKey, {engine::AdUnit::Banner});
}

void KelMonetizationWrapper::RegisterSdkInitializationCompletedEvents() {
  Service().initializationCompleted.Add(this,
                                        &KelMonetizationWrapper::SdkInitializationCompletedEvent);
}

void KelMonetizationWrapper::RegisterRewardedAdsEvents() {
  engine::AdService& s = Service();
  s.rewardedVideoOpened.Add(this, &KelMonetizationWrapper::RewardedVideoOnAdOpenedEvent);
  s.rewardedVideoClosed.Add(this, &KelMonetizationWrapper::RewardedVideoOnAdClosedEvent);
  s.rewardedVideoAvailable.Add(this, &KelMonetizationWrapper::RewardedVideoOnAdAvailable);
  s.rewardedVideoUnavailable.Add(this, &KelMonetizationWrapper::RewardedVideoOnAdUnavailable);
  s.rewardedVideoShowFailed.Add(this, &KelMonetizationWrapper::RewardedVideoOnAdShowFailedEvent);
  s.rewardedVideoRewarded.Add(this, &KelMonetizationWrapper::RewardedVideoOnAdRewardedEvent);
  s.rewardedVideoClicked.Add(this, &KelMonetizationWrapper::RewardedVideoOnAdClickedEvent);
}

bool KelMonetizationWrapper::RewardedAdIsReady() {
  return Service().IsRewardedVideoAvailable();
}

// Gives the caller no result. A reward arrives through RewardedVideoOnAdRewardedEvent; when no
// video is ready, a warning is logged and rewardedAdWatched is not raised.
void KelMonetizationWrapper::ShowRewardedAd() {
  if (RewardedAdIsReady()) {
    Service().ShowRewardedVideo();
  } else {
    engine::Log::Warning("Rewarded Ad is not ready");
  }
}

void KelMonetizationWrapper::SdkInitializationCompletedEvent() {
  engine::Log::Info("initCompleted");
}

// The one place that raises rewardedAdWatched. Placement and ad details are dropped, so listeners
// decide for themselves what a watched video is worth.
void KelMonetizationWrapper::RewardedVideoOnAdRewardedEvent(const engine::AdPlacement&,
                                                            const engine::AdInfo&) {
  rewardedAdWatched.Raise();
}

// The rest change nothing in the game: a closed video without reward pays nothing, and
// availability is asked for when it matters.
void KelMonetizationWrapper::RewardedVideoOnAdOpenedEvent(const engine::AdInfo&) {}
void KelMonetizationWrapper::RewardedVideoOnAdClosedEvent(const engine::AdInfo&) {}
void KelMonetizationWrapper::RewardedVideoOnAdAvailable(const engine::AdInfo&) {}
void KelMonetizationWrapper::RewardedVideoOnAdUnavailable() {}
void KelMonetizationWrapper::RewardedVideoOnAdShowFailedEvent(const engine::AdError&,
                                                              const engine::AdInfo&) {}
void KelMonetizationWrapper::RewardedVideoOnAdClickedEvent(const engine::AdPlacement&,
                                                           const engine::AdInfo&) {}

}  // namespace railslide
