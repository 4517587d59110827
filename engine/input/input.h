// Per-frame pointer, touch and keyboard state. Screen pixels, x to the right, y growing upwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int64_t fingerId = 0;
  Vec2 position{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

enum class Key : uint8_t {
  Left,
  Right,
  Up,
  Down,
  W,
  A,
  S,
  D,
  Space,
  Enter,
  Escape,
  F3,
  F11,
  Backspace,
  H,
  Tab,
  Z,  // undo, with Backspace; Ctrl+Z and a pad's X and Y arrive as it too
  Count
};

// One key press, release or piece of typed text, in the order the frame received them: keys a
// few milliseconds apart land in one frame, and a held key's repeats count.
struct InputEvent {
  enum class Kind : uint8_t { KeyDown, KeyUp, Text };
  Kind kind = Kind::KeyDown;
  Key key = Key::Count;
  bool repeat = false;                     // a held key repeating
  bool consumed = false;                   // the interface took it
  uint32_t textBegin = 0, textLength = 0;  // a text event's part of TypedText()
};

// Filled by a backend (or a test script) before each Engine::Step; read by components through
// the Input facade. Edges (down, up, began, ended) last exactly one frame.
class InputState {
 public:
  // Called by the backend before it feeds this frame's events: clears last frame's edges and
  // drops touches that ended.
  void BeginFrame();

  void MouseMove(Vec2 position) { mousePosition_ = position; }
  void MouseDown(Vec2 position);
  void MouseUp(Vec2 position);
  void TouchBegin(int64_t fingerId, Vec2 position);
  void TouchMove(int64_t fingerId, Vec2 position);
  void TouchEnd(int64_t fingerId, Vec2 position, bool canceled = false);
  // A repeat is in the event stream only: the key was already down.
  void KeyDown(Key key, bool repeat = false);
  void KeyUp(Key key);
  // Text the player typed or pasted this frame, UTF-8.
  void TypeText(std::string_view utf8);
  // The interface took this frame's press of the key (it moved the focus or pressed a button
  // with it), so the game does not act on it too.
  void ConsumeKey(Key key);
  void ConsumeTypedText();
  void SetScreenSize(int width, int height) {
    if (width == screenWidth_ && height == screenHeight_) return;
    screenWidth_ = width;
    screenHeight_ = height;
    ++screenVersion_;
  }
  // Grows with every change of the screen size, so components can notice a resized window.
  uint32_t ScreenVersion() const { return screenVersion_; }

  bool MouseButtonDown() const { return mouseDown_; }
  bool MouseButtonUp() const { return mouseUp_; }
  bool MouseButton() const { return mouseHeld_; }
  Vec2 MousePosition() const { return mousePosition_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  Touch GetTouch(int i) const {
    return (i >= 0 && i < TouchCount()) ? touches_[static_cast<size_t>(i)] : Touch{};
  }
  bool KeyPressed(Key k) const { return keyDown_[Index(k)]; }
  bool KeyHeld(Key k) const { return keyHeld_[Index(k)]; }
  const std::string& TypedText() const { return typed_; }
  const std::vector<InputEvent>& Events() const { return events_; }
  std::string_view EventText(const InputEvent& e) const {
    return std::string_view(typed_).substr(e.textBegin, e.textLength);
  }
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }

 private:
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  Touch* FindTouch(int64_t id);

  bool mouseDown_ = false, mouseUp_ = false, mouseHeld_ = false;
  Vec2 mousePosition_{0, 0};
  std::vector<Touch> touches_;
  std::array<bool, static_cast<size_t>(Key::Count)> keyDown_{}, keyHeld_{}, keyUp_{};
  std::string typed_;
  std::vector<InputEvent> events_;
  int screenWidth_ = 540, screenHeight_ = 960;
  uint32_t screenVersion_ = 0;
};

// Read-side facade over the current engine's input state.
class Input {
 public:
  static bool GetMouseButtonDown();
  static bool GetMouseButtonUp();
  static bool GetMouseButton();
  static Vec2 mousePosition();
  static int touchCount();
  static Touch GetTouch(int i);
  static bool GetKeyDown(Key k);
  static int screenWidth();
  static int screenHeight();
  static std::string typedText();
  // This frame's key and text events, in order.
  static const std::vector<InputEvent>& events();
  static std::string_view eventText(const InputEvent& e);
};

// The system clipboard, reached through the backend; without one (headless runs, tests) it is
// kept in memory.
class Clipboard {
 public:
  struct Backend {
    std::string (*get)() = nullptr;
    void (*set)(const std::string&) = nullptr;
  };
  static void SetBackend(Backend backend);
  static std::string Get();
  static void Set(const std::string& text);
};

}  // namespace engine
