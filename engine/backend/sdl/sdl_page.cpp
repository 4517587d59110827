// The browser page's services, through the page's Module.railslide* hooks.
#include "engine/backend/sdl/sdl_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <string>
#include <utility>

#include "engine/framework/language_choice.h"
#include "engine/i18n/translation.h"

namespace engine::sdl {

// The page's own notices and buttons (web/index.html, web/railslide_page.js), here for the
// catalogues: the page asks for each in the language the game is shown in.
[[maybe_unused]] constexpr const char* kPageTexts[] = {
    TrNoop("Play Railslide like an app, even offline."),
    TrNoop("Install"),
    TrNoop("Not now"),
    TrNoop("A new version of Railslide is ready."),
    TrNoop("Reload"),
    TrNoop("Full screen"),
    TrNoop("Copy this link:"),
    TrNoop("Done"),
    TrNoop("This browser cannot show the game: it needs WebGL 2, which is switched off or not "
           "available here. Try switching on hardware acceleration (graphics acceleration) in the "
           "browser's settings, updating the browser, or another browser such as a recent "
           "Firefox, Chrome, Edge or Safari."),
    // Shown before the game runs: the build copies these from the catalogues into the page.
    TrNoop("Loading"),
    TrNoop("Starting"),
    // TRANSLATORS: %s is the browser's own words for what went wrong, often in English.
    TrNoop("The game could not start: %s"),
    // TRANSLATORS: %s is the browser's own words for what went wrong, often in English.
    TrNoop("The game stopped: %s"),
};

namespace {
std::optional<bool>& FullscreenChange() {
  static std::optional<bool> change;
  return change;
}
}  // namespace

std::optional<bool> TakePageFullscreenChange() {
  return std::exchange(FullscreenChange(), std::nullopt);
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(void, railslide_page_vibrate, (int ms), {
  if (Module.railslideVibrate) Module.railslideVibrate(ms);
});
EM_JS(void, railslide_page_fullscreen, (int on), {
  if (Module.railslideFullscreen) Module.railslideFullscreen(on !== 0);
});
EM_JS(void, railslide_page_screen, (const char* name, int paused, const char* language), {
  if (Module.railslideScreen) Module.railslideScreen(UTF8ToString(name), paused !== 0, UTF8ToString(language));
});
EM_JS(void, railslide_page_mark, (const char* name), {
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('railslide:' + UTF8ToString(name));
});
EM_JS(void, railslide_page_no_webgl2, (), {
  if (Module.railslideNoWebGl2) Module.railslideNoWebGl2();
});
// clang-format on

// SDL's EGL layer asks only for optional EGL extensions, which a browser never has, and the
// renderer calls WebGL by name. The library's own look-up names every GL entry point, which
// put 270 more functions into railslide.js and the program's imports.
extern "C" void* emscripten_GetProcAddress(const char*) {
  return nullptr;
}

void PageMark(const char* name) {
  railslide_page_mark(name);
}

void PageReportNoWebGl2() {
  // Before any scene, so before the player's choice is applied: the browser's languages, which
  // the page puts in LANGUAGE, choose the message's.
  Translation::Use(Translation::Match(Translation::FromEnvironment()));
  railslide_page_no_webgl2();
}

void PageVibrate(int milliseconds) {
  railslide_page_vibrate(milliseconds);
}

void PageFullscreen(bool on) {
  railslide_page_fullscreen(on ? 1 : 0);
}

void PageReportScreen(const std::string& sceneName, bool paused) {
  static std::string lastName;
  static int lastPaused = -1;
  static int lastChoice = -1;
  static std::string lastShown;
  // The player's language choice goes too: the page keeps it, so that its notices before the
  // next start ("Loading") are in that language. "" follows the browser.
  const int choice = LanguageChoice::Chosen();
  if (sceneName == lastName && lastPaused == (paused ? 1 : 0) && choice == lastChoice &&
      Translation::Current() == lastShown)
    return;
  lastName = sceneName;
  lastPaused = paused ? 1 : 0;
  lastChoice = choice;
  lastShown = Translation::Current();
  const Language* chosen = choice != 0 ? Translation::ById(choice) : nullptr;
  railslide_page_screen(sceneName.c_str(), lastPaused, chosen ? chosen->code : "");
}
#else
void PageVibrate(int) {}
void PageFullscreen(bool) {}
void PageReportScreen(const std::string&, bool) {}
void PageMark(const char*) {}
void PageReportNoWebGl2() {}
#endif

}  // namespace engine::sdl

#ifdef __EMSCRIPTEN__
// The page's full screen changed (by the game's request or the browser's own means).
extern "C" EMSCRIPTEN_KEEPALIVE void railslide_page_fullscreen_changed(int on) {
  engine::sdl::FullscreenChange() = on != 0;
}

// One of the page's texts (its English, as the page holds it) in the game's current language;
// English where the catalogue has none.

extern "C" EMSCRIPTEN_KEEPALIVE const char* railslide_page_text(const char* english) {
  static std::string answer;
  answer.clear();
  if (english) answer = engine::Tr(english);
  return answer.c_str();
}
#endif
