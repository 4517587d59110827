// Child processes and temporary folders for the program-level tests.
#include "program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

// Starts child processes, waits for what they print, and reads the pictures they write. RunProgram
// builds an env command line and hands it to RunShell, which sends both streams to files in a
// short-lived folder and reads them back. LaunchInWindow spawns its process directly and leaves it
// running, using RunShell just to wait for the window.
extern char** environ;

namespace railslide::testing {
namespace {

// An inner quote closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "railslide-test-XXXXXX").string();
  // mkdtemp fills in the X's in place. On failure path_ stays empty, and the destructor then
  // removes nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool WaitUntil(const std::function<bool()>& done, double limitSeconds) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(limitSeconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<InputEvent> ReadInputLog(const std::string& path) {
  std::vector<InputEvent> events;
  for (const std::string& line : Lines(ReadFile(path))) {
    std::istringstream in(line);
    InputEvent e;
    if (!(in >> e.frame >> e.kind)) continue;  // a line still being written
    if (e.kind == "down" || e.kind == "held" || e.kind == "up") in >> e.x >> e.y;
    events.push_back(e);
  }
  return events;
}

long LastFrame(const std::vector<InputEvent>& events) {
  long last = 0;
  for (const InputEvent& e : events) last = std::max(last, e.frame);
  return last;
}

Outcome RunShell(const std::string& command) {
  TempFolder tmp;
  const std::string out = tmp.File("out"), err = tmp.File("err");
  // In a pipeline the redirections bind to the last command, so LaunchInWindow receives what head
  // prints.
  const int status = std::system((command + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadFile(out);
  o.err = ReadFile(err);
  return o;
}

Windowed LaunchInWindow(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Windowed launched;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    launched.why = "the program could not be started";
    return launched;
  }
  launched.pid = pid;
  // Its own window, by the process id the window carries: never another program's that is
  // still closing. A program that ends before it shows one is reported at once.
  const std::string search = "xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                             " --name '^Railslide$' 2>/dev/null | head -n1";
  int status = 0;
  bool ended = false;
  WaitUntil([&] {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      return true;
    }
    const std::string found = RunShell(search).out;
    launched.window = found.substr(0, found.find('\n'));
    return !launched.window.empty();
  });
  if (ended) {
    launched.pid = -1;
    launched.why = WIFEXITED(status)
                       ? "the program ended with exit code " + std::to_string(WEXITSTATUS(status))
                       : "the program was ended by signal " + std::to_string(WTERMSIG(status));
  } else if (launched.window.empty()) {
    launched.why = "the program still runs, with no window shown";
    const Outcome stacks = RunShell("command -v gdb >/dev/null && gdb -p " + std::to_string(pid) +
                                    " -batch -ex 'thread apply all bt 30' 2>&1");
    if (!stacks.out.empty()) launched.why += "; its threads:\n" + stacks.out;
  }
  return launched;
}

Outcome RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset) {
  // A refused option that slipped through would open a window and never end: cap every run.
  std::string command = "timeout 240 env";
  for (const std::string& name : unset) command += " -u " + name;
  command += " SDL_AUDIODRIVER=dummy " + Quote(RAILSLIDE_BINARY);
  for (const std::string& a : args) command += " " + Quote(a);
  return RunShell(command);
}

PngImage::PngImage(const std::string& path) {
  data_ = stbi_load(path.c_str(), &w_, &h_, &n_, 3);
}
PngImage::~PngImage() {
  stbi_image_free(data_);
}

Pixel PngImage::At(engine::Vec2 screen) const {
  const int x = std::clamp(static_cast<int>(screen.x), 0, w_ - 1);
  // Rows are stored top down: with height 960, y 955 reads row 4.
  const int y = std::clamp(h_ - 1 - static_cast<int>(screen.y), 0, h_ - 1);
  const unsigned char* p =
      data_ + (static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3;
  return {p[0], p[1], p[2]};
}

}  // namespace railslide::testing
