// SDL_ttf text rasterisation.
#include "engine/backend/sdl/text_rasterizer.h"

#include <cstring>
#include <filesystem>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace engine::sdl {
namespace {

// Debian's fonts-dejavu-core; RAILSLIDE_FONT_DIR points elsewhere (other distributions, phones).
std::string FindFontDirectory() {
  if (const char* env = std::getenv("RAILSLIDE_FONT_DIR"); env && *env) return env;
  for (const char* d :
       {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"}) {
    if (std::filesystem::exists(std::filesystem::path(d) / "DejaVuSans.ttf")) return d;
  }
  return "/usr/share/fonts/truetype/dejavu";
}

int WrappedAlign(TextAlignment a) {
  switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::MiddleLeft:
    case TextAlignment::LowerLeft:
      return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlignment::UpperRight:
    case TextAlignment::MiddleRight:
    case TextAlignment::LowerRight:
      return TTF_WRAPPED_ALIGN_RIGHT;
    default:
      return TTF_WRAPPED_ALIGN_CENTER;
  }
}

}  // namespace

TextRasterizer::TextRasterizer() : dir_(FindFontDirectory()) {}

TextRasterizer::~TextRasterizer() {
  if (TTF_WasInit()) {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  }
}

TTF_Font* TextRasterizer::Font(int pixelSize, bool bold) {
  const auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string path = dir_ + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) {
    if (!warned_) Log::Warning("text: cannot open font " + path + ": " + TTF_GetError());
    warned_ = true;
    return nullptr;
  }
  fonts_[key] = font;
  return font;
}

int TextRasterizer::LineWidth(const std::string& line, int pixelSize, bool bold) {
  TTF_Font* font = Font(pixelSize, bold);
  int w = 0, h = 0;
  if (!font || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

int TextRasterizer::LineSkip(int pixelSize, bool bold) {
  TTF_Font* font = Font(pixelSize, bold);
  return font ? TTF_FontLineSkip(font) : pixelSize;
}

int TextRasterizer::LineHeight(int pixelSize, bool bold) {
  TTF_Font* font = Font(pixelSize, bold);
  return font ? TTF_FontHeight(font) : pixelSize;
}

bool TextRasterizer::Covers(uint32_t codePoint) {
  TTF_Font* regular = Font(16, false);
  TTF_Font* heavy = Font(16, true);
  return regular && heavy && TTF_GlyphIsProvided32(regular, codePoint) &&
         TTF_GlyphIsProvided32(heavy, codePoint);
}

TextLayout TextRasterizer::Layout(const std::string& text, int pixelSize, bool bold, bool wrap,
                                  int boxWidth, int boxHeight) {
  return LayOutText(*this, text, pixelSize, bold, wrap, boxWidth, boxHeight);
}

bool TextRasterizer::Rasterize(const std::string& text, int pixelSize, bool bold, bool wrap,
                               int boxWidth, int boxHeight, TextAlignment alignment,
                               RasterText& out) {
  if (text.empty() || !Font(pixelSize < 1 ? 1 : pixelSize, bold)) return false;
  const TextLayout layout = Layout(text, pixelSize, bold, wrap, boxWidth, boxHeight);
  TTF_Font* font = Font(layout.pixelSize, bold);
  if (!font) return false;
  TTF_SetFontWrappedAlign(font, WrappedAlign(alignment));
  const SDL_Color white{255, 255, 255, 255};
  // The layout has broken the lines already; wrap length 0 breaks at newlines only.
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, layout.lines.c_str(), white, 0);
  if (!s) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < out.height; ++y) {
    std::memcpy(out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width) * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                static_cast<size_t>(out.width) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

StandaloneFonts::StandaloneFonts(Engine& engine) : engine_(engine) {
  if (TTF_Init() != 0) return;
  fonts_ = std::make_unique<TextRasterizer>();
  engine_.Ui().textMeasurer = fonts_.get();
}

StandaloneFonts::~StandaloneFonts() {
  if (!fonts_) return;
  if (engine_.Ui().textMeasurer == fonts_.get()) engine_.Ui().textMeasurer = nullptr;
  fonts_.reset();
  TTF_Quit();
}

}  // namespace engine::sdl
