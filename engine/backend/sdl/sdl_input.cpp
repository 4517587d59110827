// SDL event translation.
#include "engine/backend/sdl/sdl_input.h"

namespace engine::sdl {
namespace {

// By position, not by symbol: W A S D sit under the left hand whatever the layout prints on them.
bool MapKey(SDL_Scancode code, Key& out) {
  switch (code) {
    case SDL_SCANCODE_LEFT:
      out = Key::Left;
      return true;
    case SDL_SCANCODE_RIGHT:
      out = Key::Right;
      return true;
    case SDL_SCANCODE_UP:
      out = Key::Up;
      return true;
    case SDL_SCANCODE_DOWN:
      out = Key::Down;
      return true;
    case SDL_SCANCODE_W:
      out = Key::W;
      return true;
    case SDL_SCANCODE_A:
      out = Key::A;
      return true;
    case SDL_SCANCODE_S:
      out = Key::S;
      return true;
    case SDL_SCANCODE_D:
      out = Key::D;
      return true;
    case SDL_SCANCODE_SPACE:
      out = Key::Space;
      return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      out = Key::Enter;
      return true;
    case SDL_SCANCODE_ESCAPE:
      out = Key::Escape;
      return true;
    case SDL_SCANCODE_F3:
      out = Key::F3;
      return true;
    case SDL_SCANCODE_F11:
      out = Key::F11;
      return true;
    case SDL_SCANCODE_BACKSPACE:
      out = Key::Backspace;
      return true;
    case SDL_SCANCODE_H:
      out = Key::H;
      return true;
    case SDL_SCANCODE_TAB:
      out = Key::Tab;
      return true;
    case SDL_SCANCODE_Z:
      out = Key::Z;
      return true;
    default:
      return false;
  }
}

bool MapButton(uint8_t button, Key& out) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      out = Key::Left;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      out = Key::Right;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      out = Key::Up;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      out = Key::Down;
      return true;
    case SDL_CONTROLLER_BUTTON_A:
      out = Key::Enter;
      return true;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
      out = Key::Escape;
      return true;
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_Y:
      out = Key::Z;
      return true;
    default:
      return false;
  }
}

// A stick pushed past the first mark presses; it lets go only below the second, so a stick
// resting near the mark does not chatter.
constexpr int kStickPress = 16000;
// Between the two marks the state stays as it was: after a push to 16000, a value of 8000 still
// holds the key and 7999 lets it go.
constexpr int kStickRelease = 8000;

}  // namespace

// Turns an axis's stream of positions into key presses and releases by comparing each value with
// the arrow held so far. Any axis other than LEFTX counts as the vertical one, so Feed filters the
// axes first. The held state is mutable because Feed is const.
void SdlInput::StickAxis(int axis, int value, InputState& in) const {
  const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
  int& held = horizontal ? stickX_ : stickY_;
  // SDL's stick y grows downwards.
  const Key negative = horizontal ? Key::Left : Key::Up;
  const Key positive = horizontal ? Key::Right : Key::Down;
  int now = held;
  if (value >= kStickPress) now = 1;
  if (value <= -kStickPress) now = -1;
  if (held != 0 && value > -kStickRelease && value < kStickRelease) now = 0;
  // One push sends many motion events; only a change of state gets past here, so a push gives one
  // KeyDown.
  if (now == held) return;
  // The old arrow goes up before the new one goes down. A jump from 30000 to -30000 on the x axis
  // sends KeyUp(Right), then KeyDown(Left), so the stick never holds both.
  if (held != 0) in.KeyUp(held > 0 ? positive : negative);
  if (now != 0) in.KeyDown(now > 0 ? positive : negative);
  held = now;
}

void SdlInput::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  // Kept at 1 or more because scaleY_ divides by it.
  windowHeight_ = windowHeight > 0 ? windowHeight : 1;
  drawableWidth_ = drawableWidth;
  drawableHeight_ = drawableHeight;
  scaleX_ =
      windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
  scaleY_ = static_cast<float>(drawableHeight) / static_cast<float>(windowHeight_);
}

// Flips y in window units, then scales. With a 540 x 960 window and a 1080 x 1920 drawable, (100,
// 200) gives x = 100 x 2 = 200 and y = (960 - 200) x 2 = 1520.
Vec2 SdlInput::FromWindow(int x, int y) const {
  return {static_cast<float>(x) * scaleX_, static_cast<float>(windowHeight_ - y) * scaleY_};
}

bool SdlInput::Feed(const SDL_Event& e, InputState& in) const {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      in.MouseMove(FromWindow(e.motion.x, e.motion.y));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        in.MouseDown(FromWindow(e.button.x, e.button.y));
      } else {
        in.MouseUp(FromWindow(e.button.x, e.button.y));
      }
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are 0..1 of the window, y down.
      const Vec2 p(e.tfinger.x * static_cast<float>(drawableWidth_),
                   (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_));
      const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) in.TouchBegin(id, p);
      if (e.type == SDL_FINGERMOTION) in.TouchMove(id, p);
      if (e.type == SDL_FINGERUP) in.TouchEnd(id, p);
      return true;
    }
    case SDL_TEXTINPUT:
      in.TypeText(e.text.text);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A paste arrives as typed text, so every text field takes it alike.
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
        in.TypeText(Clipboard::Get());
        return true;
      }
      Key k;
      if (!MapKey(e.key.keysym.scancode, k)) return false;
      if (e.type == SDL_KEYDOWN) {
        in.KeyDown(k, e.key.repeat != 0);
      } else {
        in.KeyUp(k);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Key k;
      if (!MapButton(e.cbutton.button, k)) return false;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        in.KeyDown(k);
      } else {
        in.KeyUp(k);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
        return false;
      StickAxis(e.caxis.axis, e.caxis.value, in);
      return true;
    default:
      return false;
  }
}

}  // namespace engine::sdl
