// Runs the railslide binary as a child process for the program-level tests.
#pragma once

#include <string>
#include <vector>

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
Outcome RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& unset = {});
// Runs a shell command, returning its exit code and output.
Outcome RunShell(const std::string& command);
std::string ReadFile(const std::string& path);
std::vector<std::string> Lines(const std::string& text);

}  // namespace railslide::testing
