// The stand-in advertising service and its overlay.
#include "engine/ads/local_ad_service.h"

#include <cmath>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/i18n/translation.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Above every canvas a scene may have.
constexpr int kOverlaySortingOrder = 1000;

// The service's foothold on the frame loop, and the receiver of its overlay's buttons.
class LocalAdServiceNode : public Component {
 public:
  void OnUpdate() override { LocalAdService::Get().Tick(); }
  void CloseButton() { LocalAdService::Get().Close(); }
  void AdButton() { LocalAdService::Get().Click(); }
};

size_t Slot(AdUnit unit) {
  // The enum value doubles as the index into units_, which has three entries; a fourth AdUnit
  // needs that array enlarged as well.
  return static_cast<size_t>(unit);
}

Node* Box(Node* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size) {
  Node* n = parent->CreateChild(name);
  n->AddComponent<RectTransform>()->Pin(anchor, offset, size);
  return n;
}

Image* Paint(Node* n, const char* picture, RGBA color) {
  auto* image = n->AddComponent<Image>();
  image->picture = picture;
  image->color = color;
  return image;
}

Text* Caption(Node* parent, const char* name, const std::string& text, float size, RGBA color,
              Vec2 anchor, Vec2 offset, Vec2 box) {
  auto* label = Box(parent, name, anchor, offset, box)->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->color = color;
  label->bold = true;
  return label;
}

}  // namespace

LocalAdService& LocalAdService::Get() {
  return Services::Current().Get<LocalAdService>();
}

bool LocalAdService::IsInitialized(AdUnit unit) const {
  return units_[Slot(unit)];
}

AdInfo LocalAdService::RewardedInfo() const {
  return {AdUnitId(AdUnit::RewardedVideo), "local"};
}

void LocalAdService::Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) {
  if (appKey.empty()) {
    Log::Error("Ad service: no app key, nothing initialised");
    return;
  }
  for (AdUnit unit : adUnits) {
    // Skipping units already initialised keeps a repeated Init from restarting the wait for a
    // video.
    if (units_[Slot(unit)]) continue;
    units_[Slot(unit)] = true;
    if (unit == AdUnit::RewardedVideo) {
      readyLeft_ = script_.readyAtOnce ? 0 : script_.readySeconds;
      announcedReady_ = false;
    }
  }
  // Queued notifications are raised by Tick, which the node calls each frame, so without the node
  // they would stay in pending_.
  EnsureNode();
  // Raised once however many Init calls follow, until Reset clears the flag.
  if (!announcedInit_) {
    announcedInit_ = true;
    Queue([this] { initializationCompleted.Raise(); });
  }
}

void LocalAdService::ValidateIntegration() {
  std::string units;
  for (AdUnit unit : {AdUnit::RewardedVideo, AdUnit::OfferWall, AdUnit::Banner}) {
    if (!units_[Slot(unit)]) continue;
    units += units.empty() ? "" : ", ";
    units += AdUnitId(unit);
  }
  if (units.empty()) {
    Log::Warning("Ad service (local stand-in): not initialised for any ad unit");
  } else {
    Log::Info("Ad service (local stand-in): initialised for " + units + "; integration OK");
  }
}

void LocalAdService::OnApplicationPause(bool paused) {
  paused_ = paused;
}

bool LocalAdService::IsRewardedVideoAvailable() const {
  // readyLeft_ starts at 0, so the units_ check is what keeps a video from counting as ready
  // before Init.
  return units_[Slot(AdUnit::RewardedVideo)] && !showing_ && readyLeft_ <= 0;
}

void LocalAdService::ShowRewardedVideo() {
  if (!IsRewardedVideoAvailable()) {
    const AdError error{509, showing_ ? "A video is already showing" : "No video ready to show"};
    // The failure is queued like a success, so the caller is not re-entered from inside its own
    // call. The error is captured by value because this frame of the stack is gone by the time it
    // is raised.
    Queue([this, error] { rewardedVideoShowFailed.Raise(error, RewardedInfo()); });
    return;
  }
  showing_ = true;
  // Cleared so that Tick announces the next video once the wait after this show is over.
  announcedReady_ = false;
  Queue([this] { rewardedVideoUnavailable.Raise(); });
  Queue([this] { rewardedVideoOpened.Raise(RewardedInfo()); });
  countdownLeft_ = script_.rewardAtOnce ? 0 : script_.countdownSeconds;
  // With the countdown already at 0, Close counts the reward as earned. The queue then holds
  // unavailable, opened, one rewarded per rewardsPerShow and closed, all raised by the same Tick.
  if (script_.rewardAtOnce) {
    Close();
    return;
  }
  EnsureNode();
  // Built at the first show and reused by later ones, which only switch it on and off.
  if (!overlay_) BuildOverlay();
  RefreshCountdown();
  if (Node* overlay = overlay_.Get()) overlay->SetActive(true);
}

void LocalAdService::Close() {
  // A second press on the close button ends here, so one show cannot pay its rewards twice.
  if (!showing_) return;
  showing_ = false;
  // There may be no overlay to hide: a rewardAtOnce show closes without building one.
  if (Node* overlay = overlay_.Get()) overlay->SetActive(false);
  // The reward hangs on the time left at the moment of closing. With a 5 second countdown, closing
  // after 4.9 seconds leaves 0.1 and queues only the close; after 5 seconds the rewards come
  // first.
  if (countdownLeft_ <= 0) {
    const AdPlacement placement{"DefaultRewardedVideo", "stars", 1};
    for (int i = 0; i < script_.rewardsPerShow; ++i) {
      Queue([this, placement] { rewardedVideoRewarded.Raise(placement, RewardedInfo()); });
    }
  }
  Queue([this] { rewardedVideoClosed.Raise(RewardedInfo()); });
  // The wait for the next video starts at the close, not at the show.
  readyLeft_ = script_.readyAtOnce ? 0 : script_.readySeconds;
}

void LocalAdService::Click() {
  if (!showing_) return;
  const AdPlacement placement{"DefaultRewardedVideo", "stars", 1};
  Queue([this, placement] { rewardedVideoClicked.Raise(placement, RewardedInfo()); });
}

void LocalAdService::Tick() {
  // A pause stops only the clocks; queued notifications below are still raised.
  if (!paused_) {
    // Unscaled time keeps the countdown running while the game's own time is slowed or stopped.
    const double dt = Time::unscaledDeltaTime();
    if (showing_) {
      countdownLeft_ -= dt;
      RefreshCountdown();
    } else if (readyLeft_ > 0) {
      readyLeft_ -= dt;
    }
  }
  // Checked after the clocks and before the swap, so a video that becomes ready in this frame is
  // announced in this frame.
  if (!announcedReady_ && IsRewardedVideoAvailable()) {
    announcedReady_ = true;
    Queue([this] { rewardedVideoAvailable.Raise(RewardedInfo()); });
  }
  // Handlers may ask for more (a show from a handler): those wait for the next frame.
  std::vector<std::function<void()>> due;
  // Swapping also protects the loop: a handler that queues something appends to pending_, and
  // growing the vector being walked would invalidate its iterators.
  due.swap(pending_);
  for (const auto& notify : due) notify();
}

void LocalAdService::RefreshCountdown() {
  Text* label = countdownText_.Get();
  if (!label) return;
  if (countdownLeft_ > 0) {
    // Rounding up shows 5 at 4.2 seconds left and 1 at 0.1, so the player does not read 0 while
    // closing would still forfeit the reward.
    label->text =
        engine::TrN("Reward in %d", "Reward in %d", static_cast<int>(std::ceil(countdownLeft_)));
  } else {
    label->text = engine::Tr("Reward earned! Close the ad");
  }
}

void LocalAdService::Reset() {
  if (Node* n = node_.Get()) n->Destroy();
  node_.Reset();
  overlay_.Reset();
  closeButton_.Reset();
  countdownText_.Reset();
  script_ = {};
  for (bool& u : units_) u = false;
  announcedInit_ = announcedReady_ = showing_ = paused_ = false;
  readyLeft_ = countdownLeft_ = 0;
  // Notifications not yet raised are dropped, so none from before the reset reaches handlers added
  // after it.
  pending_.clear();
  initializationCompleted.Clear();
  rewardedVideoOpened.Clear();
  rewardedVideoClosed.Clear();
  rewardedVideoAvailable.Clear();
  rewardedVideoUnavailable.Clear();
  rewardedVideoShowFailed.Clear();
  rewardedVideoRewarded.Clear();
  rewardedVideoClicked.Clear();
}

Node* LocalAdService::Overlay() const {
  return overlay_.Get();
}
Button* LocalAdService::CloseButton() const {
  return closeButton_.Get();
}
Text* LocalAdService::CountdownText() const {
  return countdownText_.Get();
}

void LocalAdService::EnsureNode() {
  // Cheap to call repeatedly: both Init and ShowRewardedVideo do, and the node is created again
  // only when the handle no longer holds one.
  if (node_) return;
  Engine* engine = Engine::CurrentOrNull();
  // Without an engine there is no scene to hold the node. Callers carry on regardless, which is
  // why BuildOverlay checks for the node again.
  if (!engine) return;
  // An engine's persistent scene outlives every scene load; a new engine gets a new node.
  Node* root = engine->PersistentScene().CreateNode("AdService");
  root->AddComponent<Canvas>()->sortingOrder = kOverlaySortingOrder;
  root->AddComponent<LocalAdServiceNode>();
  node_ = root;
  // An overlay from an earlier node does not belong to the new one; dropping the handle makes the
  // next show build its own.
  overlay_.Reset();
}

void LocalAdService::BuildOverlay() {
  Node* root = node_.Get();
  if (!root) return;
  auto* host = root->GetComponent<LocalAdServiceNode>();
  const RGBA white{1, 1, 1, 1};
  const RGBA ink{0.12f, 0.12f, 0.18f, 1};

  Node* overlay = root->CreateChild("Overlay");
  overlay->AddComponent<RectTransform>()->Stretch();
  Paint(overlay, "rect", {0.03f, 0.04f, 0.07f, 0.97f});  // catches every press behind the ad
  // Keys too: Esc or B closes the ad, never the screen that opened it.
  overlay->AddComponent<ModalLayer>()->onBack.Add(host, &LocalAdServiceNode::CloseButton);

  Node* tag = Box(overlay, "Tag", {0, 1}, {20, -20}, {200, 44});
  Paint(tag, "rounded", {1.0f, 0.82f, 0.15f, 1})->raycastTarget = false;
  Caption(tag, "TagText", Tr("Advertisement"), 22, ink, {0.5f, 0.5f}, {0, 0}, {200, 44});

  Node* ad = Box(overlay, "Ad", {0.5f, 0.5f}, {0, 40}, {460, 560});
  Paint(ad, "rounded", {0.25f, 0.55f, 0.95f, 1})->roundness = 0.12f;
  ad->AddComponent<Button>()->onClick.Add(host, &LocalAdServiceNode::AdButton);
  Paint(Box(ad, "Star", {0.5f, 0.5f}, {0, 110}, {200, 200}), "star", {1.0f, 0.82f, 0.15f, 1})
      ->raycastTarget = false;
  Caption(ad, "Title", "RAILSLIDE", 58, white, {0.5f, 0.5f}, {0, -50}, {440, 70});
  Caption(ad, "Slogan", Tr("Every rail leads somewhere."), 26, white, {0.5f, 0.5f}, {0, -110},
          {440, 40});
  Caption(ad, "Hint", Tr("Tap to learn more"), 20, {0.85f, 0.92f, 1, 1}, {0.5f, 0}, {0, 40},
          {440, 30});

  countdownText_ = Caption(overlay, "Countdown", "", 30, white, {0.5f, 0}, {0, 140}, {480, 50});

  Node* close = Box(overlay, "CloseButton", {1, 1}, {-20, -20}, {64, 64});
  Paint(close, "circle", {0.95f, 0.95f, 0.97f, 1});
  auto* button = close->AddComponent<Button>();
  button->defaultFocus = true;  // Enter leaves the ad rather than following it
  button->onClick.Add(host, &LocalAdServiceNode::CloseButton);
  Caption(close, "X", "X", 30, ink, {0.5f, 0.5f}, {0, 0}, {64, 64});
  closeButton_ = button;

  overlay->SetActive(false);
  overlay_ = overlay;
}

}  // namespace engine
