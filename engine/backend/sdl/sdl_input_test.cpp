// SDL events into the engine's input state: y flipped, high-DPI scaled, touches counted once.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/backend/sdl/sdl_input.h"

namespace engine::sdl {
namespace {

SDL_Event Button(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  e.button.button = button;
  return e;
}

SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.fingerId = id;
  return e;
}

// A key event as SDL reports it: the key's position (scancode) and, from the layout, its symbol.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode position, SDL_Keycode symbol, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = position;
  e.key.keysym.sym = symbol;
  e.key.repeat = repeat;
  return e;
}

// The symbol a US layout gives the key at `position`.
SDL_Keycode UsSymbol(SDL_Scancode position) {
  if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z)
    return SDLK_a + (position - SDL_SCANCODE_A);
  switch (position) {
    case SDL_SCANCODE_SPACE:
      return SDLK_SPACE;
    case SDL_SCANCODE_RETURN:
      return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return SDLK_BACKSPACE;
    default:
      return SDL_SCANCODE_TO_KEYCODE(position);
  }
}

TEST(SdlInput, MouseYGrowsUpwardsInDrawablePixels) {
  struct Case {
    const char* name;
    int drawableW, drawableH;
    Vec2 expected;
  };
  const Case cases[] = {{"same size", 540, 960, {100, 760}},
                        {"high-DPI, twice the pixels", 1080, 1920, {200, 1520}}};
  for (const Case& c : cases) {
    SdlInput input;
    input.SetSizes(540, 960, c.drawableW, c.drawableH);
    InputState state;
    state.BeginFrame();
    EXPECT_TRUE(input.Feed(Button(SDL_MOUSEBUTTONDOWN, 100, 200), state));
    EXPECT_TRUE(state.MouseButtonDown()) << c.name;
    EXPECT_EQ(state.MousePosition(), c.expected) << c.name;
  }
}

TEST(SdlInput, TouchesAreReportedOnceAndOtherButtonsIgnored) {
  SdlInput input;
  input.SetSizes(540, 960, 540, 960);
  InputState state;
  state.BeginFrame();
  // SDL sends a finger and a mouse event made up from it; only the finger counts.
  EXPECT_TRUE(input.Feed(Finger(SDL_FINGERDOWN, 0.25f, 0.75f, 3), state));
  EXPECT_FALSE(input.Feed(Button(SDL_MOUSEBUTTONDOWN, 135, 720, SDL_TOUCH_MOUSEID), state));
  EXPECT_FALSE(input.Feed(Button(SDL_MOUSEBUTTONDOWN, 135, 720, 0, SDL_BUTTON_RIGHT), state));
  EXPECT_FALSE(state.MouseButtonDown());
  ASSERT_EQ(state.TouchCount(), 1);
  EXPECT_EQ(state.GetTouch(0).fingerId, 3);
  EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(state.GetTouch(0).position, Vec2(135, 240));
  state.BeginFrame();
  input.Feed(Finger(SDL_FINGERUP, 0.5f, 0.5f, 3), state);
  EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(state.GetTouch(0).position, Vec2(270, 480));
}

// Every key the engine offers the game can be pressed on a real keyboard, and a repeat is not a
// new press.
TEST(SdlInput, EveryEngineKeyArrivesAndRepeatsAreOnePress) {
  SdlInput input;
  bool reached[static_cast<size_t>(Key::Count)] = {};
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const auto position = static_cast<SDL_Scancode>(code);
    InputState state;
    state.BeginFrame();
    if (!input.Feed(KeyEvent(SDL_KEYDOWN, position, UsSymbol(position)), state)) continue;
    for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k) {
      if (!state.KeyPressed(static_cast<Key>(k))) continue;
      reached[k] = true;
      state.BeginFrame();
      input.Feed(KeyEvent(SDL_KEYDOWN, position, UsSymbol(position), 1), state);
      EXPECT_FALSE(state.KeyPressed(static_cast<Key>(k))) << "a repeat is not a new press";
      EXPECT_TRUE(state.KeyHeld(static_cast<Key>(k)));
    }
  }
  for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k)
    EXPECT_TRUE(reached[k]) << "engine key " << k;
  InputState state;
  EXPECT_FALSE(input.Feed(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q), state));
}

// W A S D go by position: on a French layout the keys under the left hand read Z Q S D.
TEST(SdlInput, LetterKeysGoByPositionOnAnyLayout) {
  const struct {
    SDL_Scancode position;
    SDL_Keycode azerty;
    Key key;
  } cases[] = {{SDL_SCANCODE_W, SDLK_z, Key::W},
               {SDL_SCANCODE_A, SDLK_q, Key::A},
               {SDL_SCANCODE_S, SDLK_s, Key::S},
               {SDL_SCANCODE_D, SDLK_d, Key::D}};
  SdlInput input;
  for (const auto& c : cases) {
    InputState state;
    state.BeginFrame();
    EXPECT_TRUE(input.Feed(KeyEvent(SDL_KEYDOWN, c.position, c.azerty), state));
    EXPECT_TRUE(state.KeyPressed(c.key)) << SDL_GetScancodeName(c.position);
  }
  InputState state;
  state.BeginFrame();
  // W's symbol in Z's place is Z, the undo key.
  EXPECT_TRUE(input.Feed(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z, SDLK_w), state));
  EXPECT_TRUE(state.KeyPressed(Key::Z));
  EXPECT_FALSE(state.KeyPressed(Key::W));
}

}  // namespace
}  // namespace engine::sdl

namespace engine::sdl {
namespace {

SDL_Event Pad(uint32_t type, uint8_t button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  return e;
}

SDL_Event Stick(uint8_t axis, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

TEST(SdlInput, ControllerButtonsStandForKeys) {
  const std::pair<uint8_t, Key> buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
      {SDL_CONTROLLER_BUTTON_A, Key::Enter},        {SDL_CONTROLLER_BUTTON_B, Key::Escape},
      {SDL_CONTROLLER_BUTTON_START, Key::Escape}};
  SdlInput input;
  for (const auto& [button, key] : buttons) {
    InputState state;
    state.BeginFrame();
    EXPECT_TRUE(input.Feed(Pad(SDL_CONTROLLERBUTTONDOWN, button), state));
    EXPECT_TRUE(state.KeyPressed(key)) << int{button};
    state.BeginFrame();
    input.Feed(Pad(SDL_CONTROLLERBUTTONUP, button), state);
    EXPECT_FALSE(state.KeyHeld(key));
  }
  InputState state;
  EXPECT_FALSE(input.Feed(Pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_GUIDE), state));
}

TEST(SdlInput, TheLeftStickPressesAnArrowOncePerPush) {
  SdlInput input;
  InputState state;
  state.BeginFrame();
  input.Feed(Stick(SDL_CONTROLLER_AXIS_LEFTX, 30000), state);
  EXPECT_TRUE(state.KeyPressed(Key::Right));
  state.BeginFrame();
  // Wobbling between the two marks neither lets go nor presses again.
  input.Feed(Stick(SDL_CONTROLLER_AXIS_LEFTX, 12000), state);
  input.Feed(Stick(SDL_CONTROLLER_AXIS_LEFTX, 20000), state);
  EXPECT_FALSE(state.KeyPressed(Key::Right));
  EXPECT_TRUE(state.KeyHeld(Key::Right));
  input.Feed(Stick(SDL_CONTROLLER_AXIS_LEFTX, 0), state);
  EXPECT_FALSE(state.KeyHeld(Key::Right));
  state.BeginFrame();
  // Straight across to the other side; stick y grows downwards.
  input.Feed(Stick(SDL_CONTROLLER_AXIS_LEFTX, -30000), state);
  input.Feed(Stick(SDL_CONTROLLER_AXIS_LEFTY, -30000), state);
  EXPECT_TRUE(state.KeyPressed(Key::Left));
  EXPECT_TRUE(state.KeyPressed(Key::Up));
  EXPECT_FALSE(input.Feed(Stick(SDL_CONTROLLER_AXIS_RIGHTX, 30000), state));
}

}  // namespace
}  // namespace engine::sdl
