// The browser page's services, through the page's Module.railslide* hooks.
#include "engine/backend/sdl/sdl_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::sdl {

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(void, railslide_page_vibrate, (int ms), {
  if (Module.railslideVibrate) Module.railslideVibrate(ms);
});
EM_JS(void, railslide_page_fullscreen, (int on), {
  if (Module.railslideFullscreen) Module.railslideFullscreen(on !== 0);
});
EM_JS(void, railslide_page_screen, (const char* name, int paused), {
  if (Module.railslideScreen) Module.railslideScreen(UTF8ToString(name), paused !== 0);
});
EM_JS(void, railslide_page_mark, (const char* name), {
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('railslide:' + UTF8ToString(name));
});
// clang-format on

void PageMark(const char* name) {
  railslide_page_mark(name);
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
  if (sceneName == lastName && lastPaused == (paused ? 1 : 0)) return;
  lastName = sceneName;
  lastPaused = paused ? 1 : 0;
  railslide_page_screen(sceneName.c_str(), lastPaused);
}
#else
void PageVibrate(int) {}
void PageFullscreen(bool) {}
void PageReportScreen(const std::string&, bool) {}
void PageMark(const char*) {}
#endif

}  // namespace engine::sdl
