// Runs the railslide binary as a child process for the program-level tests.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/types.h"

namespace railslide::testing {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A fresh temporary folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs railslide with `args`; `unset` names environment variables the child must not see.
Outcome RunProgram(const std::vector<std::string>& args,
                   const std::vector<std::string>& unset = {});
// Runs a shell command, returning its exit code and output.
Outcome RunShell(const std::string& command);

// A program started beside the test with a window of its own: its process (-1 if it could not
// start or has already ended) and the X window xdotool found for it ("" if none appeared within
// 240 s, with `why` saying how the program stood then). The caller ends the process.
struct Windowed {
  pid_t pid = -1;
  std::string window;
  std::string why;
};
// `args` start with the program's path.
Windowed LaunchInWindow(std::vector<std::string> args);
std::string ReadFile(const std::string& path);
std::vector<std::string> Lines(const std::string& text);

// Polls `done` every 20 ms until it holds; false once `limit` has passed. The limit is generous,
// for a machine busy with other work: a bound against hanging, never a measure of speed.
bool WaitUntil(const std::function<bool()>& done, double limitSeconds = 240);

// One line of the program's --input-log: the frame it came in, its kind ("frame" once a frame,
// "down", "held", "up", "key", "pause", "resume", "touch") and, for the pointer, the position.
struct InputEvent {
  long frame = 0;
  std::string kind;
  int x = 0, y = 0;
};
std::vector<InputEvent> ReadInputLog(const std::string& path);
// The last frame the log has seen, 0 before the first.
long LastFrame(const std::vector<InputEvent>& events);

struct Pixel {
  int r = 0, g = 0, b = 0;
  int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

// A PNG written by the program, read as RGB.
class PngImage {
 public:
  explicit PngImage(const std::string& path);
  ~PngImage();
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  bool Loaded() const { return data_ != nullptr; }
  int Width() const { return w_; }
  int Height() const { return h_; }
  // Screen pixels with y up, as the engine counts them; clamped to the image.
  Pixel At(engine::Vec2 screen) const;

 private:
  unsigned char* data_ = nullptr;
  int w_ = 0, h_ = 0, n_ = 0;
};

}  // namespace railslide::testing
