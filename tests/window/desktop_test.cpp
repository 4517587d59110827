// What the desktop sees of the game's window: the icon, and the class its menu entry names.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "program.h"

namespace railslide::testing {
namespace {

std::string DesktopEntryKey(const std::string& key) {
  std::ifstream in(std::string(RAILSLIDE_SOURCE_DIR) + "/data/org.railslide.Railslide.desktop");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

TEST(Desktop, TheWindowHasTheGameIconAndTheClassTheMenuEntryNames) {
  TempFolder data;
  const Windowed w =
      LaunchInWindow({RAILSLIDE_BINARY, "--frames", "100000", "--data-dir", data.Path()});
  ASSERT_GT(w.pid, 0) << w.why;
  std::string icon, wmClass;
  if (!w.window.empty()) {
    // The icon is set just after the window appears: wait for it, with a generous limit.
    for (int i = 0; i < 400 && icon.find("Icon (128 x 128)") == std::string::npos; ++i) {
      icon = RunShell("xprop -id " + w.window + " _NET_WM_ICON | head -c 120").out;
      if (icon.find("Icon (128 x 128)") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    wmClass = RunShell("xprop -id " + w.window + " WM_CLASS").out;
  }
  kill(w.pid, SIGTERM);
  waitpid(w.pid, nullptr, 0);
  ASSERT_FALSE(w.window.empty()) << "no Railslide window appeared: " << w.why;
  // A 128 x 128 image: the content folder's icon, not SDL's default (none).
  EXPECT_NE(icon.find("Icon (128 x 128)"), std::string::npos) << icon;
  const std::string startupClass = DesktopEntryKey("StartupWMClass");
  ASSERT_FALSE(startupClass.empty());
  EXPECT_NE(wmClass.find("\"" + startupClass + "\""), std::string::npos)
      << wmClass << " (the menu entry names " << startupClass << ")";
}

}  // namespace
}  // namespace railslide::testing
