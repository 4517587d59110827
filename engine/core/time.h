// Frame time: scaled and unscaled, kept in integer microseconds so fixed steps land on exact frames.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

using Ticks = int64_t;  // microseconds
inline constexpr Ticks kTicksPerSecond = 1'000'000;
inline Ticks SecondsToTicks(double seconds) { return std::llround(seconds * 1e6); }
// Frame steps such as 1/30 s are not whole microseconds, so a wait of 0.1 s at 30 frames per
// second would miss its third frame by a microsecond. Deadlines count as reached this close.
inline constexpr Ticks kTimeSlack = 50;
inline bool Reached(Ticks now, Ticks deadline) { return now + kTimeSlack >= deadline; }
inline double TicksToSeconds(Ticks t) { return static_cast<double>(t) / 1e6; }

class Time {
 public:
  // Seconds of this frame, scaled by timeScale.
  static float deltaTime() { return deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  // Seconds since the engine started (scaled / unscaled).
  static double time() { return TicksToSeconds(gameTicks_); }
  static double unscaledTime() { return TicksToSeconds(realTicks_); }
  static Ticks gameTicks() { return gameTicks_; }
  static Ticks realTicks() { return realTicks_; }
  // This frame's scaled step in ticks.
  static Ticks deltaTicks() { return deltaTicks_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static int64_t frameCount() { return frameCount_; }
  // 0 or less: as fast as the backend allows.
  static int targetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  static bool isDevelopmentBuild() { return developmentBuild_; }
  static void SetDevelopmentBuild(bool dev) { developmentBuild_ = dev; }

  // Called by the engine at the start of each step.
  static void Advance(double unscaledSeconds);
  static void Reset();

 private:
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline Ticks gameTicks_ = 0;
  static inline Ticks realTicks_ = 0;
  static inline Ticks deltaTicks_ = 0;
  static inline float timeScale_ = 1;
  static inline int64_t frameCount_ = 0;
  static inline int targetFrameRate_ = -1;
  static inline bool developmentBuild_ = false;
};

inline void Time::Advance(double unscaledSeconds) {
  if (!(unscaledSeconds > 0)) unscaledSeconds = 0;
  const Ticks real = SecondsToTicks(unscaledSeconds);
  const Ticks game = SecondsToTicks(unscaledSeconds * static_cast<double>(timeScale_));
  realTicks_ += real;
  gameTicks_ += game;
  deltaTicks_ = game;
  // Components see the step exactly as given; only the clock is kept in whole ticks.
  unscaledDeltaTime_ = static_cast<float>(unscaledSeconds);
  deltaTime_ = static_cast<float>(unscaledSeconds * static_cast<double>(timeScale_));
  ++frameCount_;
}

inline void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  gameTicks_ = realTicks_ = deltaTicks_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
  targetFrameRate_ = -1;
}

}  // namespace engine
