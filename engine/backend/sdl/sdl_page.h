// The browser page's services that SDL does not reach: vibration, full screen of the whole page,
// what the game shows (for the wake lock and the install offer), and the page's own texts in the
// game's language. No-ops on the desktop.
#pragma once

#include <optional>
#include <string>

namespace engine::sdl {

// Contract: called on the frame loop; each returns at once.
void PageVibrate(int milliseconds);
// The page asks the browser; a refusal (no gesture, no full screen) is logged by the page.
void PageFullscreen(bool on);
// Tells the page the active scene's name and whether the game is paused, when either changed.
void PageReportScreen(const std::string& sceneName, bool paused);
// A named moment of the start-up on the page's clock (performance.mark "railslide:NAME"), so a
// benchmark can say where the time before the first frame goes.
void PageMark(const char* name);
// The page's full screen as the browser last changed it (the player may leave it by the
// browser's own keys and gestures); nullopt when it has not changed since the last call.
std::optional<bool> TakePageFullscreenChange();
// Tells the page the browser gives no WebGL 2 context, so it says so in the player's words.
void PageReportNoWebGl2();

}  // namespace engine::sdl
