// The state behind the engine's static accessors (time, random numbers, preferences, settings,
// the sound bank, vibration, the pool registry, the ad service, and what the game adds, such as
// its music library), owned by one engine and gone with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/random.h"

namespace engine {

using Ticks = int64_t;  // microseconds

// The frame clock; see engine/core/time.h.
struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  Ticks gameTicks = 0;
  Ticks realTicks = 0;
  Ticks deltaTicks = 0;
  float timeScale = 1;
  int64_t frameCount = 0;
  int targetFrameRate = -1;
  bool developmentBuild = false;
};

// Every Engine owns one, made current while the engine lives, so a new engine starts from fresh
// state and a test needs no resets. Code running without an engine (tools, unit tests of one
// class) uses a standby set that lives as long as the process.
class Services {
 public:
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The innermost live set, or the standby set.
  static Services& Current();

  TimeState time;
  Pcg32 random;

  // The service of type T, made on first use. Services are destroyed newest first.
  template <class T>
  T& Get() {
    const size_t i = SlotOf<T>();
    if (i < slots_.size() && slots_[i]) return *static_cast<T*>(slots_[i].get());
    // Made before the slot is touched: a service may ask for others while it is built.
    std::shared_ptr<void> made = std::make_shared<T>();
    if (i >= slots_.size()) slots_.resize(i + 1);
    slots_[i] = std::move(made);
    made_.push_back(i);
    return *static_cast<T*>(slots_[i].get());
  }

 private:
  struct Standby {};
  explicit Services(Standby);

  static size_t NextSlot();
  template <class T>
  static size_t SlotOf() {
    static const size_t slot = NextSlot();
    return slot;
  }

  std::vector<std::shared_ptr<void>> slots_;
  std::vector<size_t> made_;
  Services* previous_ = nullptr;
  bool standby_ = false;
  static inline Services* current_ = nullptr;
};

}  // namespace engine
