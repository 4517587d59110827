// Text to pixels through SDL_ttf with the DejaVu fonts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/text.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

struct RasterText {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // white glyphs with coverage in alpha, top row first
};

// Needs TTF_Init (the platform does it). Fonts are opened once per size and weight.
class TextRasterizer {
 public:
  TextRasterizer();
  ~TextRasterizer();
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  // False (and a log warning once) when no font could be opened.
  bool Rasterize(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlignment alignment,
                 RasterText& out);
  // Where the fonts were found, for the log.

 private:
  TTF_Font* Font(int pixelSize, bool bold);
  std::string dir_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  bool warned_ = false;
};

}  // namespace engine::sdl
