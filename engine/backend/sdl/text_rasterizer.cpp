// SDL_ttf text rasterisation.
#include "engine/backend/sdl/text_rasterizer.h"

#include <cstring>
#include <filesystem>

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace engine::sdl {
namespace {

constexpr const char* kRegular = "DejaVuSans.ttf";
constexpr const char* kBold = "DejaVuSans-Bold.ttf";
constexpr size_t kCachedWidths = 4096;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

#ifndef __EMSCRIPTEN__
// The system's DejaVu Sans of that weight, wherever the distribution keeps it; "" when fontconfig
// knows none (it would offer another family, which may lack the game's letters).
std::string FontconfigFile(FcConfig* config, bool bold) {
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  std::string file;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    int weight = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(family), "DejaVu Sans") == 0 &&
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
        (weight >= FC_WEIGHT_BOLD) == bold &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}
#endif

// RAILSLIDE_FONT_DIR's copy (the browser's bundled folder, or a player's own), or "".
std::string BundledFont(const char* file) {
  if (const char* env = std::getenv("RAILSLIDE_FONT_DIR"); env && *env) {
    const std::string bundled = std::string(env) + "/" + file;
    if (IsFile(bundled)) return bundled;
  }
  return {};
}

// Only the horizontal part of the alignment counts here: UpperLeft and LowerLeft both give
// left-aligned lines.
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

// The bundled folder first, then the system's fonts through fontconfig, its configuration loaded
// once for both.
FontFiles FindFonts() {
  FontFiles found{BundledFont(kRegular), BundledFont(kBold)};
#ifndef __EMSCRIPTEN__
  if (found.regular.empty() || found.bold.empty()) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    for (auto [path, bold] : {std::pair{&found.regular, false}, std::pair{&found.bold, true}}) {
      if (!path->empty()) continue;
      if (std::string file = FontconfigFile(config, bold); IsFile(file)) *path = std::move(file);
    }
    if (config) FcConfigDestroy(config);
  }
#endif
  return found;
}

TextRasterizer::TextRasterizer() : TextRasterizer(FindFonts()) {}

TextRasterizer::TextRasterizer(FontFiles files)
    : regular_(std::move(files.regular)), bold_(std::move(files.bold)) {
  if (regular_.empty() || bold_.empty()) {
    missing_ = std::string("no DejaVu Sans font found (") + (regular_.empty() ? kRegular : "") +
               (regular_.empty() && bold_.empty() ? " and " : "") + (bold_.empty() ? kBold : "") +
               "): install the package fonts-dejavu-core, or set RAILSLIDE_FONT_DIR to a folder "
               "that holds them";
  }
}

TextRasterizer::~TextRasterizer() {
  if (TTF_WasInit()) {
    for (Face& face : faces_) {
      if (face.font) TTF_CloseFont(face.font);
    }
  }
}

TTF_Font* TextRasterizer::Font(int pixelSize, bool bold) {
  Face& face = faces_[bold ? 1 : 0];
  if (face.font && face.size == pixelSize) return face.font;
  if (face.failed) return nullptr;
  const std::string& path = bold ? bold_ : regular_;
  if (!face.font) {
    face.font = TTF_OpenFont(path.c_str(), pixelSize);
    face.size = pixelSize;
#ifdef __EMSCRIPTEN__
    // The page's fonts carry no hinting (half the download), and a phone's dense screen needs
    // none: without this FreeType would work out hints of its own for every glyph.
    if (face.font) TTF_SetFontHinting(face.font, TTF_HINTING_NONE);
#endif
  } else if (TTF_SetFontSize(face.font, pixelSize) == 0) {
    face.size = pixelSize;
  } else {
    // The face keeps its last size, which would measure wrongly: treat this size as unusable.
    if (!warned_)
      Log::Warning("text: cannot set font " + path + " to " + std::to_string(pixelSize) +
                   " px: " + TTF_GetError());
    warned_ = true;
    return nullptr;
  }
  if (!face.font) {
    face.failed = true;
    if (!warned_) Log::Warning("text: cannot open font " + path + ": " + TTF_GetError());
    warned_ = true;
  }
  return face.font;
}

TTF_Font* TextRasterizer::AnySize(bool bold) {
  const Face& face = faces_[bold ? 1 : 0];
  return face.font ? face.font : Font(16, bold);
}

const TextRasterizer::Metrics* TextRasterizer::SizeMetrics(int pixelSize, bool bold) {
  const auto key = std::make_pair(pixelSize, bold);
  if (auto it = metrics_.find(key); it != metrics_.end()) return &it->second;
  TTF_Font* font = Font(pixelSize, bold);
  if (!font) return nullptr;
  return &metrics_.emplace(key, Metrics{TTF_FontLineSkip(font), TTF_FontHeight(font)})
              .first->second;
}

int TextRasterizer::LineWidth(const std::string& line, int pixelSize, bool bold) {
  auto key = std::make_tuple(pixelSize, bold, line);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  TTF_Font* font = Font(pixelSize, bold);
  int w = 0, h = 0;
  if (!font || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  // Counters and typed codes bring new lines all the time: the cache starts again, never grows
  // without end.
  if (widths_.size() >= kCachedWidths) widths_.clear();
  widths_.emplace(std::move(key), w);
  return w;
}

int TextRasterizer::LineSkip(int pixelSize, bool bold) {
  const Metrics* m = SizeMetrics(pixelSize, bold);
  return m ? m->skip : pixelSize;
}

int TextRasterizer::LineHeight(int pixelSize, bool bold) {
  const Metrics* m = SizeMetrics(pixelSize, bold);
  return m ? m->height : pixelSize;
}

bool TextRasterizer::Covers(uint32_t codePoint) {
  TTF_Font* regular = AnySize(false);
  TTF_Font* heavy = AnySize(true);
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
  if (text.empty() || !AnySize(bold)) return false;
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
