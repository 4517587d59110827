// The window's icon, read from a PNG of the game's content.
#pragma once

#include <string>

struct SDL_Window;

namespace engine::sdl {

// False with a reason when the file cannot be read as an image; the window keeps no icon then.
bool SetWindowIcon(SDL_Window* window, const std::string& pngPath, std::string& error);

}  // namespace engine::sdl
