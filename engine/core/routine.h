// Sequence routines: C++20 coroutines resumed by the engine's frame loop.
//
// A routine starts lazily: it runs only once handed to Component::StartRoutine (which runs it at
// once up to its first wait) or awaited by another routine (which nests it in the caller's chain).
// The engine drives each chain from a trampoline loop, so long chains of routines that finish
// immediately cannot overflow the stack even without sibling-call optimisation.
//
// Write routines as member functions taking their arguments by value: a lambda coroutine's
// captures die with the lambda object. Do not build a braced temporary inside a co_await
// expression (g++ 12 frees it twice); build a named local and move it in.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/time.h"

namespace engine {

class Component;
struct RoutineState;

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<promise_type> parent;
    // The component whose member function this routine is; the chain ends when it goes.
    const Component* owner = nullptr;

    promise_type() = default;
    template <class Self, class... Args>
    requires std::derived_from<std::remove_cvref_t<Self>, Component>
    explicit promise_type(Self& self, Args&...) noexcept : owner(&self) {}

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    // Frames are kept for reuse by size, so starting a routine once warm allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a step of the caller; the caller resumes when it has ended.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(Handle caller) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class Scheduler;
  explicit Routine(Handle h) : handle_(h) {}
  void Destroy() {
    if (handle_) {
      handle_.destroy();
      handle_ = {};
    }
  }
  Handle handle_;
};

enum class WaitKind : uint8_t { None, Frame, GameTime, RealTime };

// Resumes on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Resumes once `seconds` of scaled game time have passed (at the earliest on the next frame).
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Resumes once `seconds` of real (unscaled) time have passed: unaffected by the time scale.
struct WaitRealSeconds {
  double seconds;
  explicit WaitRealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Identifies a started routine; stays valid (and harmless) after the routine has ended.
struct RoutineHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// Engine-internal bookkeeping of one running chain.
struct RoutineState {
  uint32_t id = 0;
  Component* host = nullptr;
  Routine root;
  Routine::Handle leaf;  // innermost routine of the chain, the one to resume
  WaitKind wait = WaitKind::None;
  int64_t resumeFrame = 0;
  Ticks resumeTicks = 0;
  bool descended = false;  // the leaf just awaited a child: run the child at once
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

// Owns every running chain and resumes them at the routine step of the frame.
class Scheduler {
 public:
  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `routine` at once up to its first wait. Returns an empty handle when it ended already.
  RoutineHandle Start(Component* host, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAllFor(const Component* host);
  bool IsRunning(RoutineHandle handle) const;
  size_t RunningCount() const;
  // Resumes every chain whose wait is over (frame step 4).
  void ResumeDue();
  void Clear();

 private:
  void Drive(RoutineState& state);
  static bool ChainOwnedBy(const RoutineState& state, const Component* owner);
  RoutineState* Find(uint32_t id) const;
  void Collect();

  std::vector<RoutineState*> states_;
  std::vector<RoutineState*> free_;
  uint32_t nextId_ = 1;
  int driving_ = 0;
  bool collecting_ = false;
};

}  // namespace engine
