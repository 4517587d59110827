// The real game scene on the headless backend: a level from first frame to the next level.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "audio/music_library.h"
#include "audio/music_loader.h"
#include "audio/music_manager.h"
#include "audio/sequencer.h"
#include "board/hint.h"
#include "board/route_search.h"
#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "content/content.h"
#include "content/save_notice_banner.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/allocation_count.h"
#include "engine/core/data_folder.h"
#include "engine/core/file_writer.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/game_controller.h"
#include "flow/hint_controller.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "presentation/camera_controller.h"
#include "presentation/cell_behaviour.h"
#include "presentation/currency_particles_controller.h"
#include "presentation/gold_item_behaviour.h"
#include "progress/level_data.h"
#include "progress/preference_keys.h"
#include "progress/save_file.h"
#include "progress/save_notices.h"
#include "progress/save_script.h"
#include "rider/player_controller.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::GridPos;

class GameSceneTest : public testing::GameFixture {
 protected:
  void Start() { StartGame(0); }
  LevelController& Board() { return *FindInScene<LevelController>(); }
  // Waits until the board accepts a swipe again (the slide has ended).
  void Settle() {
    run.RunUntil([&] { return Board().AtRest(); }, 60);
    run.Step();
  }
  // A finger-like drag of 90 pixels in the direction the tile should travel (screen y grows up,
  // like grid y).
  void Play(GridPos direction) {
    const engine::Vec2 from{270, 480};
    const engine::Vec2 to = from + 90.0f * engine::Vec2(static_cast<float>(direction.x),
                                                        static_cast<float>(direction.y));
    run.Steps(run.MouseDrag(from, to, 3));
    Settle();
  }
  std::vector<GridPos> Solution() {
    SolveResult solved = Solve(*Board().Model());
    EXPECT_EQ(solved.status, SolveStatus::Solved) << solved.message;
    return solved.moves;
  }
  void Tap(const char* path) {
    engine::Node* n = engine.ActiveScene().Find(path);
    ASSERT_NE(n, nullptr) << path;
    ASSERT_TRUE(n->ActiveInHierarchy()) << path;
    run.Tap(n->GetComponent<engine::RectTransform>()->GetScreenRect().Center());
  }
  // Uses up the allowance without solving, one tile shaken back and forth.
  void Fail() {
    const GridPos first = HarmlessMove();
    const int32_t allowance = Board().currentLevel->maxMoves;
    for (int32_t i = 0; i < allowance; ++i) Play(i % 2 == 0 ? first : GridPos{-first.x, -first.y});
    run.Steps(2);
  }
  LevelData& Record() { return *SceneRecord(); }
};

TEST_F(GameSceneTest, FirstStartBuildsTheFirstLevelAndWritesANewSave) {
  engine::LogCapture log;
  Start();
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "No existing save."), 1);
  engine::FileWriter::WaitUntilWritten();
  EXPECT_TRUE(std::filesystem::exists(dir / "gameData.sv"));
  ASSERT_NE(FindInScene<LevelController>(), nullptr);
  EXPECT_EQ(Board().currentLevel, &GameLevels().GetLevel(0));
  EXPECT_EQ(FindInScene<UIController>()->levelText->text, "LEVEL 1");
  EXPECT_TRUE(Board().AtRest());
  ASSERT_NE(PlayerController::instance.Get(), nullptr);
  // Every slot holds a tile standing on its slot, and the empty one is where the level says.
  const GridPos size = Board().Model()->Size();
  ASSERT_EQ(Board().playgroud.size(), static_cast<size_t>(size.x));
  for (int32_t x = 0; x < size.x; ++x) {
    for (int32_t y = 0; y < size.y; ++y)
      EXPECT_EQ(Board().playgroud[x][y]->IndexPosition(), (GridPos{x, y}));
  }
  EXPECT_EQ(CellBehaviour::EmptyCellPosition(), *Board().Model()->EmptyCellPosition());
}

// A stored level past the last plays the last, and the log says which value was out of range.
TEST_F(GameSceneTest, AStoredLevelPastTheLastIsPlayedAsTheLastAndLogged) {
  engine::LogCapture log;
  StartGame(99999999);
  const int32_t last = GameLevels().LevelsCount() - 1;
  EXPECT_EQ(Board().currentLevel, &GameLevels().GetLevel(last));
  bool told = false;
  for (const auto& e : log.Entries())
    told |= e.level == engine::LogLevel::Warning &&
            e.text.find("settings_CurrentLevel 99999999") != std::string::npos &&
            e.text.find("level " + std::to_string(last + 1)) != std::string::npos;
  EXPECT_TRUE(told) << "nothing says the stored level was out of range";
}

// The ground around the board is four strips; the side strips end where the bottom and top ones
// do, on small boards and large, so no end face stands out beyond the lead rails.
TEST_F(GameSceneTest, TheSideGroundStripsEndWhereTheTopAndBottomStripsEnd) {
  const int32_t levels[] = {0, GameLevels().LevelsCount() - 1};
  for (int32_t level : levels) {
    StartGame(level);
    const LevelController& board = Board();
    const auto along = [](const engine::Node* n) {
      const float half = n->LocalScale().z * 0.5f;
      return std::pair{n->Position().z - half, n->Position().z + half};
    };
    const float nearEnd = along(board.bottomGroundTransform).first;
    const float farEnd = along(board.topGroundTransform).second;
    for (const engine::Node* side : {board.leftGroundTransform, board.rightGroundTransform}) {
      EXPECT_NEAR(along(side).first, nearEnd, 1e-4f) << "level " << level + 1;
      EXPECT_NEAR(along(side).second, farEnd, 1e-4f) << "level " << level + 1;
    }
  }
}

TEST_F(GameSceneTest, SolvingAdvancesToTheNextLevelAndRecordsStars) {
  Start();
  const std::vector<GridPos> moves = Solution();
  ASSERT_FALSE(moves.empty());
  for (const GridPos& m : moves) Play(m);
  MovesCounter& counter = *FindInScene<MovesCounter>();
  EXPECT_EQ(counter.MovesCount(), static_cast<float>(moves.size()));
  EXPECT_TRUE(counter.ShowUI());
  EXPECT_EQ(counter.stars, 3);
  EXPECT_FALSE(Board().AtRest());

  // The closing sequence: the rider drives, the window shows, two seconds later the next level.
  ASSERT_TRUE(
      run.RunUntil([&] { return Board().currentLevel == &GameLevels().GetLevel(1); }, 30 * 30));
  EXPECT_EQ(counter.MovesCount(), 0);
  EXPECT_EQ(FindInScene<UIController>()->levelText->text, "LEVEL 2");

  const SaveFileResult saved = ReadSaveFile((dir / "gameData.sv").string());
  ASSERT_TRUE(saved.save) << saved.error;
  EXPECT_EQ(saved.save->sMoney, 3);
  ASSERT_TRUE(saved.save->totalStars);
  EXPECT_EQ((*saved.save->totalStars)[0], 3);
  // The level now played is unlocked on disk already: quitting here loses nothing.
  EXPECT_EQ(ReadAt(saved.save->levelOpen, 1), 1);
  EXPECT_EQ(saved.save->levelIndex, 1);
}

// Once the level has been played, playing it again allocates nothing on the frame loop: every
// move (the swipe, the slide, the rails redone, the route tested), the solving one, the closing
// drive through the tunnel past the gold, the level-complete banner, the stars window with its
// coins flying and the save written at the end. The largest board has the most to redo, two
// tunnel mouths and gold. Dealing the next board is not counted: it builds that board's pools and
// meshes.
TEST_F(GameSceneTest, AWarmSolvedLevelAllocatesNothingUpToTheNextBoard) {
  if (!engine::kCountsAllocations) GTEST_SKIP() << "allocations are counted in debug builds";
  int32_t largest = 0;
  for (int32_t i = 0; i < GameLevels().LevelsCount(); ++i) {
    const GridPos size = GameLevels().GetLevel(i).size;
    const GridPos best = GameLevels().GetLevel(largest).size;
    if (size.x * size.y > best.x * best.y) largest = i;
  }
  const auto keyFor = [](GridPos m) {
    return m == GridPos::Right()  ? engine::Key::Right
           : m == GridPos::Left() ? engine::Key::Left
           : m == GridPos::Up()   ? engine::Key::Up
                                  : engine::Key::Down;
  };
  for (int pass = 0; pass < 2; ++pass) {
    StartGame(largest);
    // The level's best line is worked out in the frame that asks for it, before the moves: on
    // the worker it would land whenever the machine lets it, and taking it in allocates.
    FindInScene<HintController>()->SetBestSearch(MakeFrameHintSearch());
    run.Steps(45);
    ASSERT_GE(FindInScene<HintController>()->BestOptimum(), 0);
    ASSERT_TRUE(Board().HasMines());
    const Level* level = Board().currentLevel;
    // The first play's stars are forgotten, so the second pays again and opens the stars window.
    Record().SetStars(largest, 0);
    // The line the level's best search knows, so no board of the play needs a search of its own.
    const std::vector<GridPos> moves = FindHint(*Board().Model(), -1).line;
    ASSERT_GE(moves.size(), 2u);
    int frames = 0;
    const auto step = [&](const char* when, size_t m) {
      run.Step();
      ++frames;
      if (pass == 1 && Board().currentLevel == level) {
        EXPECT_EQ(engine.LastStepAllocations(), 0) << when << " " << m << ", frame " << frames;
      }
    };
    for (size_t m = 0; m < moves.size(); ++m) {
      run.PressKey(keyFor(moves[m]));
      for (int frame = 0; frame < 10; ++frame) step("move", m);
    }
    EXPECT_TRUE(FindInScene<MovesCounter>()->ShowUI());
    bool bannerShown = false, windowShown = false, goldRidden = false;
    for (int i = 0; i < 30 * 30 && Board().currentLevel == level; ++i) {
      step("closing frame", static_cast<size_t>(i));
      const engine::AlphaGroup* banner = FindInScene<UIController>()->levelCompletePanel;
      bannerShown = bannerShown || (banner && banner->node().ActiveInHierarchy());
      windowShown = windowShown || FindInScene<MovesCounter>()->window->ActiveSelf();
      // A picked-up bar rides on under the rider's node.
      const PlayerController* rider = PlayerController::instance.Get();
      goldRidden =
          goldRidden || (rider && rider->node().GetComponentInChildren<GoldItemBehaviour>());
    }
    ASSERT_NE(Board().currentLevel, level) << "the next board was never dealt";
    EXPECT_TRUE(bannerShown);
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(goldRidden);
  }
  // What the level's end queued is on disk.
  const SaveFileResult saved = ReadSaveFile((dir / "gameData.sv").string());
  ASSERT_TRUE(saved.save) << saved.error;
  EXPECT_EQ(saved.save->levelIndex, largest + 1);
}

// Money stops at the 32-bit limits, whatever a stored record or a star result adds or takes.
TEST_F(GameSceneTest, AWinNeverWrapsMoneyRound) {
  Save stored;
  stored.sMoney = std::numeric_limits<int32_t>::max() - 1;
  stored.levelOpen = MakeIntArray({1});
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(WriteSaveFile((dir / "gameData.sv").string(), stored).ok);
  Start();
  for (const GridPos& m : Solution()) Play(m);
  EXPECT_EQ(FindInScene<MovesCounter>()->earnedStars, 3);
  EXPECT_EQ(SceneRecord()->money, std::numeric_limits<int32_t>::max());
}

TEST_F(GameSceneTest, ADragOfMoreThanFiftyPixelsMovesATileAndCountsIt) {
  Start();
  const std::vector<GridPos> moves = Solution();
  ASSERT_FALSE(moves.empty());
  const GridPos d = moves.front();
  const engine::Vec2 from{270, 480};
  run.MouseDrag(from,
                from + engine::Vec2(static_cast<float>(d.x) * 49, static_cast<float>(d.y) * 49), 3);
  run.Steps(8);
  EXPECT_EQ(FindInScene<MovesCounter>()->MovesCount(), 0);  // 49 pixels is not a swipe
  run.MouseDrag(from,
                from + engine::Vec2(static_cast<float>(d.x) * 80, static_cast<float>(d.y) * 80), 3);
  run.Steps(3);  // the second held move is the first beyond 50 pixels
  EXPECT_EQ(FindInScene<MovesCounter>()->MovesCount(), 1);
  Settle();
  EXPECT_TRUE(Board().AtRest());
}

TEST_F(GameSceneTest, RunningOutOfMovesFailsWithOneGrantOfFiveMore) {
  Start();
  MovesCounter& counter = *FindInScene<MovesCounter>();
  // Shake one tile back and forth until the allowance is used up.
  const GridPos first = HarmlessMove();
  const int32_t allowance = Board().currentLevel->maxMoves;
  for (int32_t i = 0; i < allowance; ++i) Play(i % 2 == 0 ? first : GridPos{-first.x, -first.y});
  run.Steps(2);
  ASSERT_FALSE(counter.ShowUI());
  EXPECT_EQ(counter.MovesCount(), static_cast<float>(allowance));
  EXPECT_TRUE(counter.window->ActiveSelf());
  EXPECT_EQ(counter.resultText->text, "Too many moves, try again or get 5 more moves!");
  Play(first);  // refused: no moves left
  EXPECT_EQ(counter.MovesCount(), static_cast<float>(allowance));
  counter.WatchAdForMoreMoves();
  run.Step();
  EXPECT_FALSE(counter.window->ActiveSelf());
  for (int32_t i = allowance; i < allowance + 5; ++i)
    Play(i % 2 == 0 ? first : GridPos{-first.x, -first.y});
  run.Steps(2);
  ASSERT_FALSE(counter.ShowUI());
  EXPECT_EQ(counter.resultText->text, "Too many moves, try again");
  EXPECT_FALSE(counter.moreMovesButton->node().ActiveSelf());
}

TEST_F(GameSceneTest, TheLevelTrackFadesInOnceItsSynthesisHasFinished) {
  Start();
  run.Steps(2);
  FinishMusicSynthesis();  // start-up does not wait for the tracks; the frame loop picks them up
  run.Step();
  MusicManager* music = MusicManager::Instance();
  ASSERT_NE(music, nullptr);
  const engine::ClipPtr track = MusicLibrary::Find(Board().currentLevel->levelMusic);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(music->currentClip, track);
  EXPECT_EQ(music->aud[0]->Clip(), track);
  EXPECT_TRUE(music->aud[0]->IsPlaying());

  // Each engine has its own library; a later one gets the same tracks without making them again.
  engine::Services next;
  EXPECT_EQ(MusicLibrary::Find(Board().currentLevel->levelMusic), nullptr);
  StartMusicSynthesis();
  CollectSynthesisedMusic();
  EXPECT_EQ(MusicLibrary::Find(Board().currentLevel->levelMusic), track);
}

// Made while the level is played, the next level's track would be held for a level the player may
// never reach; made when the level is solved, it is ready by the time the next level starts.
TEST_F(GameSceneTest, TheNextLevelsTrackIsMadeWhenTheLevelIsSolvedAndPlaysThere) {
  StartMusicSynthesis();
  Start();
  const std::string next = GameLevels().GetLevel(1).levelMusic;
  ASSERT_NE(Board().currentLevel->levelMusic, next);
  // The made tracks outlive an engine: only a process of its own starts with none.
  if (MusicLibrary::Find(next)) GTEST_SKIP() << next << " was made by an earlier test";
  run.RunSeconds(3);  // well past the board's settling, where a browser readies it
  WaitForMusicSynthesis();
  run.Step();
  EXPECT_NE(MusicLibrary::Find(Board().currentLevel->levelMusic), nullptr);
  EXPECT_EQ(MusicLibrary::Find(next), nullptr);

  for (const GridPos& m : Solution()) Play(m);
  WaitForMusicSynthesis();
  const engine::ClipPtr made = MusicLibrary::Find(next);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(ReadyToStart(*made));
  ASSERT_TRUE(
      run.RunUntil([&] { return Board().currentLevel == &GameLevels().GetLevel(1); }, 30 * 30));
  run.Step();
  EXPECT_EQ(MusicManager::Instance()->currentClip, made);
}

// A save the game cannot keep and a save that fails both reach the player, each once, on the HUD.
TEST_F(GameSceneTest, SaveTroubleIsShownOnScreenOncePerKind) {
  SaveNotices::Reset();
  std::filesystem::create_directories(dir / "gameData.sv");  // a folder where the save belongs
  Start();
  engine::Node* strip = engine.ActiveScene().Find("Canvas/SaveNotice/Strip");
  ASSERT_NE(strip, nullptr);
  const auto shown = [&] {
    return strip->ActiveInHierarchy() ? engine.ActiveScene()
                                            .Find("Canvas/SaveNotice/Strip/NoticeText")
                                            ->GetComponent<engine::Text>()
                                            ->text
                                      : std::string();
  };
  EXPECT_EQ(shown(), "Save can't be read or copied: progress now goes to gameData-recovered.sv");
  engine::FileWriter::WaitUntilWritten();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "gameData.sv"));
  EXPECT_TRUE(std::filesystem::exists(dir / "gameData-recovered.sv"));

  SceneSaveScript()->savePath = (dir / "missing" / "gameData.sv").string();
  SceneSaveScript()->SaveData();
  run.RunSeconds(SaveNoticeBanner::kSecondsShown + 0.5);
  EXPECT_EQ(shown(), kSaveFailedNotice);
  SceneSaveScript()->SaveData();  // fails again: no second notice
  run.RunSeconds(SaveNoticeBanner::kSecondsShown + 0.5);
  EXPECT_EQ(shown(), "");
}

}  // namespace
}  // namespace railslide

namespace railslide {
namespace {

// A failure leaves the star record alone, so a replay is paid only for what it improves.
TEST_F(GameSceneTest, AFailedAttemptKeepsTheRecordAndAReplayPaysOnlyAnImprovement) {
  Start();
  const std::vector<GridPos> moves = Solution();
  for (const GridPos& m : moves) Play(m);
  ASSERT_TRUE(
      run.RunUntil([&] { return Board().currentLevel == &GameLevels().GetLevel(1); }, 30 * 30));
  ASSERT_EQ(Record().money, 3);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    StartGame(0);
    Fail();
    ASSERT_TRUE(FindInScene<MovesCounter>()->win1->ActiveInHierarchy());
    EXPECT_EQ(Record().GetStars(0), 3);
    EXPECT_EQ(Board().currentLevel->totalStars, 3);
    FindInScene<MovesCounter>()->RestartLevel();
    run.Steps(2);
    for (const GridPos& m : moves) Play(m);
    ASSERT_TRUE(FindInScene<MovesCounter>()->ShowUI());
    EXPECT_EQ(FindInScene<MovesCounter>()->earnedStars, 0);
    EXPECT_EQ(Record().money, 3);
  }
  const SaveFileResult saved = ReadSaveFile((dir / "gameData.sv").string());
  ASSERT_TRUE(saved.save) << saved.error;
  EXPECT_EQ(saved.save->sMoney, 3);
  EXPECT_EQ((*saved.save->totalStars)[0], 3);
}

// The slide that uses the last allowed move and solves the board is a solve from its first frame
// to its last: the failure message never shows.
TEST_F(GameSceneTest, ASolveOnTheLastAllowedMoveIsASolve) {
  Level& level = GameLevels().GetLevel(0);
  Start();
  const std::vector<GridPos> moves = Solution();
  level.maxMoves = static_cast<int32_t>(moves.size());
  StartGame(0);  // the allowance is the session's from the start of the attempt
  MovesCounter& counter = *FindInScene<MovesCounter>();
  for (size_t i = 0; i + 1 < moves.size(); ++i) Play(moves[i]);
  const engine::Vec2 from{270, 480};
  const GridPos d = moves.back();
  run.MouseDrag(from, from + 90.0f * engine::Vec2(static_cast<float>(d.x), static_cast<float>(d.y)),
                3);
  for (int i = 0; i < 40; ++i) {
    run.Step();
    EXPECT_FALSE(counter.win1->ActiveSelf()) << "frame " << i;
    EXPECT_NE(counter.resultText->text, "Too many moves, try again or get 5 more moves!")
        << "frame " << i;
  }
  ASSERT_TRUE(counter.ShowUI());
  EXPECT_EQ(counter.stars, 1);
  EXPECT_EQ(Record().GetStars(0), 1);
  EXPECT_EQ(Record().money, 1);
}

// The result window's NEXT acts on the next frame even though the closing has hidden the game
// panel, and the currency icons fly to a counter the player can see.
TEST_F(GameSceneTest, TheResultWindowAnswersAtOnceAndTheMoneyCounterStaysInSight) {
  Start();
  for (const GridPos& m : Solution()) Play(m);
  MovesCounter& counter = *FindInScene<MovesCounter>();
  ASSERT_TRUE(run.RunUntil([&] { return counter.window->ActiveSelf(); }, 30 * 30));
  run.Step();
  UIController& hud = *FindInScene<UIController>();
  std::vector<CurrencyParticleBehaviour*> icons;
  engine.ActiveScene().Find("Canvas")->GetComponentsInChildren(icons, true);
  ASSERT_FALSE(icons.empty());
  EXPECT_TRUE(hud.currentMoneyText->node().ActiveInHierarchy());
  EXPECT_TRUE(hud.endCurrencyTransform->ActiveInHierarchy());
  EXPECT_EQ(hud.currentMoneyText->text, "3");
  Tap("Canvas/ResultWindow/Completed/Next");
  run.Steps(2);
  EXPECT_FALSE(counter.window->ActiveSelf());
}

// A level that is dealt solved, reached by the automatic advance, is rated on its own moves (none).
TEST_F(GameSceneTest, ALevelDealtSolvedAfterAnAdvanceIsRatedOnItsOwnMoves) {
  Start();
  const std::vector<GridPos> moves = Solution();
  Level& next = GameLevels().GetLevel(1);
  next.itemsShuffled = next.items;
  next.maxMoves = static_cast<int32_t>(moves.size());  // the old count would rate one star
  for (const GridPos& m : moves) Play(m);
  ASSERT_TRUE(run.RunUntil([&] { return Board().currentLevel == &next; }, 30 * 30));
  EXPECT_TRUE(FindInScene<MovesCounter>()->ShowUI());
  EXPECT_EQ(FindInScene<MovesCounter>()->stars, 3);
  EXPECT_EQ(Record().GetStars(1), 3);
}

// A stored level index past the last level plays the last level and names it, and a win there
// writes inside the arrays; the clamp is said in the log.
TEST_F(GameSceneTest, AStoredLevelIndexPastTheEndPlaysTheLastLevel) {
  Save stored;
  stored.levelIndex = 1000;
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(WriteSaveFile((dir / "gameData.sv").string(), stored).ok);
  engine::Preferences::SetInt(kPickedLevelKey, 1);
  engine::LogCapture log;
  Start();
  const int32_t last = GameLevels().LevelsCount() - 1;
  EXPECT_EQ(Record().selectedLevel, last);
  EXPECT_EQ(Board().currentLevel, &GameLevels().GetLevel(last));
  EXPECT_EQ(FindInScene<UIController>()->levelText->text, "LEVEL " + std::to_string(last + 1));
  // Said at each load of the file (the save component's, then the vehicle spawner's).
  EXPECT_GE(log.Count(engine::LogLevel::Warning,
                      "The save's level index 1000 is past the last level; level " +
                          std::to_string(last + 1) + " is played instead"),
            1);
}

}  // namespace
}  // namespace railslide

namespace railslide {
namespace {

// The screen rectangle a node's meshes cover, as the game camera sees them.
engine::ScreenRect ScreenBounds(engine::Node& n) {
  std::vector<engine::MeshRenderer*> meshes;
  n.GetComponentsInChildren(meshes, false);
  const engine::Camera& camera = *CameraController::instance->cameraRef;
  engine::ScreenRect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (engine::MeshRenderer* m : meshes) {
    if (!m->mesh) continue;
    engine::Vec3 lo, hi;
    m->mesh->Bounds(lo, hi);
    const engine::Mat4 world = m->node().LocalToWorld();
    for (int corner = 0; corner < 8; ++corner) {
      const engine::Vec3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                               corner & 4 ? hi.z : lo.z};
      const engine::Vec3 p = camera.WorldToScreenPoint(engine::Vec3(world * glm::vec4(local, 1)));
      r.min = glm::min(r.min, engine::Vec2(p));
      r.max = glm::max(r.max, engine::Vec2(p));
    }
  }
  return r;
}

bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// At the phone size the game is laid out for, the waiting rider is never under the tap-to-play
// panel, and the settings panel's buttons sit apart inside it.
TEST_F(GameSceneTest, AtPhoneSizeNothingTheRiderOrASwitchNeedsIsCovered) {
  for (int32_t level = 0; level < GameLevels().LevelsCount(); ++level) {
    SCOPED_TRACE(level);
    StartGame(level);
    // The longer lead rails of a big board take the rider longer: wait for it to stand on its
    // station under the start, with the camera where it frames the board.
    const GridPos start = Board().Model()->Start(), size = Board().Model()->Size();
    const engine::Vec3 station{static_cast<float>(start.x), 0, static_cast<float>(start.y - 1)};
    const engine::WorldPoint centre{static_cast<float>(size.x) * 0.5f - 0.5f, 0,
                                    static_cast<float>(size.y) * 0.5f - 0.5f};
    ASSERT_TRUE(run.RunUntil(
        [&] {
          const CameraController& camera = *CameraController::instance;
          return glm::distance(PlayerController::instance->node().Position(), station) < 1e-3f &&
                 glm::distance(camera.node().Position(), camera.FramingTarget(centre, size)) <
                     1e-3f;
        },
        30 * 30));
    const engine::ScreenRect rider = ScreenBounds(PlayerController::instance->node());
    ASSERT_LT(rider.min.x, rider.max.x);
    engine::Node* overlay = engine.ActiveScene().Find("Canvas/TapToPlay");
    ASSERT_TRUE(overlay->ActiveInHierarchy());
    for (size_t i = 0; i < overlay->ChildCount(); ++i) {
      engine::Node& part = *overlay->Child(i);
      const engine::ScreenRect covered =
          part.GetComponent<engine::RectTransform>()->GetScreenRect();
      EXPECT_FALSE(Overlap(rider, covered))
          << part.name << ": rider " << rider.min.x << "," << rider.min.y << " - " << rider.max.x
          << "," << rider.max.y << "; panel " << covered.min.x << "," << covered.min.y << " - "
          << covered.max.x << "," << covered.max.y;
    }
  }

  run.Tap({270, 480});  // past the overlay
  run.Steps(2);
  Tap("Canvas/GamePanel/SettingsButton");
  run.Steps(10);
  engine::Node* settings = engine.ActiveScene().Find("Canvas/Settings");
  ASSERT_TRUE(settings->ActiveInHierarchy());
  const engine::ScreenRect panel = settings->GetComponent<engine::RectTransform>()->GetScreenRect();
  std::vector<engine::Button*> buttons;
  settings->GetComponentsInChildren(buttons, false);
  // sound, music - +, effects - +, vibration, language, size, motion, colours, full screen, next
  // level, close
  ASSERT_EQ(buttons.size(), 13u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const engine::ScreenRect a =
        buttons[i]->node().GetComponent<engine::RectTransform>()->GetScreenRect();
    EXPECT_TRUE(panel.Contains(a.min) && panel.Contains(a.max)) << buttons[i]->node().name;
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const engine::ScreenRect b =
          buttons[j]->node().GetComponent<engine::RectTransform>()->GetScreenRect();
      EXPECT_FALSE(Overlap(a, b)) << buttons[i]->node().name << " and " << buttons[j]->node().name;
    }
  }
}

}  // namespace
}  // namespace railslide
