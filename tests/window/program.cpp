// Child processes and temporary folders for the program-level tests.
#include "program.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace railslide::testing {
namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "railslide-test-XXXXXX").string();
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

Outcome RunShell(const std::string& command) {
  TempFolder tmp;
  const std::string out = tmp.File("out"), err = tmp.File("err");
  const int status = std::system((command + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadFile(out);
  o.err = ReadFile(err);
  return o;
}

Outcome RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset) {
  // A refused option that slipped through would open a window and never end: cap every run.
  std::string command = "timeout 120 env";
  for (const std::string& name : unset) command += " -u " + name;
  command += " SDL_AUDIODRIVER=dummy " + Quote(RAILSLIDE_BINARY);
  for (const std::string& a : args) command += " " + Quote(a);
  return RunShell(command);
}

}  // namespace railslide::testing
