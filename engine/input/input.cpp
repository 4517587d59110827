// Input state bookkeeping.
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

void InputState::BeginFrame() {
  mouseDown_ = mouseUp_ = false;
  keyDown_.fill(false);
  keyUp_.fill(false);
  typed_.clear();
  events_.clear();
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)
      t.phase = TouchPhase::Stationary;
  }
}

void InputState::MouseDown(Vec2 position) {
  mousePosition_ = position;
  mouseDown_ = true;
  mouseHeld_ = true;
}

void InputState::MouseUp(Vec2 position) {
  mousePosition_ = position;
  mouseUp_ = true;
  mouseHeld_ = false;
}

// Skips finished touches, so a finger id reused within the frame gets a new entry. The pointer is
// into touches_ and dies when that vector grows or shrinks.
Touch* InputState::FindTouch(int64_t id) {
  for (Touch& t : touches_) {
    if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      return &t;
  }
  return nullptr;
}

void InputState::TouchBegin(int64_t fingerId, Vec2 position) {
  // A repeated begin for a live finger only moves it, which keeps one live entry per id.
  if (Touch* t = FindTouch(fingerId)) {
    t->position = position;
    return;
  }
  touches_.push_back({fingerId, position, TouchPhase::Began});
}

void InputState::TouchMove(int64_t fingerId, Vec2 position) {
  if (Touch* t = FindTouch(fingerId)) {
    t->position = position;
    // Began must survive a move in the same frame, or readers would miss the start of the touch.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  }
}

void InputState::TouchEnd(int64_t fingerId, Vec2 position, bool canceled) {
  if (Touch* t = FindTouch(fingerId)) {
    t->position = position;
    t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  }
}

void InputState::KeyDown(Key key, bool repeat) {
  if (!repeat && !keyHeld_[Index(key)]) keyDown_[Index(key)] = true;
  keyHeld_[Index(key)] = true;
  events_.push_back({InputEvent::Kind::KeyDown, key, repeat, false, 0, 0});
}

void InputState::KeyUp(Key key) {
  keyHeld_[Index(key)] = false;
  keyUp_[Index(key)] = true;
  events_.push_back({InputEvent::Kind::KeyUp, key, false, false, 0, 0});
}

void InputState::TypeText(std::string_view utf8) {
  if (utf8.empty()) return;
  events_.push_back({InputEvent::Kind::Text, Key::Count, false, false,
                     static_cast<uint32_t>(typed_.size()), static_cast<uint32_t>(utf8.size())});
  typed_.append(utf8);
}

void InputState::ConsumeKey(Key key) {
  keyDown_[Index(key)] = false;
  for (InputEvent& e : events_) {
    if (e.kind == InputEvent::Kind::KeyDown && e.key == key) e.consumed = true;
  }
}

void InputState::ConsumeTypedText() {
  typed_.clear();
  for (InputEvent& e : events_) {
    if (e.kind != InputEvent::Kind::Text) continue;
    e.consumed = true;
    e.textBegin = e.textLength = 0;
  }
}

bool Input::GetMouseButtonDown() {
  return Engine::Current().Input().MouseButtonDown();
}
bool Input::GetMouseButtonUp() {
  return Engine::Current().Input().MouseButtonUp();
}
bool Input::GetMouseButton() {
  return Engine::Current().Input().MouseButton();
}
Vec2 Input::mousePosition() {
  return Engine::Current().Input().MousePosition();
}
int Input::touchCount() {
  return Engine::Current().Input().TouchCount();
}
Touch Input::GetTouch(int i) {
  return Engine::Current().Input().GetTouch(i);
}
bool Input::GetKeyDown(Key k) {
  return Engine::Current().Input().KeyPressed(k);
}
int Input::screenWidth() {
  return Engine::Current().Input().ScreenWidth();
}
std::string Input::typedText() {
  return Engine::Current().Input().TypedText();
}
const std::vector<InputEvent>& Input::events() {
  return Engine::Current().Input().Events();
}
std::string_view Input::eventText(const InputEvent& e) {
  return Engine::Current().Input().EventText(e);
}

namespace {
Clipboard::Backend clipboardBackend;
std::string& ClipboardText() {
  static std::string text;
  return text;
}
}  // namespace

// Passing a default Backend goes back to the in-memory text.
void Clipboard::SetBackend(Backend backend) {
  clipboardBackend = backend;
}
std::string Clipboard::Get() {
  return clipboardBackend.get ? clipboardBackend.get() : ClipboardText();
}
void Clipboard::Set(const std::string& text) {
  if (clipboardBackend.set) {
    clipboardBackend.set(text);
  } else {
    ClipboardText() = text;
  }
}

int Input::screenHeight() {
  return Engine::Current().Input().ScreenHeight();
}

}  // namespace engine
