// Render scale from frame times.
#include "engine/render/render_scale_governor.h"

#include <algorithm>

namespace engine {

bool RenderScaleGovernor::AddFrame(double seconds) {
  ++framesInWindow_;
  if (seconds > kLongSeconds) ++longInWindow_;
  if (seconds < kQuickSeconds) ++quickInWindow_;
  if (framesInWindow_ < kWindow) return false;
  const int longFrames = longInWindow_;
  const int quickFrames = quickInWindow_;
  framesInWindow_ = longInWindow_ = quickInWindow_ = 0;
  if (windowsSinceUp_ >= 0) ++windowsSinceUp_;

  if (longFrames * 2 >= kWindow) {
    roomyWindows_ = 0;
    if (step_ + 1 >= kSteps.size()) return false;
    if (windowsSinceUp_ >= 0 && windowsSinceUp_ <= 2)
      upWindowsNeeded_ = std::min(upWindowsNeeded_ * 2, 64);
    windowsSinceUp_ = -1;
    ++step_;
    return true;
  }
  if (quickFrames * 20 < kWindow * 19) {
    roomyWindows_ = 0;
    return false;
  }
  if (step_ == 0 || ++roomyWindows_ < upWindowsNeeded_) return false;
  roomyWindows_ = 0;
  windowsSinceUp_ = 0;
  --step_;
  return true;
}

}  // namespace engine
