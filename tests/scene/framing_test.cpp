// Every level framed on every window shape: the board stays on screen and clear of the display.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/level.h"
#include "board/scene/level_controller.h"
#include "content/content.h"
#include "content/hud_layout.h"
#include "content/player_palette.h"
#include "engine/audio/audio.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings_panel.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "presentation/camera_controller.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::Vec2;
using engine::Vec3;

class FramingTest : public testing::GameFixture {
 protected:
  // Every visible rectangle of the in-play display.
  std::vector<engine::ScreenRect> HudRects() {
    std::vector<engine::ScreenRect> out;
    std::vector<engine::RectTransform*> rects;
    FindInScene<UIController>()->gamePanel->GetComponentsInChildren(rects, false);
    engine.ActiveScene().Find("Canvas/Money")->GetComponentsInChildren(rects, false);
    for (engine::RectTransform* r : rects) {
      const engine::Node& n = r->node();
      if (!n.ActiveInHierarchy()) continue;
      if (!n.GetComponent<engine::Image>() && !n.GetComponent<engine::Text>() &&
          !n.GetComponent<engine::Slider>()) {
        continue;
      }
      out.push_back(r->GetScreenRect());
    }
    return out;
  }

  // The outer corners of the board's four corner slots, on screen.
  std::vector<Vec2> CornerPoints() {
    const engine::GridPos size = FindInScene<LevelController>()->Model()->Size();
    const auto* camera = CameraController::instance->cameraRef;
    std::vector<Vec2> out;
    for (float x : {-0.5f, static_cast<float>(size.x) - 0.5f}) {
      for (float z : {-0.5f, static_cast<float>(size.y) - 0.5f}) {
        out.push_back(Vec2(camera->WorldToScreenPoint({x, 0, z})));
      }
    }
    return out;
  }
};

TEST_F(FramingTest, EveryLevelShowsWholeAndClearOfTheDisplayOnEveryShape) {
  const struct { int w, h; } sizes[] = {{960, 540}, {1920, 1080}, {540, 960}, {400, 1000}};
  const int levels = static_cast<int>(GameLevels().LevelsCount());
  // A floor on the count, so that a shortened level list cannot let the loop pass after checking
  // next to nothing.
  ASSERT_GE(levels, 16);
  for (int level = 0; level < levels; ++level) {
    StartGame(level);
    run.Steps(2);
    // Resizing the running game re-lays the display and reframes the board within a frame.
    for (float scale : {1.0f, 1.5f}) {
      for (const auto& s : sizes) {
        engine.Ui().SetInterfaceScale(scale);
        engine.Input().SetScreenSize(s.w, s.h);
        // The new scale and size are picked up by the frame loop, so rectangles and corners are
        // read only after stepping.
        run.Steps(2);
        const std::string where = "level " + std::to_string(level + 1) + " at " +
                                  std::to_string(s.w) + "x" + std::to_string(s.h) + " scale " +
                                  std::to_string(scale);
        const std::vector<engine::ScreenRect> hud = HudRects();
        // With no rectangles the overlap loop below would pass without testing anything.
        ASSERT_FALSE(hud.empty());
        for (const Vec2 p : CornerPoints()) {
          // The edges count as on screen: at 960 wide, a corner at exactly x = 960 still passes.
          EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(s.w) &&
                      p.y <= static_cast<float>(s.h))
              << where << ": corner at " << p.x << "," << p.y << " is off screen";
          for (const engine::ScreenRect& r : hud) {
            EXPECT_FALSE(r.Contains(p))
                << where << ": corner at " << p.x << "," << p.y << " under the display (" << r.min.x
                << "," << r.min.y << " - " << r.max.x << "," << r.max.y << ")";
          }
        }
      }
    }
    // The last shape tried is 400x1000 at scale 1.5, so both are put back before the next level
    // starts.
    engine.Ui().SetInterfaceScale(1.0f);
    engine.Input().SetScreenSize(540, 960);
  }
}

TEST_F(FramingTest, PortraitKeepsTheClassicPlaceAndLandscapeMovesTheBarToAColumn) {
  StartGame(0);
  run.Steps(90);  // the glide to the first board is over
  engine::Node& camera = CameraController::instance->node();
  const engine::GridPos size = FindInScene<LevelController>()->Model()->Size();
  const float longer = static_cast<float>(std::max(size.x, size.y));
  EXPECT_NEAR(camera.Position().y, (longer + 1.5f) * CameraController::heightToWidthRelation,
              1e-3f);
  auto* layout = engine.ActiveScene().Find("Canvas")->GetComponent<HudLayout>();
  EXPECT_FALSE(layout->Landscape());

  engine.Input().SetScreenSize(960, 540);
  run.Step();
  EXPECT_TRUE(layout->Landscape());
  // The bar stands on the left, and the board's area starts right of it.
  const engine::ScreenRect bar =
      layout->topBar->GetComponent<engine::RectTransform>()->GetScreenRect();
  EXPECT_LT(bar.max.x, 300);
  EXPECT_GT(bar.Size().y, bar.Size().x * 0.6f);
  EXPECT_GE(layout->BoardArea().min.x, bar.max.x);
  // "LEVEL" sits inside its bar.
  const engine::ScreenRect label =
      layout->levelText->GetComponent<engine::RectTransform>()->GetScreenRect();
  EXPECT_GE(label.min.x, bar.min.x);
  EXPECT_LE(label.max.x, bar.max.x);
}

}  // namespace
}  // namespace railslide

namespace railslide {
namespace {

class PlayerOptionsTest : public FramingTest {
 protected:
  // A restart: the engine goes, the preference file is read afresh, the game scene opens.
  void Restart() {
    engine.Shutdown();
    engine::Preferences::Reload();
    // These live values are reset by hand, so a changed value seen after StartGame has come from
    // the stored preferences and not from what the last run left behind.
    engine.Ui().SetInterfaceScale(1.0f);
    engine.Audio().SetBusVolume(engine::AudioBus::Music, 1);
    engine.Audio().SetBusVolume(engine::AudioBus::Effects, 1);
    StartGame(0);
  }
  // Ask for the panel again after Restart, which opens the scene anew; a reference kept from
  // before would point into the old one.
  engine::SettingsPanel& Panel() { return *engine::SettingsPanel::Instance(); }
  engine::HeadlessMixer mixer;
  // Caption("Scale") reads Canvas/Settings/Scale/Caption. The path must exist, since the result of
  // the lookup is used directly.
  std::string Caption(const char* button) {
    return engine.ActiveScene()
        .Find(std::string("Canvas/Settings/") + button + "/Caption")
        ->GetComponent<engine::Text>()
        ->text;
  }
};

TEST_F(PlayerOptionsTest, EverySettingStartsAsTheGameAlwaysWasAndPersistsAcrossARestart) {
  using engine::AudioBus;
  using Options = engine::PlayerOptions;
  StartGame(0);
  const struct {
    const char* name;
    // Volumes move by 0.1 a press, so three downs give 0.7. Effects go down twice and up once to
    // end at 0.9, which fails if either button does nothing.
    std::function<void(engine::SettingsPanel&)> change;
    std::function<bool()> atDefault;  // today's look and sound
    std::function<bool()> changed;    // the change, in force
  } cases[] = {
      {"size", [](engine::SettingsPanel& p) { p.CycleInterfaceScale(), p.CycleInterfaceScale(); },
       [&] { return engine.Ui().InterfaceScale() == 1.0f && Caption("Scale") == "SIZE: 100 %"; },
       [&] { return engine.Ui().InterfaceScale() == 1.5f && Caption("Scale") == "SIZE: 150 %"; }},
      {"music", [](engine::SettingsPanel& p) { p.MusicDown(), p.MusicDown(), p.MusicDown(); },
       [&] { return engine.Audio().BusVolume(AudioBus::Music) == 1.0f; },
       [&] { return std::fabs(engine.Audio().BusVolume(AudioBus::Music) - 0.7f) < 1e-6f; }},
      {"effects", [](engine::SettingsPanel& p) { p.EffectsDown(), p.EffectsDown(), p.EffectsUp(); },
       [&] { return engine.Audio().BusVolume(AudioBus::Effects) == 1.0f; },
       [&] { return std::fabs(engine.Audio().BusVolume(AudioBus::Effects) - 0.9f) < 1e-6f; }},
      {"motion", [](engine::SettingsPanel& p) { p.ToggleReducedMotion(); },
       [&] { return !Options::ReducedMotion() && Caption("Motion") == "MOTION: FULL"; },
       [&] { return Options::ReducedMotion() && Caption("Motion") == "MOTION: REDUCED"; }},
      {"palette", [](engine::SettingsPanel& p) { p.ToggleColourBlindPalette(); },
       [&] { return PlayerPaletteMaterials().goldMark->color.a == 0.0f; },
       [&] {
         // The mark's alpha tells the palettes apart: 0 hides it by default, 1 shows it in the
         // colour-blind palette.
         return PlayerPaletteMaterials().goldMark->color.a == 1.0f &&
                Caption("Colours") == "COLOUR-BLIND: ON";
       }},
      {"fullscreen", [](engine::SettingsPanel& p) { p.ToggleFullscreen(); },
       [&] { return !Options::Fullscreen() && Caption("FullScreen") == "FULL SCREEN: OFF"; },
       [&] { return Options::Fullscreen() && Caption("FullScreen") == "FULL SCREEN: ON"; }},
  };
  // Every default is checked before the first change, so one setting's change cannot disturb
  // another's starting value.
  for (const auto& c : cases) EXPECT_TRUE(c.atDefault()) << c.name;
  for (const auto& c : cases) {
    // Changes pile up and none is undone, so the restart has to bring back all of them together.
    c.change(Panel());
    EXPECT_TRUE(c.changed()) << c.name << " applies at once";
  }
  // An empty optional would mean that no request was made, which differs from a request to leave
  // full screen.
  EXPECT_EQ(Options::TakeFullscreenRequest(),
            std::optional<bool>(true));  // the window is asked to follow
  Restart();
  // The checks look up the engine and the captions on each call, so the same ones work on the
  // reopened scene.
  for (const auto& c : cases) EXPECT_TRUE(c.changed()) << c.name << " after a restart";

  // The volumes reach the mixer: a music voice is fed at its own volume times the music volume.
  engine.Audio().Feed(mixer);
  // Without this flag the loop would also pass if no music voice existed.
  bool sawMusic = false;
  for (const engine::Voice& v : engine.Audio().Voices()) {
    if (v.bus != AudioBus::Music) continue;
    sawMusic = true;
    ASSERT_NE(mixer.Find(v.id), nullptr);
    // The voice's own volume stays unscaled and the bus factor is applied on feeding: a voice at
    // 0.5 reaches the mixer at 0.35.
    EXPECT_FLOAT_EQ(mixer.Find(v.id)->volume, v.volume * 0.7f);
  }
  EXPECT_TRUE(sawMusic);
}

// StartGame has not been called before Restart here, so the scene first opens with the bad values
// already in the preferences.
TEST_F(PlayerOptionsTest, AStoredValueOutOfRangeIsReportedAndKeptAndTheDefaultHolds) {
  engine::Preferences::SetInt(engine::PlayerOptions::kInterfaceScaleKey, 170);
  engine::Preferences::SetInt(engine::PlayerOptions::kReducedMotionKey, 3);
  engine::Preferences::SetFloat(engine::PlayerOptions::kMusicVolumeKey, 4.5f);
  Restart();
  // Restart has just set the scale and the music volume to 1, so these checks show that the stored
  // 170 and 4.5 were not applied over them.
  EXPECT_FLOAT_EQ(engine.Ui().InterfaceScale(), 1.0f);
  EXPECT_FALSE(engine::PlayerOptions::ReducedMotion());
  EXPECT_FLOAT_EQ(engine.Audio().BusVolume(engine::AudioBus::Music), 1.0f);
  // Reading the preferences afresh makes the checks below concern what is stored, not a copy in
  // memory: falling back to a default must not overwrite the player's value.
  engine::Preferences::Reload();
  EXPECT_EQ(engine::Preferences::GetInt(engine::PlayerOptions::kInterfaceScaleKey), 170);
  EXPECT_EQ(engine::Preferences::GetInt(engine::PlayerOptions::kReducedMotionKey), 3);
  EXPECT_FLOAT_EQ(engine::Preferences::GetFloat(engine::PlayerOptions::kMusicVolumeKey), 4.5f);
}

}  // namespace
}  // namespace railslide
