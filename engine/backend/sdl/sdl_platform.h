// The desktop platform: SDL window and GL context, input, audio, vibration and the frame loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace engine::sdl {

struct SdlOptions {
  int width = 540;  // window size in screen coordinates
  int height = 960;
  bool fullscreen = false;
  int64_t frames = 0;      // stop after this many frames; 0 runs until the window is closed
  double fixedDt = 0;      // > 0: every frame steps this many seconds instead of the wall clock
  std::string screenshot;  // write the last frame here as PNG
  bool pace = true;        // wait for the target frame rate (batch runs switch it off)
  std::string
      inputLog;  // write the input the engine saw, and pauses, frame by frame (window tests)
  bool reportFirstFrame =
      false;               // print "first-frame" once it is shown, "frames-drawn N" at the end
  double renderScale = 1;  // the 3-D scene drawn at this fraction of the window's pixels, 0.25 to 1
  std::string iconPath;    // PNG for the window's icon; empty: none
  // Work of the caller's to run on threads while the window and its context are made. Started
  // only once SDL is up: SDL may fork on its way up (the session bus), and a thread caught
  // mid-allocation by that fork leaves the child, and so the launch, stuck.
  std::function<void()> startBesideWindow;
};

// Owns every SDL and GL resource; the engine must outlive it. One per process.
class SdlPlatform {
 public:
  explicit SdlPlatform(Engine& engine);
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Opens the window, the GL context and the audio device, and sets the platform data folder.
  // False with a one-line reason when there is no display or no usable GL.
  bool Open(const SdlOptions& options, std::string& error);
  // Runs frames until the window closes or the frame count is reached; returns the exit code.
  // In the browser it hands the loop to the page and returns at once: the platform and the
  // engine must then outlive main.
  int Run();
  // One frame: events, Engine::Step(dt), audio, then draw and present unless paced and nothing
  // on screen would change. Never waits: a desktop loop (Run) or a browser's frame callback
  // calls it once per frame. False once quit was requested or the frame count is reached.
  bool Frame(double dt);
  // Work the first frame does not need: it runs once, at the start of the frame after the first
  // one drawn, in the order given.
  void AfterFirstFrame(std::function<void()> work);
  // Waits for the GPU to finish the frames sent so far (benchmarks).
  void Finish();
  // "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe ...)".
  std::string GlDescription() const;
  uint64_t TextRasterizations() const;
  // Frames drawn and presented so far (a paced frame with nothing new is skipped).
  int64_t FramesDrawn() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
