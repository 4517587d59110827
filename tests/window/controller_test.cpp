// A game controller plays the real game scene: SDL controller events, translated as the window
// does it, start the level and slide a tile.
#include <gtest/gtest.h>

#include <SDL.h>

#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "engine/backend/sdl/sdl_input.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::GridPos;

class ControllerTest : public testing::GameFixture {
 protected:
  // One frame as the window runs it: this frame's events, then the step.
  void Frame(const std::vector<SDL_Event>& events = {}) {
    engine.Input().BeginFrame();
    for (const SDL_Event& e : events) translate.Feed(e, engine.Input());
    engine.Step(1.0 / 30.0);
  }
  void PressPad(uint8_t button) {
    SDL_Event down{}, up{};
    down.type = SDL_CONTROLLERBUTTONDOWN;
    down.cbutton.button = button;
    up.type = SDL_CONTROLLERBUTTONUP;
    up.cbutton.button = button;
    Frame({down});
    Frame({up});
  }
  engine::sdl::SdlInput translate;
};

TEST_F(ControllerTest, ADismissesTheOverlayAndTheDpadSlidesATile) {
  StartGame(0);
  LevelController& board = *FindInScene<LevelController>();
  UIController& hud = *FindInScene<UIController>();
  ASSERT_TRUE(hud.menuPanel->ActiveSelf());
  PressPad(SDL_CONTROLLER_BUTTON_A);
  ASSERT_FALSE(hud.menuPanel->ActiveSelf());

  const SolveResult solved = Solve(*board.Model());
  ASSERT_EQ(solved.status, SolveStatus::Solved);
  const GridPos move = solved.moves.front();
  const uint8_t button = move == GridPos::Right()  ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                         : move == GridPos::Left() ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                         : move == GridPos::Up()   ? SDL_CONTROLLER_BUTTON_DPAD_UP
                                                   : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
  const GridPos emptyBefore = board.Model()->EmptyCellPosition().value();
  PressPad(button);
  for (int i = 0; i < 30; ++i) Frame();
  // The tile beyond the empty slot came into it: the empty slot moved against the swipe.
  EXPECT_EQ(board.Model()->EmptyCellPosition().value(), emptyBefore - move);
}

}  // namespace
}  // namespace railslide
