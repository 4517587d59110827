// The local stand-in for the advertising service: a full-screen interface "video" with a countdown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ads/ad_service.h"
#include "engine/core/object.h"

namespace engine {

class Node;
class Button;
class Text;

// How the stand-in behaves; tests and autoplay runs script it instead of waiting and pressing.
struct LocalAdScript {
  double readySeconds =
      2.0;  // real seconds from initialisation, and from each close, to a ready video
  double countdownSeconds = 5.0;  // real seconds the player watches before the reward is earned
  bool readyAtOnce = false;       // ready as soon as initialised and again right after each show
  bool rewardAtOnce =
      false;               // a show puts up no overlay: opened, rewarded, closed on the next frame
  int rewardsPerShow = 1;  // rewards reported for one earned video
};

// Ready a short while after initialisation for rewarded video and again after each show. A show
// puts a full-screen overlay marked "Advertisement" over every canvas, on a node kept across scene
// loads, with a countdown and a close button: closing after the countdown reports the reward(s)
// and then the close, closing early only the close. Pressing the ad itself reports a click. All
// notifications are raised from the overlay node's per-frame callback, one frame after the event.
class LocalAdService final : public AdService {
 public:
  // One per engine, made by its services; reach it through Get.
  LocalAdService() = default;
  static LocalAdService& Get();

  void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) override;
  void ValidateIntegration() override;
  void OnApplicationPause(bool paused) override;
  bool IsRewardedVideoAvailable() const override;
  void ShowRewardedVideo() override;

  void SetScript(const LocalAdScript& script) { script_ = script; }
  const LocalAdScript& Script() const { return script_; }
  // Back to never initialised: script, handlers, queued notifications and overlay dropped. Tests
  // call it between engines, since the service outlives them.
  void Reset();

  bool IsInitialized(AdUnit unit) const;
  bool IsShowing() const { return showing_; }
  // The overlay and its parts, or nullptr before the first show (tests press them as a player
  // would).
  Node* Overlay() const;
  Button* CloseButton() const;
  Text* CountdownText() const;

  // Frame work, from the overlay node: readiness, countdown, then the queued notifications.
  void Tick();
  // The overlay's close button and the ad's own area.
  void Close();
  void Click();

 private:
  void EnsureNode();
  void BuildOverlay();
  void Queue(std::function<void()> notification) { pending_.push_back(std::move(notification)); }
  void RefreshCountdown();
  AdInfo RewardedInfo() const;

  LocalAdScript script_;
  bool units_[3] = {false, false, false};
  bool announcedInit_ = false;
  bool announcedReady_ = false;
  bool showing_ = false;
  bool paused_ = false;
  double readyLeft_ = 0;
  double countdownLeft_ = 0;
  std::vector<std::function<void()>> pending_;
  Handle<Node> node_;
  Handle<Node> overlay_;
  Handle<Button> closeButton_;
  Handle<Text> countdownText_;
};

}  // namespace engine
