// SDL window, GL context, event pump, pause handling, frame pacing and screenshots.
#include "engine/backend/sdl/sdl_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif
#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "engine/audio/audio.h"
#include "engine/backend/sdl/gl_renderer.h"
#include "engine/backend/sdl/png_writer.h"
#include "engine/backend/sdl/sdl_audio_output.h"
#include "engine/backend/sdl/sdl_input.h"
#include "engine/backend/sdl/sdl_page.h"
#include "engine/backend/sdl/sdl_vibration.h"
#include "engine/backend/sdl/text_rasterizer.h"
#include "engine/backend/sdl/window_icon.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/file_writer.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings_panel.h"
#include "engine/framework/vibration.h"
#include "engine/input/input.h"
#include "engine/render/render_scale_governor.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace engine::sdl {
namespace {

// A display that refuses this many connections in a row is given up on.
constexpr int kDisplayAttempts = 4;
#ifndef __EMSCRIPTEN__
// Paused or between frames, the loop never waits longer than this, so quitting stays prompt.
constexpr Uint32 kIdleWaitMs = 250;
// Without a target set by the game, the menu runs at the same rate as the board.
constexpr int kDefaultFrameRate = 30;
#endif
constexpr const char* kRenderScaleKey = "render_scale";
#ifdef __EMSCRIPTEN__
// Half a second of a 60 Hz display: the longest the picture waits on a GPU that does not answer.
constexpr int kMostFramesUndrawnForGpu = 30;
#endif

std::string TrimSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A preference file edited by hand may hold anything: out of range draws at full size, and says so.
float PreferredRenderScale() {
  const float scale = Preferences::GetFloat(kRenderScaleKey, 1.0f);
  if (scale >= 0.25f && scale <= 1.0f) return scale;
  Log::Warning(std::string("preferences: ") + kRenderScaleKey + " must be from 0.25 to 1 (got " +
               std::to_string(scale) + "); drawing at full size");
  return 1.0f;
}

#ifndef __EMSCRIPTEN__
// Presents parts of a GLX window's back buffer (GLX_MESA_copy_sub_buffer). The back buffer is
// then never swapped away and keeps every pixel, so a frame copies out only what changed. Worth it
// on a software rasteriser, where presenting the whole window is a copy of all its pixels; looked
// up at run time, as SDL loads GL itself and may have made an EGL context instead.
class SubBufferPresenter {
 public:
  bool Open() {
    using GetContext = void* (*)();
    using GetDrawable = unsigned long (*)();
    using Query = const char* (*)(void*, int);
    using GetProc = void* (*)(const unsigned char*);
    using DefaultScreen = int (*)(void*);
    void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!gl || !x11) return false;
    const auto context = reinterpret_cast<GetContext>(dlsym(gl, "glXGetCurrentContext"));
    const auto display = reinterpret_cast<GetContext>(dlsym(gl, "glXGetCurrentDisplay"));
    const auto drawable = reinterpret_cast<GetDrawable>(dlsym(gl, "glXGetCurrentDrawable"));
    const auto query = reinterpret_cast<Query>(dlsym(gl, "glXQueryExtensionsString"));
    const auto proc = reinterpret_cast<GetProc>(dlsym(gl, "glXGetProcAddressARB"));
    const auto screen = reinterpret_cast<DefaultScreen>(dlsym(x11, "XDefaultScreen"));
    // Only a current GLX context: with EGL current, glXGetCurrentContext reads empty.
    if (!context || !display || !drawable || !query || !proc || !screen || !context()) return false;
    display_ = display();
    drawable_ = drawable();
    if (!display_ || !drawable_) return false;
    const char* extensions = query(display_, screen(display_));
    const std::string_view name = "GLX_MESA_copy_sub_buffer";
    bool listed = false;
    for (std::string_view rest = extensions ? extensions : ""; !rest.empty() && !listed;) {
      const size_t space = rest.find(' ');
      listed = rest.substr(0, space) == name;
      rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    if (!listed) return false;
    copy_ = reinterpret_cast<Copy>(
        proc(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
    return copy_ != nullptr;
  }
  void Present(int x, int y, int width, int height) const {
    copy_(display_, drawable_, x, y, width, height);
  }

 private:
  using Copy = void (*)(void*, unsigned long, int, int, int, int);
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
  Copy copy_ = nullptr;
};

bool SoftwareRasterizer() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = renderer ? renderer : "";
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
}
#endif

}  // namespace

struct SdlPlatform::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  ~Impl();

  Engine& engine;
  SdlOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool es = false;
  bool sdlUp = false, ttfUp = false;
  std::unique_ptr<TextRasterizer> text;
  std::unique_ptr<GlRenderer> renderer;
#ifndef __EMSCRIPTEN__
  std::optional<SubBufferPresenter> presenter;
#endif
  void Present(bool whole);
  SdlAudioOutput mixer;
  SdlVibration vibration;
  std::vector<SDL_GameController*> controllers;
  SdlInput input;
  std::ofstream inputLog;
  int drawableW = 0, drawableH = 0;
  bool focused = true, minimized = false, paused = false;
  bool autoRenderScale = false;
  RenderScaleGovernor renderScaleGovernor;
  // Frames to leave out of the governor's count: the first after start or a pause are no measure.
  int framesToSettle = 30;
  void PaceRenderScale(double frameSeconds);
  bool quit = false;
  int exitCode = 0;
  bool fullscreen = false;
  int swapInterval = -2;
  int64_t framesDone = 0;
  int64_t framesDrawn = 0;
  std::vector<std::function<void()>> afterFirstFrame;
  bool redraw = true;  // the window's pixels may be lost (exposed, resized, resumed): draw anyway
#ifdef __EMSCRIPTEN__
  // The last two frames' ends on the GPU, oldest first. WebGL queues a frame's commands and
  // returns; where the GPU draws slower than the loop runs (software WebGL, a weak phone), the
  // queue grows until a call waits for all of it, a stall of a dozen frames' drawing at once.
  // A frame is drawn only once the GPU is done with the one before last.
  GLsync drawing[2] = {nullptr, nullptr};
  bool gpuBehind = false;  // the last frame was left undrawn for it
  // Frames left undrawn in a row; a GPU that never reports must not freeze the picture.
  int undrawnForGpu = 0;
  bool GpuBehind();
  void MarkFrameEnd();
#endif
  Uint64 lastCounter = 0;
  Uint64 nextFramesReport = 0;
  Vec2 lastLoggedMouse{-1, -1};
  std::string lastLoggedFocus, lastLoggedScene;
  // Frames left whose focus line is written even if unchanged: the keyed one and the next, by
  // which a screen the key opened has its focus.
  int keyedFramesToLog = 0;

  bool CreateContext(bool wantEs, std::string& error);
  void UpdateSizes();
  void Pump();
  void Handle(const SDL_Event& e);
  void SetPaused(bool p);
  void LogInput();
  void LogInterface();
  void UpdateSwapInterval();
  void OpenAudio();
  void OpenControllers();
};

SdlPlatform::Impl::~Impl() {
  Vibration::SetDevice(nullptr);
  for (SDL_GameController* pad : controllers) SDL_GameControllerClose(pad);
  renderer.reset();
  if (engine.Ui().textMeasurer == text.get()) engine.Ui().textMeasurer = nullptr;
  text.reset();
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  if (ttfUp) TTF_Quit();
}

SdlPlatform::SdlPlatform(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

SdlPlatform::~SdlPlatform() {
  const bool sdlUp = impl_->sdlUp;
  impl_.reset();
  if (sdlUp) SDL_Quit();
}

bool SdlPlatform::Impl::CreateContext(bool wantEs, std::string& error) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      wantEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, wantEs ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow("Railslide", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            options.width, options.height, flags);
  if (!window) {
    error = SDL_GetError();
    return false;
  }
  context = SDL_GL_CreateContext(window);
  if (!context) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  // Some drivers hand out an older context than asked for.
  const int version = epoxy_gl_version();
  if (version < 30 || (!wantEs && version < 33) || epoxy_is_desktop_gl() == wantEs) {
    error = "context too old (" + std::to_string(version) + ")";
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    return false;
  }
  es = wantEs;
  fullscreen = options.fullscreen;
  return true;
}

bool SdlPlatform::Open(const SdlOptions& options, std::string& error) {
  Impl& m = *impl_;
  Clipboard::SetBackend({[] {
                           char* text = SDL_GetClipboardText();
                           std::string copy = text ? text : "";
                           SDL_free(text);
                           return copy;
                         },
                         [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});
  m.options = options;
#ifndef __EMSCRIPTEN__
  // Mesa's software rasteriser starts a thread per core. A kept frame redraws a few small
  // rectangles, and waking fifteen threads for them costs more CPU than they save; four still
  // draw a whole 1080 x 1920 frame well within a frame's time. A player's own setting stands.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  setenv("LP_NUM_THREADS", std::to_string(std::min(4u, cores)).c_str(), 0);
#endif
  for (int attempt = 1;; ++attempt) {
#ifndef __EMSCRIPTEN__
    // Without a Wayland session, probing Wayland only prints noise before the real error; other
    // drivers (kmsdrm, offscreen) can still be chosen with SDL_VIDEODRIVER. Set each time:
    // SDL_Quit clears hints.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY"))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0) break;
    // An X server may hang up on a connection as it is made (a busy Xvfb with many clients
    // connecting at once does); only a display that keeps refusing is given up on.
    const std::string why = SDL_GetError();
    if (attempt >= kDisplayAttempts || !std::getenv("DISPLAY")) {
      error = "cannot open a window: " + why + " (no display? set DISPLAY, or run with --headless)";
      return false;
    }
    Log::Warning("platform: the display did not answer (" + why + "); asking again");
    SDL_Quit();
    SDL_Delay(static_cast<Uint32>(100 * attempt));
  }
  m.sdlUp = true;
  PageMark("sdl");
#ifndef __EMSCRIPTEN__
  // Fontconfig reads its configuration and caches while the window and its context are made.
  std::future<FontFiles> fonts = std::async(std::launch::async, FindFonts);
#else
  std::future<FontFiles> fonts = std::async(std::launch::deferred, FindFonts);
#endif
  if (options.startBesideWindow) options.startBesideWindow();
  // SDL falls back to an invisible driver when no display answers; that is only wanted when
  // asked for by name (SDL_VIDEODRIVER=offscreen renders screenshots without an X server).
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver == "offscreen" || driver == "dummy" || driver == "evdev";
  if (SDL_GetNumVideoDisplays() < 1 || (invisible && !(asked && driver == asked))) {
    error =
        "cannot open a window: no display found (is DISPLAY set?); run with --headless to play "
        "without one";
    return false;
  }
  // Forcing a context kind lets both paths be tried on one machine.
  const char* force = std::getenv("RAILSLIDE_GL");
  const std::string forced = force ? force : "";
  std::string esError, glError;
  const bool ok = (forced != "gl" && m.CreateContext(true, esError)) ||
                  (forced != "es" && m.CreateContext(false, glError));
  if (!ok) {
#ifdef __EMSCRIPTEN__
    // The page tells the player in words; this is for the console.
    error = "this browser gives no WebGL 2 context (" + esError + ")";
    PageReportNoWebGl2();
#else
    error = "cannot create an OpenGL ES 3.0 or OpenGL 3.3 context (ES: " +
            (esError.empty() ? "skipped" : esError) +
            "; GL: " + (glError.empty() ? "skipped" : glError) +
            "); run with --headless to play without a window";
#endif
    return false;
  }
  PageMark("context");
  if (std::string iconError;
      !options.iconPath.empty() && !SetWindowIcon(m.window, options.iconPath, iconError)) {
    Log::Warning("window: no icon: " + iconError);
  }
  if (TTF_Init() != 0) {
    error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    return false;
  }
  m.ttfUp = true;
  m.text = std::make_unique<TextRasterizer>(fonts.get());
  // Without a font every button would be blank: the game does not start.
  if (!m.text->MissingFonts().empty()) {
    error = m.text->MissingFonts();
    return false;
  }
  PageMark("fonts");
  m.engine.Ui().textMeasurer = m.text.get();  // layouts measure with the font they are drawn in
  m.renderer = std::make_unique<GlRenderer>(*m.text);
  std::string glErr;
  if (!m.renderer->Init(m.es, glErr)) {
    error = "renderer: " + glErr;
    return false;
  }
  PageMark("renderer");
  m.renderer->SetOffscreen(!options.screenshot.empty());
  // Every pixel of every frame drawn again: what the kept scene and interface must look like.
  if (const char* full = std::getenv("RAILSLIDE_FULL_REDRAW"); full && *full && *full != '0')
    m.renderer->SetPartialRedraw(false);
#ifndef __EMSCRIPTEN__
  if (SoftwareRasterizer() && !std::getenv("RAILSLIDE_SWAP")) {
    m.presenter.emplace();
    if (!m.presenter->Open()) m.presenter.reset();
  }
  m.renderer->SetWindowKept(m.presenter.has_value());
#endif

#ifdef __EMSCRIPTEN__
  // The page keeps the data folder in IndexedDB; each finished write is copied there.
  SetFileWrittenHook([](const std::string&) {
    EM_ASM(if (Module.railslideSyncData) Module.railslideSyncData(););
  });
#endif
  // SDL takes a relative XDG_DATA_HOME from the working folder; the XDG rule is to ignore it, as
  // the data folder's own lookup does.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const bool xdgUsable = !xdg || !*xdg || xdg[0] == '/';
  if (char* pref = xdgUsable ? SDL_GetPrefPath("", "railslide") : nullptr) {
    DataFolder::SetPlatformPath(TrimSlash(pref));
    SDL_free(pref);
  }
  if (!options.inputLog.empty()) {
    m.inputLog.open(options.inputLog, std::ios::trunc);
    if (!m.inputLog) {
      error = "cannot write the input log " + options.inputLog;
      return false;
    }
  }
  // After the data folder is known: the preference lives beside the save.
  m.renderer->SetRenderScale(
      static_cast<float>(options.renderScale > 0 ? options.renderScale : PreferredRenderScale()));
#ifdef __EMSCRIPTEN__
  // A page opens in its tab (full screen waits for a press, by the browser's rule): the setting
  // says so.
  if (PlayerOptions::Fullscreen()) PlayerOptions::RememberFullscreen(false);
  // A phone's browser may not keep up at the device's full resolution: unless the player fixed a
  // scale, the frames' pace picks it.
  m.autoRenderScale = options.renderScale <= 0 && !Preferences::HasKey(kRenderScaleKey);
#endif
  m.UpdateSizes();
  m.lastCounter = SDL_GetPerformanceCounter();
  Log::Info("platform: " + GlDescription());
  return true;
}

std::string SdlPlatform::GlDescription() const {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string out = version ? version : "?";
  if (out.rfind("OpenGL", 0) != 0) out = "OpenGL " + out;
  return out + " (" + (renderer ? renderer : "?") + ")";
}

int64_t SdlPlatform::FramesDrawn() const {
  return impl_->framesDrawn;
}

uint64_t SdlPlatform::TextRasterizations() const {
  return impl_->renderer ? impl_->renderer->TextRasterizations() : 0;
}

void SdlPlatform::Impl::UpdateSizes() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
  input.SetSizes(ww, wh, drawableW, drawableH);
  engine.Input().SetScreenSize(drawableW, drawableH);
}

void SdlPlatform::Impl::SetPaused(bool p) {
  if (p == paused) return;
  paused = p;
  if (inputLog.is_open())
    inputLog << framesDone << (p ? " pause" : " resume") << "\n" << std::flush;
  mixer.Suspend(p);
  engine.SetApplicationPaused(p);
  PageReportScreen(engine.ActiveScene().Name(), p);
  // The pause must not count as one long frame.
  lastCounter = SDL_GetPerformanceCounter();
  framesToSettle = 30;
  redraw = true;
}

void SdlPlatform::Impl::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit = true;
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      minimized = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimized = false;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Plugged in while the game runs, or present at start: its events arrive once it is open.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        controllers.push_back(pad);
      vibration.Rescan();
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
        std::erase(controllers, pad);
        SDL_GameControllerClose(pad);
      }
      vibration.Rescan();
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      input.Feed(e, engine.Input());
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimized = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimized = false;
          redraw = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateSizes();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          redraw = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        UpdateSizes();
        PlayerOptions::RememberFullscreen(fullscreen);
        SettingsPanel::ShowStoredSettings();
        redraw = true;
      }
      input.Feed(e, engine.Input());
      return;
    default:
      input.Feed(e, engine.Input());
      return;
  }
  SetPaused(!focused || minimized);
}

void SdlPlatform::Impl::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void SdlPlatform::Impl::LogInput() {
  const InputState& in = engine.Input();
  const int64_t f = framesDone + 1;
  auto at = [](Vec2 p) {
    return std::to_string(static_cast<int>(std::lround(p.x))) + " " +
           std::to_string(static_cast<int>(std::lround(p.y)));
  };
  if (in.MouseButtonDown()) inputLog << f << " down " << at(in.MousePosition()) << "\n";
  if (in.MouseButton() && !in.MouseButtonDown() && in.MousePosition() != lastLoggedMouse) {
    inputLog << f << " held " << at(in.MousePosition()) << "\n";
  }
  if (in.MouseButtonUp()) inputLog << f << " up " << at(in.MousePosition()) << "\n";
  lastLoggedMouse = in.MousePosition();
  for (int i = 0; i < in.TouchCount(); ++i) {
    const Touch t = in.GetTouch(i);
    if (t.phase != TouchPhase::Stationary) {
      inputLog << f << " touch " << t.fingerId << " " << static_cast<int>(t.phase) << " "
               << at(t.position) << "\n";
    }
  }
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    if (in.KeyPressed(static_cast<Key>(k))) {
      inputLog << f << " key " << k << "\n";
      keyedFramesToLog = 2;
    }
  }
  // Each frame, so a test can wait for the game to have run a number of frames.
  inputLog << f << " frame\n";
  inputLog.flush();
}

// What a window test cannot see from outside: the scene and the keyboard focus after the step.
void SdlPlatform::Impl::LogInterface() {
  const std::string& scene = engine.ActiveScene().Name();
  if (scene != lastLoggedScene) {
    lastLoggedScene = scene;
    inputLog << framesDone << " scene " << scene << "\n";
  }
  std::string focus;
  if (const Button* b = engine.Ui().Focused()) {
    for (const Node* n = &b->node(); n; n = n->Parent()) {
      focus = focus.empty() ? n->name : n->name + "/" + focus;
    }
    focus += engine.Ui().FocusVisible() ? " shown" : " hidden";
  }
  if (focus != lastLoggedFocus || keyedFramesToLog > 0) {
    lastLoggedFocus = focus;
    if (keyedFramesToLog > 0) --keyedFramesToLog;
    inputLog << framesDone << " focus " << (focus.empty() ? "none" : focus) << "\n";
  }
  inputLog.flush();
}

void SdlPlatform::Impl::OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("audio: no audio subsystem: ") + SDL_GetError());
  } else if (std::string audioError; !mixer.Open(audioError)) {
    Log::Warning("audio: no output device, playing silently: " + audioError);
  }
}

void SdlPlatform::Impl::OpenControllers() {
  SDL_InitSubSystem(SDL_INIT_HAPTIC);
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  vibration.Rescan();
  Vibration::SetDevice(&vibration);
}

void SdlPlatform::Impl::UpdateSwapInterval() {
  // In the browser SDL turns a swap interval into the loop's timing, 0 into a zero-delay timer
  // that outruns the display: there the loop keeps the timing Run gives it.
#ifndef __EMSCRIPTEN__
  // Pacing to the target ourselves needs the swap not to wait; with no target, vsync caps the rate.
  const int want = (!options.pace || Time::targetFrameRate() > 0) ? 0 : 1;
  if (want == swapInterval) return;
  swapInterval = want;
  if (SDL_GL_SetSwapInterval(want) != 0 && want == 1) SDL_GL_SetSwapInterval(0);
#endif
}

bool SdlPlatform::Frame(double dt) {
  Impl& m = *impl_;
#ifndef __EMSCRIPTEN__
  // Once a second, so a benchmark can divide the CPU between two reports by the frames drawn.
  if (m.options.reportFirstFrame && SDL_GetPerformanceCounter() >= m.nextFramesReport) {
    std::printf("frames-drawn %lld\n", static_cast<long long>(m.framesDrawn));
    std::fflush(stdout);
    m.nextFramesReport = SDL_GetPerformanceCounter() + SDL_GetPerformanceFrequency();
  }
#endif
  m.engine.Input().BeginFrame();
  m.Pump();
  if (m.engine.QuitRequested()) m.quit = true;
  if (m.quit) return false;
  if (m.inputLog.is_open()) m.LogInput();
  m.UpdateSwapInterval();
#ifdef __EMSCRIPTEN__
  // The player may leave the page's full screen by the browser's own means: the setting follows.
  if (const std::optional<bool> shown = TakePageFullscreenChange();
      shown && *shown != m.fullscreen) {
    m.fullscreen = *shown;
    PlayerOptions::RememberFullscreen(*shown);
    SettingsPanel::ShowStoredSettings();
    m.UpdateSizes();
    m.redraw = true;
  }
#endif
  if (const std::optional<bool> want = PlayerOptions::TakeFullscreenRequest();
      want && *want != m.fullscreen) {
    m.fullscreen = *want;
#ifdef __EMSCRIPTEN__
    // The whole page goes full screen, its own buttons with it; the canvas follows its size.
    PageFullscreen(m.fullscreen);
#else
    SDL_SetWindowFullscreen(m.window, m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
#endif
    m.UpdateSizes();
    m.redraw = true;
  }
  if (m.framesDrawn > 0 && !m.afterFirstFrame.empty()) {
    for (const std::function<void()>& work : std::exchange(m.afterFirstFrame, {})) work();
  }
  // The first frame's writes (a new player's first save, the preferences) wait until it is
  // shown: the writer's start and the disk's flush would share the cores with its drawing, and a
  // slow phone shows the menu sooner. Reads of them are answered from the queue meanwhile.
  if (m.framesDrawn == 0) FileWriter::HoldThisFrame();
  m.engine.Step(dt);
  if (m.framesDone == 0) PageMark("first-step");
  m.engine.Audio().Feed(m.mixer);
  PageReportScreen(m.engine.ActiveScene().Name(), m.paused);
  ++m.framesDone;
  if (m.inputLog.is_open()) m.LogInterface();
  const bool last = m.options.frames > 0 && m.framesDone >= m.options.frames;
  const bool screenshot = last && !m.options.screenshot.empty();
  // A paced frame that would look like the last one drawn is not drawn: at rest the game costs
  // only its logic. Batch runs (benchmarks, screenshots) draw every frame.
#ifdef __EMSCRIPTEN__
  m.gpuBehind = !screenshot && m.GpuBehind();
  if (m.gpuBehind) return !last;
#endif
  if (m.options.pace && !m.redraw && !screenshot &&
      !m.renderer->Changed(m.engine, m.drawableW, m.drawableH)) {
    return !last;
  }
  if (m.redraw) m.renderer->InvalidateWindow();
  m.redraw = false;
  const bool whole = m.renderer->Render(m.engine, m.drawableW, m.drawableH);
  ++m.framesDrawn;
  if (screenshot) {
    std::vector<uint8_t> rgb;
    m.renderer->ReadPixels(m.drawableW, m.drawableH, rgb);
    std::string error;
    if (!WritePng(m.options.screenshot, m.drawableW, m.drawableH, rgb, error)) {
      std::fprintf(stderr, "railslide: %s\n", error.c_str());
      m.quit = true;
      m.exitCode = 1;
      return false;
    }
  }
  m.Present(whole);
#ifdef __EMSCRIPTEN__
  m.MarkFrameEnd();
#endif
  if (m.framesDrawn == 1) PageMark("first-frame");
  if (m.framesDrawn == 1 && m.options.reportFirstFrame) {
    std::fputs("first-frame\n", stdout);
    std::fflush(stdout);
  }
  if (m.framesDrawn == 1) {
#ifdef __EMSCRIPTEN__
    // A browser's sound waits for the player's first touch anyway, so its set-up (a tenth of a
    // second) comes on the next frame: here it would hold the first one back from the screen.
    // The mixer starts every live voice when it opens. Nothing on the first frame rumbles or
    // reads a controller either, and their set-up reads SDL's whole table of controllers. The
    // held writes go with the next frame's too: a browser writes on this thread.
    m.afterFirstFrame.insert(m.afterFirstFrame.begin(), [&m] {
      m.OpenAudio();
      m.OpenControllers();
    });
#else
    // The first frame is on the screen: the writes it held start now, on the writer's thread.
    FileWriter::EndOfFrame();
    // Nothing on the first frame needs the sound device, haptics or game controllers, and
    // opening them takes a while on some systems (a sound server, a scan of the input devices):
    // they wait until it is shown. The mixer starts every live voice when it opens.
    if (!last) {
      m.OpenAudio();
      m.OpenControllers();
    }
#endif
  }
  return !last;
}

#ifdef __EMSCRIPTEN__
bool SdlPlatform::Impl::GpuBehind() {
  if (!drawing[0]) return false;
  // Only asks: WebGL answers from what the GPU last reported, and never waits here.
  GLint status = GL_UNSIGNALED;
  glGetSynciv(drawing[0], GL_SYNC_STATUS, 1, nullptr, &status);
  if (status != GL_SIGNALED && ++undrawnForGpu < kMostFramesUndrawnForGpu) return true;
  undrawnForGpu = 0;
  glDeleteSync(drawing[0]);
  drawing[0] = nullptr;
  return false;
}

void SdlPlatform::Impl::MarkFrameEnd() {
  if (drawing[0]) glDeleteSync(drawing[0]);
  drawing[0] = drawing[1];
  drawing[1] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // On its way now, not whenever the browser next flushes.
  glFlush();
}
#endif

void SdlPlatform::Impl::Present(bool whole) {
#ifndef __EMSCRIPTEN__
  if (presenter) {
    if (whole) {
      presenter->Present(0, 0, drawableW, drawableH);
    } else {
      for (const WindowRect& r : renderer->ChangedRects())
        presenter->Present(r.x, r.y, r.width, r.height);
    }
    return;
  }
#else
  (void)whole;  // the browser always shows the whole canvas
#endif
  SDL_GL_SwapWindow(window);
}

void SdlPlatform::AfterFirstFrame(std::function<void()> work) {
  impl_->afterFirstFrame.push_back(std::move(work));
}

void SdlPlatform::Finish() {
  glFinish();
}

void SdlPlatform::Impl::PaceRenderScale(double frameSeconds) {
  if (!autoRenderScale) return;
  if (framesToSettle > 0) {
    --framesToSettle;
    return;
  }
  if (!renderScaleGovernor.AddFrame(frameSeconds)) return;
  const float scale = renderScaleGovernor.Scale();
  renderer->SetRenderScale(scale);
  redraw = true;
  Log::Info("platform: the 3-D scene now draws at " + std::to_string(std::lround(scale * 100)) +
            " % of the window's pixels, to keep pace");
#ifdef __EMSCRIPTEN__
  EM_ASM({ Module.railslideRenderScale = $0; }, scale);
#endif
}

#ifdef __EMSCRIPTEN__
// The browser owns the loop: it calls back once per display frame, so there is no pacing of our
// own, and while paused only events are read.
int SdlPlatform::Run() {
  emscripten_set_main_loop_arg(
      [](void* self) {
        SdlPlatform& platform = *static_cast<SdlPlatform*>(self);
        Impl& m = *platform.impl_;
        if (m.paused) {
          m.Pump();
          if (m.quit) emscripten_cancel_main_loop();
          return;
        }
        const Uint64 start = SDL_GetPerformanceCounter();
        const double interval = static_cast<double>(start - m.lastCounter) /
                                static_cast<double>(SDL_GetPerformanceFrequency());
        const double dt = m.options.fixedDt > 0 ? m.options.fixedDt : std::min(0.1, interval);
        // A frame left undrawn while the GPU caught up counts as one that ran long: the display
        // showed nothing new.
        m.PaceRenderScale(m.gpuBehind ? std::max(interval, 2 * RenderScaleGovernor::kLongSeconds)
                                      : interval);
        m.lastCounter = start;
        if (!platform.Frame(dt)) emscripten_cancel_main_loop();
      },
      this, 0, 0);
  // One frame per display frame, whatever the scene's target. A hidden page gets no display
  // frames, so the hiding is read here, as it happens: the game pauses (and saves) at once, and
  // the loop sleeps until the page shows again.
  emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
  emscripten_set_visibilitychange_callback(
      this, EM_FALSE, [](int, const EmscriptenVisibilityChangeEvent* e, void* self) -> EM_BOOL {
        Impl& m = *static_cast<SdlPlatform*>(self)->impl_;
        if (e->hidden) {
          m.minimized = true;
          m.SetPaused(true);
        }
        return EM_FALSE;
      });
  return 0;
}
#else
int SdlPlatform::Run() {
  Impl& m = *impl_;
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!m.quit) {
    if (m.paused) {
      // Sleep until something happens (focus back, restore, quit) instead of spinning.
      SDL_WaitEventTimeout(nullptr, kIdleWaitMs);
      m.Pump();
      continue;
    }
    const Uint64 start = SDL_GetPerformanceCounter();
    double dt = m.options.fixedDt;
    if (dt <= 0) {
      // A stall (a debugger, a slow disk) must not turn into one giant step.
      dt = std::min(0.1, static_cast<double>(start - m.lastCounter) / ticksPerSecond);
    }
    m.lastCounter = start;
    if (!Frame(dt)) break;
    if (m.paused) continue;
    // No target set: the display rate, but never an unpaced spin where vsync is not honoured.
    const int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : kDefaultFrameRate;
    if (m.options.pace) {
      const double elapsed =
          static_cast<double>(SDL_GetPerformanceCounter() - start) / ticksPerSecond;
      const double remaining = 1.0 / fps - elapsed;
      if (remaining > 0.001) SDL_Delay(static_cast<Uint32>(remaining * 1000.0));
    }
  }
  if (m.options.reportFirstFrame) {
    std::printf("frames-drawn %lld\n", static_cast<long long>(m.framesDrawn));
    std::fflush(stdout);
  }
  if (m.quit && !m.options.screenshot.empty() && m.framesDone < m.options.frames) {
    std::fprintf(stderr, "railslide: closed before the screenshot frame; %s not written\n",
                 m.options.screenshot.c_str());
    return 1;
  }
  return m.exitCode;
}
#endif

}  // namespace engine::sdl
