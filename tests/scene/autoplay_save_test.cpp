// A level line of the autoplay is a promise that the level is on disk: checked at the moment each
// line is written, against the save file as the disk holds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devtools/auto_player.h"
#include "engine/core/file_writer.h"
#include "progress/save_codec.h"
#include "progress/save_file.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

struct Promise {
  int level = 0, stars = 0, money = 0;
  // What the save file held when the line was written.
  bool readable = false;
  int savedStars = -1, savedMoney = -1;
};

struct Watch {
  std::string path;
  std::string pending;
  std::vector<Promise> lines;
};

// Straight from the disk: the engine's readers would first wait for the writer and so hide the
// fault.
std::optional<Save> OnDisk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  SaveDecodeResult decoded = DecodeSave(bytes);
  if (!decoded.ok()) return std::nullopt;
  return std::move(decoded.save);
}

ssize_t WriteLine(void* cookie, const char* data, size_t size) {
  Watch& watch = *static_cast<Watch*>(cookie);
  watch.pending.append(data, size);
  for (size_t end; (end = watch.pending.find('\n')) != std::string::npos;) {
    const std::string line = watch.pending.substr(0, end);
    watch.pending.erase(0, end + 1);
    Promise p;
    if (std::sscanf(line.c_str(), "level %d: moves %*d, stars %d, money %d", &p.level, &p.stars,
                    &p.money) != 3)
      continue;
    if (const std::optional<Save> save = OnDisk(watch.path)) {
      p.readable = true;
      p.savedMoney = save->sMoney;
      const auto index = static_cast<size_t>(p.level - 1);
      p.savedStars =
          save->totalStars && index < save->totalStars->size() ? (*save->totalStars)[index] : 0;
    }
    watch.lines.push_back(p);
  }
  return static_cast<ssize_t>(size);
}

class AutoplaySaveTest : public testing::GameFixture {};

TEST_F(AutoplaySaveTest, EachLevelLineIsWrittenOnlyOnceItsSaveIsOnDisk) {
  StartGame(0);
  Watch watch{dir.string() + kSaveFileName, {}, {}};
  cookie_io_functions_t io{};
  io.write = WriteLine;
  std::FILE* out = ::fopencookie(&watch, "w", io);
  ASSERT_NE(out, nullptr);
  auto* player = engine.ActiveScene().CreateNode("Autoplay")->AddComponent<AutoPlayer>();
  player->out = out;
  player->pause = 0;
  EXPECT_TRUE(run.RunUntil([&] { return watch.lines.size() >= 3; }, 30 * 60 * 5));
  engine::FileWriter::Flush();
  player->out = stdout;
  std::fclose(out);
  ASSERT_GE(watch.lines.size(), 3u);
  for (const Promise& p : watch.lines) {
    SCOPED_TRACE("level " + std::to_string(p.level));
    ASSERT_TRUE(p.readable) << "no readable save on disk when the line was written";
    EXPECT_EQ(p.savedStars, p.stars);
    EXPECT_EQ(p.savedMoney, p.money);
  }
}

}  // namespace
}  // namespace railslide
