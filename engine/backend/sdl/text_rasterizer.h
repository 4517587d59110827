// Text to pixels through SDL_ttf with the DejaVu fonts.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {
class Engine;
}  // namespace engine

namespace engine::sdl {

struct RasterText {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // white glyphs with coverage in alpha, top row first
};

// The DejaVu Sans files of both weights; "" for one not found. Needs no SDL, so it may run on
// another thread while the window opens.
struct FontFiles {
  std::string regular, bold;
};
FontFiles FindFonts();

// Needs TTF_Init (the platform does it). Each weight's font is opened once and set to the size
// asked for: a face per size cost a parse of the file and its shaping tables every time.
class TextRasterizer final : public TextMeasurer {
 public:
  TextRasterizer();
  explicit TextRasterizer(FontFiles files);
  ~TextRasterizer() override;
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  // Lays the text out in a box of `boxWidth` x `boxHeight` pixels (see LayOutText) and draws it.
  // False (and a log warning once) when no font could be opened.
  bool Rasterize(const std::string& text, int pixelSize, bool bold, bool wrap, int boxWidth,
                 int boxHeight, TextAlignment alignment, RasterText& out);
  // The layout Rasterize would draw.
  TextLayout Layout(const std::string& text, int pixelSize, bool bold, bool wrap, int boxWidth,
                    int boxHeight);
  // Whether both weights have a glyph for the code point.
  bool Covers(uint32_t codePoint);

  int LineWidth(const std::string& line, int pixelSize, bool bold) override;
  int LineSkip(int pixelSize, bool bold) override;
  int LineHeight(int pixelSize, bool bold) override;
  // The two font files in use, or why there are none: a message naming what to install.
  const std::string& RegularFile() const { return regular_; }
  const std::string& BoldFile() const { return bold_; }
  const std::string& MissingFonts() const { return missing_; }

 private:
  // The weight's font at that size; nullptr when it cannot be opened.
  TTF_Font* Font(int pixelSize, bool bold);
  // The weight's font at whatever size it has (for what does not depend on the size).
  TTF_Font* AnySize(bool bold);
  struct Face {
    TTF_Font* font = nullptr;
    int size = 0;
    bool failed = false;
  };
  struct Metrics {
    int skip = 0, height = 0;
  };
  const Metrics* SizeMetrics(int pixelSize, bool bold);
  std::string regular_, bold_, missing_;
  std::array<Face, 2> faces_;  // regular, bold
  // Kept so that a layout's size search does not set the font's size just to read these.
  std::map<std::pair<int, bool>, Metrics> metrics_;
  // A layout asks for the same lines at the same sizes again and again while it fits a screen.
  std::map<std::tuple<int, bool, std::string>, int, std::less<>> widths_;
  bool warned_ = false;
};

// Fonts without a window (the headless program, tests): starts SDL_ttf and lends the engine's
// interface a measurer while it lives, so layouts come out as they would on screen.
class StandaloneFonts {
 public:
  explicit StandaloneFonts(Engine& engine);
  ~StandaloneFonts();
  StandaloneFonts(const StandaloneFonts&) = delete;
  StandaloneFonts& operator=(const StandaloneFonts&) = delete;
  bool Ok() const { return fonts_ != nullptr; }

 private:
  Engine& engine_;
  std::unique_ptr<TextRasterizer> fonts_;
};

}  // namespace engine::sdl
