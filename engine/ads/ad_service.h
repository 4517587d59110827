// The advertising service the game reaches rewarded video through, and where its app key comes
// from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace engine {

// The kinds of advertising a service can be initialised for, one per Init call.
enum class AdUnit { RewardedVideo, OfferWall, Banner };
// The service's identifier for the unit ("REWARDED_VIDEO", "OFFERWALL", "BANNER").
const char* AdUnitId(AdUnit unit);

// What the service tells about the ad a notification concerns.
struct AdInfo {
  std::string adUnit;   // AdUnitId of the unit
  std::string network;  // who served it
};
struct AdPlacement {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;
};
struct AdError {
  int code = 0;
  std::string description;
};

// An advertising service. Calls and notifications all happen on the frame loop: a service that
// learns something elsewhere queues it and raises the notification from a frame step, never from
// inside one of the calls below. Handlers are weak (see engine::Event): a receiver that has been
// destroyed is skipped.
class AdService {
 public:
  virtual ~AdService() = default;

  // The service in use: the local stand-in (LocalAdService) unless one was put in its place.
  static AdService& Current();
  // Puts `service` in use for the current engine (tests swap in their own); null restores the
  // local stand-in.
  static void Replace(std::unique_ptr<AdService> service);

  // Initialises the service for one kind of ad with the game's app key. Each call is
  // independent; calling again for a unit already initialised does nothing more. An empty key
  // is refused with an error in the log.
  virtual void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) = 0;
  // Writes one diagnostic line to the log about how the service is set up; returns nothing.
  virtual void ValidateIntegration() = 0;
  // The application was paused (true) or resumed (false); a playing ad holds its countdown.
  virtual void OnApplicationPause(bool paused) = 0;
  // True when ShowRewardedVideo would play a video now.
  virtual bool IsRewardedVideoAvailable() const = 0;
  // Plays a rewarded video in the default placement, or raises rewardedVideoShowFailed.
  virtual void ShowRewardedVideo() = 0;

  // Notifications.
  Event<> initializationCompleted;
  Event<const AdInfo&> rewardedVideoOpened;
  Event<const AdInfo&> rewardedVideoClosed;
  Event<const AdInfo&> rewardedVideoAvailable;
  Event<> rewardedVideoUnavailable;
  Event<const AdError&, const AdInfo&> rewardedVideoShowFailed;
  // Once per earned reward.
  Event<const AdPlacement&, const AdInfo&> rewardedVideoRewarded;
  Event<const AdPlacement&, const AdInfo&> rewardedVideoClicked;
};

// Environment variable that sets the app key when the command line does not.
inline constexpr const char* kAdAppKeyEnv = "RAILSLIDE_AD_APP_KEY";

// The app key is configuration, not code: the command line wins, then the environment, then the
// value authored with the scene.
class AdSettings {
 public:
  static std::string AppKey(const std::string& authoredKey);
  // Called by the app for its command-line option; an empty key clears the override.
  static void SetAppKey(const std::string& key);
  static void Reset();
};

}  // namespace engine
