// The render scale's steps from frame times: down when frames run long, up after room, and no
// flicker on a device at the edge.
#include "engine/render/render_scale_governor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::RenderScaleGovernor;

constexpr double kSmooth = 1.0 / 60.0;
constexpr double kSlow = 1.0 / 25.0;

// Feeds `windows` windows of frames, each window `longShare` long (the rest smooth), and returns
// the scale after each window.
std::vector<float> Feed(RenderScaleGovernor& g, int windows, double longShare) {
  std::vector<float> scales;
  for (int w = 0; w < windows; ++w) {
    const int longFrames = static_cast<int>(longShare * RenderScaleGovernor::kWindow);
    for (int f = 0; f < RenderScaleGovernor::kWindow; ++f)
      g.AddFrame(f < longFrames ? kSlow : kSmooth);
    scales.push_back(g.Scale());
  }
  return scales;
}

TEST(RenderScaleGovernor, StepsFromFrameTimes) {
  struct Case {
    std::string what;
    std::vector<std::pair<int, double>> phases;  // windows, share of long frames
    std::vector<float> scales;                   // after each window of every phase
  };
  const std::vector<Case> cases = {
      {"smooth frames keep full resolution", {{6, 0.0}}, {1, 1, 1, 1, 1, 1}},
      {"slow frames step down to the floor and stay",
       {{6, 1.0}},
       {0.85f, 0.7f, 0.6f, 0.5f, 0.5f, 0.5f}},
      {"a quarter of long frames is neither slow nor roomy",
       {{1, 1.0}, {6, 0.25}},
       {0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f}},
      {"room for four windows steps back up",
       {{1, 1.0}, {4, 0.0}},
       {0.85f, 0.85f, 0.85f, 0.85f, 1}},
      {"a step up undone at once waits twice as long for the next try",
       {{1, 1.0}, {4, 0.0}, {1, 1.0}, {8, 0.0}},
       {0.85f, 0.85f, 0.85f, 0.85f, 1, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 1}},
  };
  for (const Case& c : cases) {
    RenderScaleGovernor g;
    std::vector<float> got;
    for (const auto& [windows, share] : c.phases) {
      const std::vector<float> part = Feed(g, windows, share);
      got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, c.scales) << c.what;
  }
}

TEST(RenderScaleGovernor, ReportsEachChangeOnce) {
  RenderScaleGovernor g;
  int changes = 0;
  for (int f = 0; f < 3 * RenderScaleGovernor::kWindow; ++f) changes += g.AddFrame(kSlow) ? 1 : 0;
  EXPECT_EQ(changes, 3);
  EXPECT_FLOAT_EQ(g.Scale(), 0.6f);
}

}  // namespace
