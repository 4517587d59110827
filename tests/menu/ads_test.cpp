// The advertising wrapper over the local stand-in service, on a bare scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ads/kel_monetization_wrapper.h"
#include "engine/ads/ad_service.h"
#include "engine/ads/local_ad_service.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/services.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace railslide {
namespace {

using engine::AdUnit;
using engine::LocalAdService;
using engine::LogLevel;

// Writes down every notification in the order it arrives.
class AdRecorder : public engine::Component {
 public:
  std::vector<std::string> seen;
  // Counts the wrapper's own event, kept apart from the service notifications in seen.
  int watched = 0;
  // Subscribes to the service's notifications only. Watched is left out because tests attach it to
  // the wrapper's rewardedAdWatched.
  void Listen(engine::AdService& s) {
    s.rewardedVideoOpened.Add(this, &AdRecorder::Opened);
    s.rewardedVideoClosed.Add(this, &AdRecorder::Closed);
    s.rewardedVideoAvailable.Add(this, &AdRecorder::Available);
    s.rewardedVideoUnavailable.Add(this, &AdRecorder::Unavailable);
    s.rewardedVideoShowFailed.Add(this, &AdRecorder::Failed);
    s.rewardedVideoRewarded.Add(this, &AdRecorder::Rewarded);
    s.rewardedVideoClicked.Add(this, &AdRecorder::Clicked);
  }
  void Watched() { ++watched; }
  // The handlers keep just a name and drop the details, so a test can compare a whole sequence of
  // notifications at once.
  void Opened(const engine::AdInfo&) { seen.push_back("opened"); }
  void Closed(const engine::AdInfo&) { seen.push_back("closed"); }
  void Available(const engine::AdInfo&) { seen.push_back("available"); }
  void Unavailable() { seen.push_back("unavailable"); }
  void Failed(const engine::AdError&, const engine::AdInfo&) { seen.push_back("failed"); }
  void Rewarded(const engine::AdPlacement&, const engine::AdInfo&) { seen.push_back("rewarded"); }
  void Clicked(const engine::AdPlacement&, const engine::AdInfo&) { seen.push_back("clicked"); }
};

class AdsTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the scene's components end while the engine and
  // runner still exist.
  ~AdsTest() override { engine.Shutdown(); }
  LocalAdService& Service() { return LocalAdService::Get(); }
  // Authored the way a scene builder does it: fields set before the creation callback runs.
  KelMonetizationWrapper* MakeWrapper(bool rewarded, bool banner = false, bool offerWall = false) {
    engine.BeginConstruction();
    auto* w = engine.ActiveScene().CreateNode("Ads")->AddComponent<KelMonetizationWrapper>();
    w->appkeyAndroid = "authored-key";
    w->rewardedAds = rewarded;
    w->bannerAds = banner;
    w->offerWall = offerWall;
    // The creation callback has run once this returns, so tests can read appKey or the banner
    // error without stepping a frame.
    engine.EndConstruction();
    return w;
  }
  AdRecorder* Recorder() {
    return engine.ActiveScene().CreateNode("Recorder")->AddComponent<AdRecorder>();
  }
  // Presses the centre of the node's rectangle on screen, then runs three frames for the click to
  // be handled. The node must have a RectTransform.
  void Tap(engine::Node& n) {
    run.Tap(n.GetComponent<engine::RectTransform>()->GetScreenRect().Center());
    run.Steps(3);
  }

  engine::Engine engine;
  // Declared after the engine because it refers to it; members are destroyed in reverse order, so
  // the runner goes first.
  engine::HeadlessRunner run{engine, 1.0 / 30.0};
};

// With rewarded video off the wrapper never listens, so even a video someone else shows pays
// nothing; with it on, every reward the service reports is one raise.
struct RewardCase {
  bool rewardedAds;
  int rewardsPerShow;
  // How often rewardedAdWatched must fire: two rewards for one show give 2, and with rewardedAds
  // off one reward gives 0.
  int raised;
};

TEST_F(AdsTest, TheWrapperRaisesItsEventOncePerReportedReward) {
  for (const RewardCase c :
       {RewardCase{true, 1, 1}, RewardCase{true, 2, 2}, RewardCase{false, 1, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.rewardedAds << " " << c.rewardsPerShow);
    engine::LocalAdScript script;
    // Makes the video available and its reward due without waiting, so a few frames are enough for
    // a case.
    script.readyAtOnce = script.rewardAtOnce = true;
    script.rewardsPerShow = c.rewardsPerShow;
    Service().SetScript(script);
    KelMonetizationWrapper* wrapper = MakeWrapper(c.rewardedAds);
    AdRecorder* listener = Recorder();
    wrapper->rewardedAdWatched.Add(listener, &AdRecorder::Watched);
    run.Step();
    EXPECT_EQ(Service().IsInitialized(AdUnit::RewardedVideo), c.rewardedAds);
    // Initialises the service directly, so that a video can be shown even in the case where the
    // wrapper has rewarded video off.
    Service().Init("test-key", {AdUnit::RewardedVideo});
    ASSERT_TRUE(Service().IsRewardedVideoAvailable());
    Service().ShowRewardedVideo();
    EXPECT_EQ(listener->watched, 0);  // notifications wait for the frame loop
    run.Steps(2);
    EXPECT_EQ(listener->watched, c.raised);
    // The wrapper of this case must be gone before the next is made, because a second one removes
    // itself while the first lives. Reset clears the service's state, which also carries over
    // between cases.
    engine.Shutdown();
    Service().Reset();
  }
}

// A service the test drives by hand, put in place of the local stand-in.
class ScriptedAds final : public engine::AdService {
 public:
  std::vector<std::string> calls;
  // Set by the test to decide what the wrapper hears when it asks for a video.
  bool available = false;
  // Writes one entry per unit, such as "init authored-key REWARDED_VIDEO", so both the key and the
  // kinds asked for can be checked.
  void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) override {
    for (AdUnit unit : adUnits)
      calls.push_back(std::string("init ") + appKey + " " + engine::AdUnitId(unit));
  }
  void ValidateIntegration() override { calls.push_back("validate"); }
  void OnApplicationPause(bool) override {}
  bool IsRewardedVideoAvailable() const override { return available; }
  void ShowRewardedVideo() override { calls.push_back("show"); }
};

TEST_F(AdsTest, ASwappedInServiceServesTheWrapperAndEndsWithItsEngine) {
  auto owned = std::make_unique<ScriptedAds>();
  // Taken before ownership moves into Replace, as owned is null afterwards.
  ScriptedAds& ads = *owned;
  engine::AdService::Replace(std::move(owned));
  ASSERT_EQ(&engine::AdService::Current(), &ads);

  KelMonetizationWrapper* wrapper = MakeWrapper(true);
  AdRecorder* listener = Recorder();
  wrapper->rewardedAdWatched.Add(listener, &AdRecorder::Watched);
  run.Steps(2);
  EXPECT_FALSE(Service().IsInitialized(AdUnit::RewardedVideo));  // the stand-in is left alone
  EXPECT_FALSE(wrapper->RewardedAdIsReady());
  ads.available = true;
  ASSERT_TRUE(wrapper->RewardedAdIsReady());
  wrapper->ShowRewardedAd();
  EXPECT_EQ(ads.calls.back(), "show");
  EXPECT_EQ(ads.calls.front(), "init authored-key REWARDED_VIDEO");
  // Raised by hand, the event reaches the wrapper and its listener within the call, so no frame is
  // needed before the count is checked.
  ads.rewardedVideoRewarded.Raise({"DefaultRewardedVideo", "coins", 1},
                                  {"REWARDED_VIDEO", "scripted"});
  EXPECT_EQ(listener->watched, 1);

  // The swap belongs to this engine's services: a fresh set starts with the stand-in.
  {
    // While this set lives it is the current one, and the end of the block brings back the
    // engine's own set with the swapped service.
    engine::Services fresh;
    EXPECT_EQ(&engine::AdService::Current(), &LocalAdService::Get());
  }
  EXPECT_EQ(&engine::AdService::Current(), &ads);
}

TEST_F(AdsTest, StartingInitialisesEachKindAndReportsTheBannerOnce) {
  engine::LogCapture log;
  KelMonetizationWrapper* wrapper = MakeWrapper(true, true, true);
  // Logged during creation, before any frame has run. The same count further down shows that
  // starting does not log it again.
  EXPECT_EQ(log.Count(LogLevel::Error, "Banner Ads are not implemented yet"), 1);
  EXPECT_EQ(KelMonetizationWrapper::Instance(), wrapper);
  EXPECT_EQ(wrapper->appKey, "authored-key");
  run.Steps(2);
  for (AdUnit unit : {AdUnit::RewardedVideo, AdUnit::OfferWall, AdUnit::Banner}) {
    EXPECT_TRUE(Service().IsInitialized(unit)) << engine::AdUnitId(unit);
  }
  EXPECT_EQ(log.Count(LogLevel::Info, "initCompleted"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info,
                      "Ad service (local stand-in): initialised for REWARDED_VIDEO, OFFERWALL, "
                      "BANNER; integration OK"),
            1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Banner Ads are not implemented yet"), 1);

  // A handle and not a raw pointer, because the duplicate is destroyed and the handle then tests
  // false.
  engine::Handle<KelMonetizationWrapper> second = MakeWrapper(true);
  run.Step();
  EXPECT_FALSE(second);  // removed itself
  EXPECT_EQ(KelMonetizationWrapper::Instance(), wrapper);
  // Still one, so the duplicate did not initialise the service a second time.
  EXPECT_EQ(log.Count(LogLevel::Info, "initCompleted"), 1);
}

TEST_F(AdsTest, TheAppKeyComesFromTheCommandLineThenTheEnvironmentThenTheScene) {
  ::unsetenv(engine::kAdAppKeyEnv);
  EXPECT_EQ(engine::AdSettings::AppKey("authored"), "authored");
  ::setenv(engine::kAdAppKeyEnv, "from-env", 1);
  EXPECT_EQ(engine::AdSettings::AppKey("authored"), "from-env");
  // The environment still holds from-env here, so the next check proves that the command line wins
  // over it.
  engine::AdSettings::SetAppKey("from-cli");
  EXPECT_EQ(engine::AdSettings::AppKey("authored"), "from-cli");
  // The wrapper is authored with authored-key, yet takes the resolved key as it is created.
  EXPECT_EQ(MakeWrapper(true)->appKey, "from-cli");
  ::unsetenv(engine::kAdAppKeyEnv);
}

TEST_F(AdsTest, TheStandInCountsDownOnScreenAndHoldsTheCountdownWhilePaused) {
  AdRecorder* recorder = Recorder();
  recorder->Listen(Service());
  MakeWrapper(true);
  run.Step();
  EXPECT_FALSE(Service().IsRewardedVideoAvailable());  // ready a short while after initialisation
  // Asking too early is answered with a failed notification, delivered in the next frame.
  Service().ShowRewardedVideo();
  run.Step();
  EXPECT_EQ(recorder->seen, std::vector<std::string>{"failed"});
  // The extra tenth of a second carries the wait past the threshold, whatever the rounding of the
  // frame steps.
  run.RunSeconds(Service().Script().readySeconds + 0.1);
  ASSERT_TRUE(Service().IsRewardedVideoAvailable());
  // Drops the failure and the available notification that came with the wait, so the next list
  // starts at the show.
  recorder->seen.clear();

  KelMonetizationWrapper::Instance()->ShowRewardedAd();
  ASSERT_TRUE(Service().Overlay() && Service().Overlay()->ActiveInHierarchy());
  run.Step();
  EXPECT_EQ(Service().CountdownText()->text, "Reward in 5");
  engine.SetApplicationPaused(true);
  // Longer than the five seconds on the countdown, so it would have run out had the pause not held
  // it.
  run.RunSeconds(8);
  engine.SetApplicationPaused(false);
  EXPECT_EQ(Service().CountdownText()->text, "Reward in 5");
  // The click is reported but leaves the ad open, so the close button can still be tapped. The two
  // taps take six frames, a fifth of a second, well within the countdown.
  Tap(*Service().Overlay()->Find("Ad"));
  Tap(Service().CloseButton()->node());  // early: no reward
  EXPECT_EQ(recorder->seen,
            (std::vector<std::string>{"unavailable", "opened", "clicked", "closed"}));
  EXPECT_FALSE(Service().IsRewardedVideoAvailable());

  recorder->seen.clear();
  run.RunSeconds(Service().Script().readySeconds + 0.1);  // ready again after each show
  ASSERT_TRUE(Service().IsRewardedVideoAvailable());
  Service().ShowRewardedVideo();
  // Lets the countdown finish with the ad still open, which is what earns the reward.
  run.RunSeconds(Service().Script().countdownSeconds + 0.1);
  EXPECT_EQ(Service().CountdownText()->text, "Reward earned! Close the ad");
  Tap(Service().CloseButton()->node());
  // The reward is reported when the countdown ends, so it comes before closed. The leading
  // available belongs to the wait before this show.
  EXPECT_EQ(recorder->seen,
            (std::vector<std::string>{"available", "unavailable", "opened", "rewarded", "closed"}));
}

}  // namespace
}  // namespace railslide
