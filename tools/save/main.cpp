// railslide-save: prints a save file as JSON, or writes one from JSON on standard input.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/data_folder.h"
#include "progress/save_file.h"
#include "tools/save/save_json.h"

namespace {

// Converts between a save file and one line of JSON: dump prints the file, and write rebuilds it
// from the same JSON on standard input. The main function parses the command line and hands the
// path to one of the two, whose return value becomes the exit code. Error messages go to standard
// error with the tool's name in front, which keeps them out of JSON piped from dump.
int Fail(const std::string& message) {
  std::cerr << "railslide-save: " << message << "\n";
  return 1;
}

int Dump(const std::string& path) {
  const railslide::SaveFileResult read = railslide::ReadSaveFile(path);
  switch (read.status) {
    case railslide::SaveFileResult::Status::Missing:
      return Fail(path + ": no such file");
    case railslide::SaveFileResult::Status::Unreadable:
      return Fail(read.error);
    // The one status that goes on to dereference read.save below.
    case railslide::SaveFileResult::Status::Loaded:
      break;
  }
  std::cout << railslide::SaveToJson(*read.save) << "\n";
  return std::cout.good() ? 0 : 1;
}

int Write(const std::string& path) {
  const std::string text((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
  if (std::cin.bad()) return Fail("cannot read standard input");
  const railslide::SaveJsonResult parsed = railslide::SaveFromJson(text);
  // Input is checked in full before the lock and the write, so malformed JSON leaves an existing
  // file untouched.
  if (!parsed.save) return Fail("standard input: " + parsed.error);
  // Held until exit: the game cannot start on this folder halfway through the write.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  std::string busy;
  // A bare name such as gameData.sv has an empty parent path, so the current folder is locked as
  // ".".
  if (!engine::DataFolder::Lock(folder.empty() ? "." : folder, &busy))
    return Fail("the game is running on this folder (" + busy +
                "); close it first, the file is left as it was");
  const engine::FileResult written = railslide::WriteSaveFile(path, *parsed.save);
  if (!written.ok) return Fail(written.error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Inspect and write Railslide save files (gameData.sv).", "railslide-save"};
  app.set_version_flag("--version", std::string("railslide-save ") + RAILSLIDE_VERSION);
  app.require_subcommand(1);
  std::string dumpPath, writePath;
  CLI::App* dump =
      app.add_subcommand("dump", "Print the save file's six values as one line of JSON");
  dump->add_option("FILE", dumpPath, "Save file to read")->required();
  CLI::App* write = app.add_subcommand(
      "write",
      "Write FILE from JSON on standard input, in the form dump prints (arrays may be null)");
  write->add_option("FILE", writePath, "Save file to create or replace")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // A usage error, as the game and the level tool report it: one line and exit code 2.
    std::cerr << "railslide-save: " << e.what() << " (see --help)\n";
    return 2;
  }
  if (dump->parsed()) return Dump(dumpPath);
  return Write(writePath);
}
