// Window icon through stb_image, kept private to this file (the window tests compile their own).
#include "engine/backend/sdl/window_icon.h"

#include <SDL.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace engine::sdl {

bool SetWindowIcon(SDL_Window* window, const std::string& pngPath, std::string& error) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(pngPath.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    error = pngPath + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read");
    return false;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    error = SDL_GetError();
    stbi_image_free(pixels);
    return false;
  }
  // SDL copies the pixels into the window's own icon.
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine::sdl
