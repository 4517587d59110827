// Drives the engine without a window: fixed time steps and scripted pointer and key input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {

// Each Step feeds the queued input events for that frame, then runs Engine::Step(dt). Scripted
// gestures queue their events over the frames they span, so a drag is seen by the game as press,
// held moves and release on consecutive frames, exactly as a backend would report it.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(Engine& engine, double dt = 1.0 / 30.0) : engine_(engine), dt_(dt) {}

  double Dt() const { return dt_; }
  void SetDt(double dt) { dt_ = dt; }

  void Step();
  void Steps(int frames);
  // Steps until `done` holds (checked after each step) or `maxFrames` have run; true if it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames);
  // Steps frames until `seconds` of game time have passed.
  void RunSeconds(double seconds);

  // Queued input, applied at the start of the frame `framesFromNow` steps ahead (0: next step).
  void MouseDown(Vec2 position, int framesFromNow = 0);
  void MouseMove(Vec2 position, int framesFromNow = 0);
  void MouseUp(Vec2 position, int framesFromNow = 0);
  void TouchBegin(int64_t finger, Vec2 position, int framesFromNow = 0);
  void TouchMove(int64_t finger, Vec2 position, int framesFromNow = 0);
  void TouchEnd(int64_t finger, Vec2 position, int framesFromNow = 0);
  void KeyDown(Key key, int framesFromNow = 0);
  void KeyUp(Key key, int framesFromNow = 0);
  // A held key's repeat, as the keyboard sends it.
  void KeyRepeat(Key key, int framesFromNow = 0);
  // A mouse drag: press at `from`, `moves` held moves towards `to` on the following frames,
  // release at `to` one frame after the last move. Returns the number of frames it spans.
  int MouseDrag(Vec2 from, Vec2 to, int moves = 3);
  // Same gesture with one finger.
  int TouchDrag(Vec2 from, Vec2 to, int moves = 3, int64_t finger = 1);
  // A press and release on the same spot on consecutive frames.
  void Tap(Vec2 position);
  void PressKey(Key key);
  // Text typed in one go, as a paste or a keyboard's text events hand it over.
  void TypeText(const std::string& text, int framesFromNow = 0);

 private:
  enum class Kind : uint8_t {
    MouseDown,
    MouseMove,
    MouseUp,
    TouchBegin,
    TouchMove,
    TouchEnd,
    KeyDown,
    KeyUp,
    KeyRepeat,
    Text
  };
  struct Event {
    int64_t frame;
    Kind kind;
    Vec2 position;
    int64_t finger;
    Key key;
    std::string text;
  };
  void Queue(Kind kind, int framesFromNow, Vec2 position, int64_t finger = 0, Key key = Key::Count);

  Engine& engine_;
  double dt_;
  int64_t frame_ = 0;
  std::vector<Event> queue_;
};

}  // namespace engine
