// The routine scheduler: a trampoline that resumes the innermost routine of each chain.
#include "engine/core/routine.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "engine/core/allocation_count.h"
#include "engine/core/component.h"

namespace engine {
namespace {

// A step may run only while the component it belongs to is live.
bool OwnerLive(Routine::Handle h) {
  const Component* owner = h.promise().owner;
  return !owner || owner->IsActiveAndEnabled();
}

}  // namespace

namespace {

// Free routine frames by size in 64-byte steps; larger frames go straight to the heap. A freed
// frame holds the link to the next one. Sanitizer builds skip the reuse so they still catch a
// frame used after it was freed.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kPooledFrameSteps = 64;

struct FreeFrame {
  FreeFrame* next;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseFrames = false;
#else
constexpr bool kReuseFrames = true;
#endif

FreeFrame*& FreeFrames(std::size_t steps) {
  thread_local FreeFrame* lists[kPooledFrameSteps + 1] = {};
  return lists[steps];
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t steps = (size + kFrameStep - 1) / kFrameStep;
  if (!kReuseFrames) {
    // Pooled in every other build, so not a frame's allocation.
    UncountedAllocations uncounted;
    return ::operator new(size);
  }
  if (steps > kPooledFrameSteps) return ::operator new(size);
  FreeFrame*& head = FreeFrames(steps);
  if (FreeFrame* frame = head) {
    head = frame->next;
    return frame;
  }
  return ::operator new(steps* kFrameStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t steps = (size + kFrameStep - 1) / kFrameStep;
  if (!kReuseFrames || steps > kPooledFrameSteps) {
    ::operator delete(frame);
    return;
  }
  FreeFrame*& head = FreeFrames(steps);
  head = new (frame) FreeFrame{head};
}

void Routine::await_suspend(Handle caller) noexcept {
  RoutineState* state = caller.promise().state;
  handle_.promise().state = state;
  handle_.promise().parent = caller;
  state->leaf = handle_;
  state->descended = true;
}

void NextFrame::await_suspend(Routine::Handle h) noexcept {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::Frame;
  s->resumeFrame = Time::frameCount() + 1;
}

void WaitSeconds::await_suspend(Routine::Handle h) noexcept {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::GameTime;
  s->resumeFrame = Time::frameCount() + 1;
  s->resumeTicks = Time::gameTicks() + SecondsToTicks(seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle h) noexcept {
  RoutineState* s = h.promise().state;
  s->wait = WaitKind::RealTime;
  s->resumeFrame = Time::frameCount() + 1;
  s->resumeTicks = Time::realTicks() + SecondsToTicks(seconds);
}

Scheduler::~Scheduler() {
  Clear();
  for (RoutineState* s : free_) delete s;
}

void Scheduler::Clear() {
  for (RoutineState* s : states_) {
    s->root = Routine();
    delete s;
  }
  states_.clear();
}

RoutineHandle Scheduler::Start(Component* host, Routine routine) {
  if (!routine.Valid()) return {};
  RoutineState* s;
  if (!free_.empty()) {
    s = free_.back();
    free_.pop_back();
    *s = RoutineState{};
  } else {
    s = new RoutineState();
  }
  s->id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  s->host = host;
  s->root = std::move(routine);
  s->leaf = s->root.handle_;
  s->leaf.promise().state = s;
  states_.push_back(s);
  if (!OwnerLive(s->leaf)) s->stopRequested = true;
  const uint32_t id = s->id;
  Drive(*s);
  Collect();
  return IsRunning({id}) ? RoutineHandle{id} : RoutineHandle{};
}

void Scheduler::Drive(RoutineState& s) {
  ++driving_;
  s.running = true;
  while (!s.stopRequested) {
    if (s.descended && !OwnerLive(s.leaf)) {
      s.stopRequested = true;
      break;
    }
    Routine::Handle h = s.leaf;
    s.wait = WaitKind::None;
    s.descended = false;
    h.resume();
    if (s.stopRequested) break;
    if (s.descended) continue;  // run the awaited child now, if its owner is live
    if (h.done()) {
      Routine::Handle parent = h.promise().parent;
      if (!parent) {
        s.finished = true;
        break;
      }
      s.leaf = parent;  // the parent's co_await completes and frees the child
      continue;
    }
    break;  // waiting
  }
  s.running = false;
  --driving_;
}

RoutineState* Scheduler::Find(uint32_t id) const {
  for (RoutineState* s : states_) {
    if (s->id == id) return s;
  }
  return nullptr;
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  const RoutineState* s = handle ? Find(handle.id) : nullptr;
  return s && !s->finished && !s->stopRequested;
}

size_t Scheduler::RunningCount() const {
  size_t n = 0;
  for (const RoutineState* s : states_) n += (!s->finished && !s->stopRequested) ? 1 : 0;
  return n;
}

void Scheduler::Stop(RoutineHandle handle) {
  if (RoutineState* s = handle ? Find(handle.id) : nullptr) {
    s->stopRequested = true;
    Collect();
  }
}

bool Scheduler::ChainOwnedBy(const RoutineState& s, const Component* owner) {
  for (Routine::Handle h = s.leaf; h; h = h.promise().parent) {
    if (h.promise().owner == owner) return true;
  }
  return false;
}

void Scheduler::StopAllFor(const Component* host) {
  bool any = false;
  for (RoutineState* s : states_) {
    if (!s->finished && !s->stopRequested && (s->host == host || ChainOwnedBy(*s, host))) {
      s->stopRequested = true;
      any = true;
    }
  }
  if (any) Collect();
}

void Scheduler::ResumeDue() {
  const int64_t frame = Time::frameCount();
  const Ticks game = Time::gameTicks();
  const Ticks real = Time::realTicks();
  // Routines started during this loop are appended; they already ran up to a wait for a later
  // frame, so indexing (not iterators) is all that is needed.
  for (size_t i = 0; i < states_.size(); ++i) {
    RoutineState* s = states_[i];
    if (s->finished || s->stopRequested || s->running) continue;
    if (frame < s->resumeFrame) continue;
    if (s->wait == WaitKind::GameTime && !Reached(game, s->resumeTicks)) continue;
    if (s->wait == WaitKind::RealTime && !Reached(real, s->resumeTicks)) continue;
    Drive(*s);
  }
  Collect();
}

void Scheduler::Collect() {
  if (collecting_) return;
  collecting_ = true;
  // A stopped chain is freed at once, so its clean-up runs before whatever stopped it goes on; only
  // a chain on the stack keeps its frames until it has suspended. Destroying the root frees the
  // whole chain: each awaiting frame owns the child it awaits. The clean-up may stop more.
  for (bool freed = true; freed;) {
    freed = false;
    for (size_t i = 0; i < states_.size(); ++i) {
      RoutineState* s = states_[i];
      if ((s->finished || s->stopRequested) && !s->running && s->root.Valid()) {
        Routine dead = std::move(s->root);
        freed = true;
      }
    }
  }
  // The list itself is compacted only outside of a resume pass, which walks it by index.
  if (driving_ == 0) {
    size_t kept = 0;
    for (size_t i = 0; i < states_.size(); ++i) {
      RoutineState* s = states_[i];
      if (s->finished || s->stopRequested) {
        free_.push_back(s);
      } else {
        states_[kept++] = s;
      }
    }
    states_.resize(kept);
  }
  collecting_ = false;
}

}  // namespace engine
