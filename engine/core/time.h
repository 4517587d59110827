// Frame time: scaled and unscaled, kept in integer microseconds so fixed steps land on exact
// frames.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/services.h"

namespace engine {

inline constexpr Ticks kTicksPerSecond = 1'000'000;
inline Ticks SecondsToTicks(double seconds) {
  return std::llround(seconds * 1e6);
}
// Frame steps such as 1/30 s are not whole microseconds, so a wait of 0.1 s at 30 frames per
// second would miss its third frame by a microsecond. Deadlines count as reached this close.
inline constexpr Ticks kTimeSlack = 50;
inline bool Reached(Ticks now, Ticks deadline) {
  return now + kTimeSlack >= deadline;
}
inline double TicksToSeconds(Ticks t) {
  return static_cast<double>(t) / 1e6;
}

// The clock lives in the current engine's services, so every engine starts at zero.
class Time {
 public:
  // Seconds of this frame, scaled by timeScale.
  static float deltaTime() { return State().deltaTime; }
  static float unscaledDeltaTime() { return State().unscaledDeltaTime; }
  // Seconds since the engine started (scaled / unscaled).
  static double time() { return TicksToSeconds(State().gameTicks); }
  static double unscaledTime() { return TicksToSeconds(State().realTicks); }
  static Ticks gameTicks() { return State().gameTicks; }
  static Ticks realTicks() { return State().realTicks; }
  // This frame's scaled step in ticks.
  static Ticks deltaTicks() { return State().deltaTicks; }
  static float timeScale() { return State().timeScale; }
  static void SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
  static int64_t frameCount() { return State().frameCount; }
  // 0 or less: as fast as the backend allows.
  static int targetFrameRate() { return State().targetFrameRate; }
  static void SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
  static bool isDevelopmentBuild() { return State().developmentBuild; }
  static void SetDevelopmentBuild(bool dev) { State().developmentBuild = dev; }

  // Called by the engine at the start of each step.
  static void Advance(double unscaledSeconds);

 private:
  static TimeState& State() { return Services::Current().time; }
};

inline void Time::Advance(double unscaledSeconds) {
  TimeState& t = State();
  if (!(unscaledSeconds > 0)) unscaledSeconds = 0;
  const Ticks real = SecondsToTicks(unscaledSeconds);
  const Ticks game = SecondsToTicks(unscaledSeconds * static_cast<double>(t.timeScale));
  t.realTicks += real;
  t.gameTicks += game;
  t.deltaTicks = game;
  // Components see the step exactly as given; only the clock is kept in whole ticks.
  t.unscaledDeltaTime = static_cast<float>(unscaledSeconds);
  t.deltaTime = static_cast<float>(unscaledSeconds * static_cast<double>(t.timeScale));
  ++t.frameCount;
}

}  // namespace engine
