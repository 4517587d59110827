// Headless frame driver.
#include "engine/backend/headless/headless_runner.h"

#include <algorithm>

#include "engine/audio/audio.h"

namespace engine {

// Turns scripted input into events stamped with an absolute frame number and replays them as the
// engine is stepped. The gesture methods only queue; nothing reaches the game until Step runs,
// which applies the events due, advances the frame counter and then steps the engine. Gestures
// queued without stepping in between start on the same frame and overlap, so step through one
// before queuing the next.
void HeadlessRunner::Queue(Kind kind, int framesFromNow, Vec2 position, int64_t finger, Key key) {
  // A negative offset is treated as 0, the next step.
  queue_.push_back({frame_ + std::max(0, framesFromNow), kind, position, finger, key, {}});
}

void HeadlessRunner::Step() {
  InputState& in = engine_.Input();
  in.BeginFrame();
  // Stable order: events queued for the same frame apply in the order they were queued.
  for (const Event& e : queue_) {
    if (e.frame != frame_) continue;
    switch (e.kind) {
      case Kind::MouseDown:
        in.MouseDown(e.position);
        break;
      case Kind::MouseMove:
        in.MouseMove(e.position);
        break;
      case Kind::MouseUp:
        in.MouseUp(e.position);
        break;
      case Kind::TouchBegin:
        in.TouchBegin(e.finger, e.position);
        break;
      case Kind::TouchMove:
        in.TouchMove(e.finger, e.position);
        break;
      case Kind::TouchEnd:
        in.TouchEnd(e.finger, e.position);
        break;
      case Kind::KeyDown:
        in.KeyDown(e.key);
        break;
      case Kind::KeyUp:
        in.KeyUp(e.key);
        break;
      case Kind::KeyRepeat:
        in.KeyDown(e.key, true);
        break;
      case Kind::Text:
        in.TypeText(e.text);
        break;
    }
  }
  std::erase_if(queue_, [this](const Event& e) { return e.frame <= frame_; });
  ++frame_;
  engine_.Step(dt_);
  // No mixer here to hand released voices to; without this the list grows with every sound.
  engine_.Audio().ForgetReleased();
}

void HeadlessRunner::Steps(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    Step();
    // Checked only after a step, so at least one frame runs even if the condition already holds;
    // with maxFrames at 0 it is not checked and the result is false.
    if (done()) return true;
  }
  return false;
}

void HeadlessRunner::RunSeconds(double seconds) {
  const Ticks until = Time::gameTicks() + SecondsToTicks(seconds);
  // Counts frames so that the loop ends even if game time stands still.
  int guard = 0;
  while (Time::gameTicks() < until && guard++ < 10'000'000) Step();
}

void HeadlessRunner::MouseDown(Vec2 p, int f) {
  Queue(Kind::MouseDown, f, p);
}
void HeadlessRunner::MouseMove(Vec2 p, int f) {
  Queue(Kind::MouseMove, f, p);
}
void HeadlessRunner::MouseUp(Vec2 p, int f) {
  Queue(Kind::MouseUp, f, p);
}
void HeadlessRunner::TouchBegin(int64_t id, Vec2 p, int f) {
  Queue(Kind::TouchBegin, f, p, id);
}
void HeadlessRunner::TouchMove(int64_t id, Vec2 p, int f) {
  Queue(Kind::TouchMove, f, p, id);
}
void HeadlessRunner::TouchEnd(int64_t id, Vec2 p, int f) {
  Queue(Kind::TouchEnd, f, p, id);
}
void HeadlessRunner::KeyRepeat(Key k, int f) {
  Queue(Kind::KeyRepeat, f, {}, 0, k);
}

void HeadlessRunner::KeyDown(Key k, int f) {
  Queue(Kind::KeyDown, f, {}, 0, k);
}
void HeadlessRunner::KeyUp(Key k, int f) {
  Queue(Kind::KeyUp, f, {}, 0, k);
}

// With 3 moves the press is on frame 0, the moves at 1/3, 2/3 and the full distance on frames 1 to
// 3, and the release on frame 4, so 5 is returned for the caller to pass to Steps. With 0 moves
// the loop, and its division, is skipped.
int HeadlessRunner::MouseDrag(Vec2 from, Vec2 to, int moves) {
  MouseDown(from, 0);
  for (int i = 1; i <= moves; ++i)
    MouseMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)), i);
  MouseUp(to, moves + 1);
  return moves + 2;
}

int HeadlessRunner::TouchDrag(Vec2 from, Vec2 to, int moves, int64_t finger) {
  TouchBegin(finger, from, 0);
  for (int i = 1; i <= moves; ++i)
    TouchMove(finger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)), i);
  TouchEnd(finger, to, moves + 1);
  return moves + 2;
}

void HeadlessRunner::Tap(Vec2 p) {
  MouseDown(p, 0);
  MouseUp(p, 1);
}

void HeadlessRunner::TypeText(const std::string& text, int f) {
  Queue(Kind::Text, f, {});
  // Queue leaves the text empty, so it is filled in on the event just appended.
  queue_.back().text = text;
}

void HeadlessRunner::PressKey(Key k) {
  KeyDown(k, 0);
  KeyUp(k, 1);
}

}  // namespace engine
