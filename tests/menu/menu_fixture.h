// A fresh data folder, the game's content and the real scenes, driven through the menu's buttons.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>
#include <string>
#include <vector>

#include "board/scene/level_controller.h"
#include "content/content.h"
#include "engine/ads/ad_service.h"
#include "engine/ads/local_ad_service.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/file_writer.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/ui/rect_transform.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "menu/game_menu.h"
#include "progress/level_data.h"
#include "progress/level_order.h"
#include "progress/save.h"
#include "progress/save_file.h"
#include "progress/save_script.h"
#include "tests/support/game_fixture.h"

namespace railslide {

class MenuFixture : public testing::GameFixture {
 protected:
  // A new installation for the next case of a table: no scene, no save, no preferences.
  void Restart() {
    engine.Shutdown();
    engine::LocalAdService::Get().Reset();
    std::filesystem::remove_all(dir);
    engine::Preferences::Reload();
  }

  std::string SavePath() const { return (dir / "gameData.sv").string(); }
  // Progress as a returning player's save file holds it; arrays cover two pages of ten.
  static Save Progress(int32_t money, std::vector<int32_t> trains, int32_t train,
                       std::vector<int32_t> open, std::vector<int32_t> stars = {}) {
    Save s;
    s.sMoney = money;
    s.sTrains = MakeIntArray(std::move(trains));
    s.sTrain = train;
    open.resize(std::max<size_t>(open.size(), 20), 0);
    stars.resize(open.size(), 0);
    s.levelOpen = MakeIntArray(std::move(open));
    s.totalStars = MakeIntArray(std::move(stars));
    return s;
  }
  // A save the game itself wrote: it follows the levels' current order.
  void WriteSave(const Save& s) {
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteSaveFile(SavePath(), s).ok);
    engine::Preferences::SetInt(kLevelOrderKey, GameLevels().order);
    engine::FileWriter::Flush();
  }
  Save ReadSave() {
    SaveFileResult r = ReadSaveFile(SavePath());
    EXPECT_TRUE(r.save) << r.error;
    return r.save ? *r.save : Save{};
  }

  // A move made the way a keyboard player makes it, waiting until the board takes the next one.
  void PlayByKey(engine::GridPos d) {
    using engine::GridPos;
    using engine::Key;
    const Key key = d == GridPos::Right()  ? Key::Right
                    : d == GridPos::Left() ? Key::Left
                    : d == GridPos::Up()   ? Key::Up
                                           : Key::Down;
    run.PressKey(key);
    run.Steps(2);
    run.RunUntil([&] { return FindInScene<LevelController>()->AtRest(); }, 60);
    run.Step();
  }

  void StartMenu() {
    ASSERT_TRUE(engine.LoadSceneNow(FirstSceneName()));
    run.Step();
  }
  GameMenu& Menu() { return *GameMenu::Instance(); }
  LevelData& Record() { return *SceneRecord(); }
  engine::Node* Find(const std::string& path) {
    engine::Node* n = engine.ActiveScene().Find(path);
    EXPECT_NE(n, nullptr) << path;
    return n;
  }
  // A press and release on the centre of the node's rectangle, then the frame after the click.
  void Tap(engine::Node* n) {
    ASSERT_NE(n, nullptr);
    const auto* rect = n->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr) << n->name;
    run.Tap(rect->GetScreenRect().Center());
    run.Steps(3);
  }
  void Tap(const std::string& path) { Tap(Find(path)); }
  bool Shown(const std::string& path) {
    engine::Node* n = Find(path);
    return n && n->ActiveInHierarchy();
  }
  bool RunUntilScene(const std::string& name, int frames = 30) {
    return run.RunUntil([&] { return engine.ActiveScene().Name() == name; }, frames);
  }
};

}  // namespace railslide
