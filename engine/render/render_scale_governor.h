// Picks the 3-D scene's render scale from how long frames take, for devices that cannot keep up
// at full resolution (a phone's browser): down a step when most recent frames ran long, back up a
// step after a long run of quick ones.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

class RenderScaleGovernor {
 public:
  // The scales it steps through, full resolution first.
  static constexpr std::array<float, 5> kSteps = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
  // A frame over this ran long (a 60 Hz display then shows it late); under kQuickSeconds there
  // was room for more pixels.
  static constexpr double kLongSeconds = 1.0 / 40.0;
  static constexpr double kQuickSeconds = 1.0 / 52.0;
  // Frames judged at a time: down after half of a window ran long; up after kUpWindows windows in
  // a row whose frames were nearly all quick.
  static constexpr int kWindow = 60;
  static constexpr int kUpWindows = 4;

  // Contract: called once a frame with the real time since the last frame, in seconds; frames
  // after a pause or a scene load should be left out by the caller. Returns true when the scale
  // changed (read it from Scale()).
  bool AddFrame(double seconds);
  float Scale() const { return kSteps[step_]; }

 private:
  std::size_t step_ = 0;
  int framesInWindow_ = 0;
  int longInWindow_ = 0;
  int quickInWindow_ = 0;
  int roomyWindows_ = 0;
  // Windows judged since the last step up; a step up undone at once doubles the wait before the
  // next try, so a device on the edge settles instead of flickering between two scales.
  int windowsSinceUp_ = -1;
  int upWindowsNeeded_ = kUpWindows;
};

}  // namespace engine
