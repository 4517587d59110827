// The real menu scene through its buttons: the shop, continuing, the level selector, the reward.
#include <gtest/gtest.h>

#include <cmath>

#include "ads/kel_monetization_wrapper.h"
#include "board/level.h"
#include "board/scene/level_controller.h"
#include "content/chapter_look.h"
#include "engine/core/log.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings_panel.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/stars_ui.h"
#include "menu/level_button.h"
#include "menu/level_selector.h"
#include "menu/shop_pop_up.h"
#include "menu/train_data.h"
#include "menu_fixture.h"
#include "progress/preference_keys.h"
#include "progress/save_notices.h"

namespace railslide {
namespace {

using engine::LogLevel;

// Drives the real menu scene with taps and checks three views of the same state: what the labels
// show, what the live record holds and what reached the save file or the preferences. A case first
// writes its save and preferences, then starts the menu, which reads them, and then taps. Table
// cases end with Restart, so no save or preference leaks into the next row. Two derived fixtures
// add helpers for the paged level selector and for the local advertisement service.
class MenuSceneTest : public MenuFixture {
 protected:
  std::string Text(const std::string& path) {
    engine::Node* n = Find(path);
    auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<no label>";
  }
  // The shop shows a vehicle by gliding the camera along x to that vehicle's position, so this
  // value tells which one is in view.
  float CameraX() { return Menu().cameraRef->node().Position().x; }
  void OpenShop() { Tap("MenuCanvas/MainScreen/ShopButton"); }
  static constexpr const char* kPopUp = "MenuCanvas/ShopPopUp";
  static constexpr const char* kAccept = "MenuCanvas/ShopPopUp/Window/AcceptButton";
  static constexpr const char* kSelect = "MenuCanvas/ShopUI/SelectButton";
};

// Vehicle 1 lists at 3, so the shop asks 9 stars for it.
struct PurchaseCase {
  // Stars in the save beforehand: 9 is exactly 3 x 3, and 8 is one short, which pins the boundary
  // of the price check.
  int32_t money;
  const char* message;
  // Whether the pop-up shows its accept button; the same window also carries the refusal.
  bool offered;
  std::vector<int32_t> trains{1, 0, 0};
};

TEST_F(MenuSceneTest, BuyingTheNextVehicleNeedsThreeTimesItsPrice) {
  // The last case is a save from a build with one vehicle: its list ends before the shop's row.
  // Vehicle 1 is the locomotive: the offer names it as one.
  const std::vector<PurchaseCase> cases = {{9, "Get that locomotive for:", true},
                                           {8, "Not enough stars!", false},
                                           {9, "Get that locomotive for:", true, {1}}};
  for (const PurchaseCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.money << " stars, " << c.trains.size() << " vehicles saved");
    WriteSave(Progress(c.money, c.trains, 0, {1}));
    StartMenu();
    EXPECT_EQ(Text("MenuCanvas/TopBar/MoneyText"), std::to_string(c.money));
    OpenShop();
    Tap("MenuCanvas/ShopUI/RightArrow");
    EXPECT_EQ(Menu().buyButtonText->text, "9");
    EXPECT_FALSE(Menu().selectButtonText->node().ActiveSelf());
    Tap(kSelect);
    ASSERT_TRUE(Shown(kPopUp));
    EXPECT_EQ(Menu().shopPopUp->messageText->text, c.message);
    EXPECT_EQ(Menu().shopPopUp->priceText->text, "9");
    EXPECT_EQ(Shown(kAccept), c.offered);
    if (c.offered) {
      Tap(kAccept);
      EXPECT_FALSE(Shown(kPopUp));  // accepting closes the window: no second purchase from it
      EXPECT_EQ(Record().money, 0);
      EXPECT_EQ(Text("MenuCanvas/TopBar/MoneyText"), "0");
      EXPECT_EQ(Menu().selectButtonText->text, "selected");
      EXPECT_TRUE(Menu().trains[1]->bought);
      const Save saved = ReadSave();
      EXPECT_EQ(saved.sMoney, 0);
      EXPECT_EQ(saved.sTrain, 1);
      EXPECT_EQ((*saved.sTrains)[1], 1);
    }
    // Accept reached again (a double press, a stale window) charges nothing more.
    Menu().BuyTrain();
    EXPECT_EQ(Record().money, c.offered ? 0 : c.money);
    EXPECT_EQ(Record().GetTrain(1), c.offered ? 1 : 0);
    Restart();
  }
}

TEST_F(MenuSceneTest, ChoosingAnOwnedVehicleEquipsAndSavesIt) {
  // Vehicles 0 and 2 are owned and there is no money, so equipping vehicle 2 cannot pass through a
  // purchase.
  WriteSave(Progress(0, {1, 0, 1}, 0, {1}));
  StartMenu();
  OpenShop();
  EXPECT_EQ(Menu().selectButtonText->text, "selected");
  Tap("MenuCanvas/ShopUI/RightArrow");
  Tap("MenuCanvas/ShopUI/RightArrow");
  EXPECT_EQ(Menu().selectButtonText->text, "select");
  EXPECT_FALSE(Menu().buyButtonText->node().ActiveSelf());
  Tap(kSelect);
  EXPECT_EQ(Menu().selectButtonText->text, "selected");
  EXPECT_FALSE(Shown(kPopUp));
  EXPECT_EQ(Record().selectedTrain, 2);
  EXPECT_EQ(ReadSave().sTrain, 2);
  EXPECT_EQ(engine::Preferences::GetInt(kSelectedTrainKey), 2);
}

TEST_F(MenuSceneTest, SteppingPastEitherEndOfTheRowOnlyRefreshesTheLabels) {
  WriteSave(Progress(0, {1, 0, 0}, 0, {1}));
  StartMenu();
  OpenShop();
  // With the key gone, its later presence would prove that a press at the end of the row stored a
  // selection again.
  engine::Preferences::DeleteKey(kSelectedTrainKey);
  Tap("MenuCanvas/ShopUI/LeftArrow");
  run.RunSeconds(0.6);
  EXPECT_EQ(Menu().selectedTrain, 0);
  EXPECT_FLOAT_EQ(CameraX(), 0);
  EXPECT_FALSE(engine::Preferences::HasKey(kSelectedTrainKey));

  for (int i = 0; i < 2; ++i) Tap("MenuCanvas/ShopUI/RightArrow");
  run.RunSeconds(0.6);  // the glide takes half a second
  const float last = Menu().trains.back()->node().Position().x;
  EXPECT_EQ(Menu().selectedTrain, 2);
  EXPECT_FLOAT_EQ(CameraX(), last);
  EXPECT_EQ(engine::Preferences::GetInt(kSelectedTrainKey), 2);
  engine::Preferences::DeleteKey(kSelectedTrainKey);
  // A marker text: only a refresh of the labels can replace it with 18, the price of the last
  // vehicle, even though the selection did not move.
  Menu().buyButtonText->text = "stale";
  Tap("MenuCanvas/ShopUI/RightArrow");
  run.RunSeconds(0.6);
  EXPECT_EQ(Menu().selectedTrain, 2);
  EXPECT_FLOAT_EQ(CameraX(), last);
  EXPECT_FALSE(engine::Preferences::HasKey(kSelectedTrainKey));
  EXPECT_EQ(Menu().buyButtonText->text, "18");
}

TEST_F(MenuSceneTest, TheCameraGlidesToTheShownVehicleInHalfASecondEasingOut) {
  StartMenu();
  OpenShop();
  const float from = CameraX();
  const float to = Menu().trains[1]->node().Position().x;
  const engine::Vec3 start = Menu().cameraRef->node().Position();
  // Twelve frames a second make the half-second glide exactly six frames, so its middle falls on
  // frame three.
  run.SetDt(1.0 / 12.0);
  // Called directly because Tap runs several frames of its own, which would already have advanced
  // the glide before the first measurement.
  Menu().MoveRight();
  run.Steps(3);  // a quarter of a second: sine ease-out is at sin(pi / 4) of the way
  // sin(pi / 4) is about 0.707, while a linear glide would be at 0.5 here, far outside the
  // tolerance.
  EXPECT_NEAR(CameraX(), from + (to - from) * std::sin(0.25f * 3.14159265f), 1e-3f);
  run.Steps(3);
  EXPECT_FLOAT_EQ(CameraX(), to);
  EXPECT_FLOAT_EQ(Menu().cameraRef->node().Position().y, start.y);  // only x moves
  EXPECT_FLOAT_EQ(Menu().cameraRef->node().Position().z, start.z);
}

TEST_F(MenuSceneTest, AStoredVehicleOutsideTheRowShowsTheFirst) {
  // The row has indices 0 to 2, so these two values lie beyond its end and before its start.
  for (int stored : {7, -1}) {
    SCOPED_TRACE(stored);
    WriteSave(Progress(0, {1, 0, 0}, 0, {1}));
    engine::Preferences::SetInt(kSelectedTrainKey, stored);
    StartMenu();
    run.RunSeconds(0.6);
    EXPECT_EQ(Menu().selectedTrain, 0);
    EXPECT_FLOAT_EQ(CameraX(), Menu().trains[0]->node().Position().x);
    EXPECT_EQ(Menu().selectButtonText->text, "selected");
    Restart();
  }
}

struct ContinueCase {
  std::vector<int32_t> open;
  int32_t level;  // -1: the last level of the database
};

// The menu's SETTINGS opens the panel of the game's own (Esc closes it), and its switch of the
// result window's wait is kept; QUIT saves and asks the program to end.
TEST_F(MenuSceneTest, SettingsAndQuitOnTheMainScreen) {
  StartMenu();
  Tap("MenuCanvas/MainScreen/SettingsButton");
  engine::SettingsPanel* panel = engine::SettingsPanel::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsOpen());
  const auto caption = [&] {
    return Find("MenuCanvas/Settings/NextLevel/Caption")->GetComponent<engine::Text>()->text;
  };
  EXPECT_EQ(caption(), "NEXT LEVEL: AUTO");
  Tap("MenuCanvas/Settings/NextLevel");
  EXPECT_EQ(caption(), "NEXT LEVEL: ON NEXT");
  EXPECT_TRUE(engine::PlayerOptions::NextLevelOnNext());
  run.PressKey(engine::Key::Escape);
  run.Steps(2);
  EXPECT_FALSE(panel->IsOpen());

  EXPECT_FALSE(engine.QuitRequested());
  Tap("MenuCanvas/MainScreen/QuitButton");
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
}

TEST_F(MenuSceneTest, ContinueStartsTheFurthestUnlockedLevel) {
  const int32_t last = GameLevels().LevelsCount() - 1;
  const std::vector<ContinueCase> cases = {
      {{1, 1, 0, 0}, 1},
      {{1, 0, 0}, 0},
      {{0, 0}, 0},
      {std::vector<int32_t>(20, 1), 19},
      {std::vector<int32_t>(static_cast<size_t>(last) + 1, 1), -1}};
  for (const ContinueCase& c : cases) {
    const int32_t expected = c.level < 0 ? last : c.level;
    SCOPED_TRACE(expected);
    Save s = Progress(0, {1, 0, 0}, 0, {});
    s.levelOpen = MakeIntArray(c.open);  // exactly as given, no padding
    s.levelIndex = 5;
    WriteSave(s);
    StartMenu();
    Tap("MenuCanvas/MainScreen/ContinueButton");
    EXPECT_EQ(ReadSave().levelIndex, expected);
    EXPECT_EQ(engine::Preferences::GetInt(kPickedLevelKey), 1);
    ASSERT_TRUE(RunUntilScene("Main"));
    run.Step();
    ASSERT_NE(FindInScene<LevelController>(), nullptr);
    EXPECT_EQ(FindInScene<LevelController>()->currentLevel, &GameLevels().GetLevel(expected));
    Restart();
  }
}

TEST_F(MenuSceneTest, LeavingShowsTheLoadingOverlayForOneFrameFirst) {
  StartMenu();
  const engine::Vec2 play = Find("MenuCanvas/MainScreen/PlayButton")
                                ->GetComponent<engine::RectTransform>()
                                ->GetScreenRect()
                                .Center();
  // Uses the runner's tap and counts frames by hand, since the fixture's Tap runs three frames and
  // would step past the single frame that shows the overlay.
  run.Tap(play);
  run.Steps(2);  // press, then the release that clicks
  EXPECT_TRUE(Shown("MenuCanvas/LoadingUI"));
  EXPECT_EQ(engine.ActiveScene().Name(), "Menu");
  run.Step();
  EXPECT_EQ(engine.ActiveScene().Name(), "Main");
  // Play is not a level pick, so the mark may be missing or 0 but not 1.
  EXPECT_FALSE(engine::Preferences::HasKey(kPickedLevelKey) &&
               engine::Preferences::GetInt(kPickedLevelKey) == 1);
}

// The selector shows ten levels a page and reuses the same ten buttons for each page. Slot takes a
// position on the page, while ButtonFor looks for the level's caption. A button pointer therefore
// stands for another level once the page turns.
class LevelSelectorTest : public MenuSceneTest {
 protected:
  // The database with `levels` copies of the first level.
  void UseLevels(int32_t levels) {
    // Has to run before the menu starts. Resizing keeps the levels already present and copies the
    // first one only into added places, so asking for 25 on the 120-level list simply cuts it.
    LevelsDatabase& db = GameLevels();
    db.levels.resize(static_cast<size_t>(levels), db.levels.front());
  }
  LevelSelector& Selector() { return *Find("Menu")->GetComponent<LevelSelector>(); }
  LevelButton& Slot(size_t s) { return *Selector().levelButtonsPool.at(s).Get(); }
  // Returns null for a level on another page, because the pool carries only the captions of the
  // page on show.
  LevelButton* ButtonFor(const std::string& caption) {
    for (auto& b : Selector().levelButtonsPool) {
      if (b && b->levelText->text == caption) return b.Get();
    }
    return nullptr;
  }
  // A missing star is scaled to zero rather than deactivated, so the scale is what gets counted. A
  // hidden row counts as 0 whatever scales its stars were left with.
  int StarsShown(const LevelButton& b) {
    if (!b.starsUI->node().ActiveInHierarchy()) return 0;
    int n = 0;
    for (engine::Node* s : {b.starsUI->star_1, b.starsUI->star_2, b.starsUI->star_3})
      n += s->LocalScale().x > 0 ? 1 : 0;
    return n;
  }
  // The lock text, the hidden star row and the dead button must agree. An open level with no stars
  // keeps its row active, so it does not count as locked.
  bool Locked(const LevelButton& b) {
    return b.lockedText->node().ActiveSelf() && !b.starsUI->node().ActiveSelf() &&
           !b.thisButton->interactable;
  }
  void NextPage() { Tap("MenuCanvas/LevelSelectorUI/NextPage"); }
};

TEST_F(LevelSelectorTest, TwentyFiveLevelsMakeThreePagesAndTheLastIsPaddedWithLockedSlots) {
  UseLevels(25);
  // Arrays shorter than the last page: slots 26 to 30 have no entries at all.
  std::vector<int32_t> open(25, 0), stars(25, 0);
  open[0] = 1, stars[0] = 3;
  open[1] = 1, stars[1] = 0;
  open[2] = 2, stars[2] = 2;
  open[20] = 1, stars[20] = 2;
  Save s = Progress(0, {1, 0, 0}, 0, {});
  s.levelOpen = MakeIntArray(open);
  s.totalStars = MakeIntArray(stars);
  WriteSave(s);
  StartMenu();
  Tap("MenuCanvas/MainScreen/LevelsButton");
  ASSERT_TRUE(Shown("MenuCanvas/LevelSelectorUI"));
  // The caption counts the pages; the line under it the page's stars out of 3 per real level.
  EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageText"), "page 1 of 3");
  EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageStars"), "5/30");
  ASSERT_EQ(Selector().levelButtonsPool.size(), 10u);
  EXPECT_EQ(Slot(0).levelText->text, "level 1");
  EXPECT_EQ(StarsShown(Slot(0)), 3);
  EXPECT_FALSE(Locked(Slot(0)));
  EXPECT_FALSE(Locked(Slot(1)));  // open with no stars: an empty row, not the lock
  EXPECT_TRUE(Slot(1).starsUI->node().ActiveSelf());
  EXPECT_EQ(StarsShown(Slot(1)), 0);
  EXPECT_TRUE(Locked(Slot(2)));  // only 1 means open

  NextPage();
  NextPage();
  EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageText"), "page 3 of 3");
  EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageStars"), "2/15");  // five real levels
  NextPage();                                                       // 10 x 3 is not less than 25
  EXPECT_EQ(Selector().currentPage, 2);
  EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageText"), "page 3 of 3");
  ASSERT_EQ(Selector().levelButtonsPool.size(), 10u);  // reused, not added
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(Slot(i).levelText->text, "level " + std::to_string(21 + i));
  EXPECT_FALSE(Locked(Slot(0)));
  EXPECT_EQ(StarsShown(Slot(0)), 2);
  for (size_t i = 5; i < 10; ++i) {
    EXPECT_TRUE(Locked(Slot(i))) << i;
    EXPECT_EQ(StarsShown(Slot(i)), 0);
  }
  // The padding slots leave the real last level's mirror alone.
  EXPECT_EQ(GameLevels().GetLevel(24).levelOpen, 0);

  Tap("MenuCanvas/LevelSelectorUI/PreviousPage");
  EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageText"), "page 2 of 3");
  EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageStars"), "0/30");
  EXPECT_EQ(Slot(0).levelText->text, "level 11");
}

// Each chapter's pages say which chapter they are, with its look and the stars won of those it
// offers; a chapter not reached yet says it is locked.
TEST_F(LevelSelectorTest, ChapterHeaderCountsItsStarsAndShowsLockedChapters) {
  std::vector<int32_t> open(21, 1), stars(18, 3);
  WriteSave(Progress(0, {1, 0, 0}, 0, open, stars));
  StartMenu();
  Tap("MenuCanvas/MainScreen/LevelsButton");
  const std::string title = "MenuCanvas/LevelSelectorUI/LevelsTitle";
  const auto skyShown = [this] {
    return Find("MenuCanvas/LevelSelectorUI/ChapterLook")->GetComponent<engine::Image>()->color;
  };
  struct Page {
    int32_t page;
    const char* line;
    int32_t chapter;
  };
  int32_t at = 0;
  for (const Page p : {Page{0, "Meadow 54 / 60", 1}, Page{1, "Meadow 54 / 60", 1},
                       Page{2, "Autumn 0 / 60", 2}, Page{4, "Caverns: locked", 3}}) {
    while (at < p.page) {
      NextPage();
      ++at;
    }
    run.Step();
    EXPECT_EQ(Text(title), p.line) << p.page;
    const engine::RGBA sky = LookOfChapter(p.chapter).sky;
    const float light = p.chapter == 3 ? 0.4f : 1.0f;  // the locked one in the dark
    EXPECT_FLOAT_EQ(skyShown().g, sky.g * light) << p.page;
  }
  // The picture sits beside the title, not under it.
  const auto rect = [this](const std::string& path) {
    return Find(path)->GetComponent<engine::RectTransform>()->GetScreenRect();
  };
  EXPECT_LE(rect("MenuCanvas/LevelSelectorUI/ChapterLook").max.x, rect(title).min.x);
}

// A save whose marks run past the last level (one from a longer level list) opens no level that
// does not exist: the padding slots stay locked and a press starts nothing.
TEST_F(LevelSelectorTest, PaddingSlotsStayLockedWhateverTheSaveMarks) {
  UseLevels(25);
  Save s = Progress(0, {1, 0, 0}, 0, {});
  s.levelOpen = MakeIntArray(std::vector<int32_t>(30, 1));
  s.totalStars = MakeIntArray(std::vector<int32_t>(30, 3));
  WriteSave(s);
  StartMenu();
  Tap("MenuCanvas/MainScreen/LevelsButton");
  NextPage();
  NextPage();
  EXPECT_FALSE(Locked(Slot(4)));  // level 25, the last one
  for (size_t i = 5; i < 10; ++i) EXPECT_TRUE(Locked(Slot(i))) << i;
  // Slot 7 is captioned level 28, which the save marks open with three stars although the database
  // ends at 25.
  Tap(&Slot(7).node());
  run.Steps(5);
  EXPECT_EQ(engine.ActiveScene().Name(), "Menu");
  EXPECT_FALSE(engine::Preferences::HasKey(kPickedLevelKey));
}

TEST_F(LevelSelectorTest, TwentyLevelsMakeTwoPages) {
  UseLevels(20);
  StartMenu();
  Tap("MenuCanvas/MainScreen/LevelsButton");
  NextPage();
  NextPage();  // 10 x 2 is not less than 20
  EXPECT_EQ(Selector().currentPage, 1);
  EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageText"), "page 2 of 2");
  EXPECT_EQ(Slot(9).levelText->text, "level 20");
  Tap("MenuCanvas/LevelSelectorUI/PreviousPage");
  Tap("MenuCanvas/LevelSelectorUI/PreviousPage");  // nothing before the first page
  EXPECT_EQ(Selector().currentPage, 0);
}

// Saves from the 16-level game hold 16 entries (or 20, padded to pages), saves from the 120-level
// game 120. On the 140-level game every star stays on its level and the pages reach the last one.
// Of the levels added since, the first opens when the last level the save knew was won, as winning
// it opens the next; the rest stay locked until played to.
TEST_F(LevelSelectorTest, OlderSavesKeepEveryStarAcrossFourteenPages) {
  ASSERT_EQ(GameLevels().LevelsCount(), 140);
  struct Case {
    size_t entries;  // in the save's arrays
    size_t played;   // levels opened, each with stars i % 4 but the last
    int32_t lastStars;
    bool nextOpen;  // the first level past those played
  };
  for (const Case c : {Case{16, 16, 2, true}, Case{20, 16, 2, false}, Case{120, 120, 3, true},
                       Case{120, 120, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, last stars " + std::to_string(c.lastStars));
    std::vector<int32_t> open(c.entries, 0), stars(c.entries, 0);
    for (size_t i = 0; i < c.played; ++i) open[i] = 1, stars[i] = static_cast<int32_t>(i % 4);
    stars[c.played - 1] = c.lastStars;
    Save s = Progress(9, {1, 0, 0}, 0, {});
    s.levelOpen = MakeIntArray(open);
    s.totalStars = MakeIntArray(stars);
    WriteSave(s);
    StartMenu();
    Tap("MenuCanvas/MainScreen/LevelsButton");
    for (int page = 0; page < 16; ++page) {  // two steps past the end do nothing
      const int shown = std::min(page, 13);
      for (size_t slot = 0; slot < 10; ++slot) {
        const size_t level = static_cast<size_t>(shown) * 10 + slot;
        const LevelButton& b = Slot(slot);
        ASSERT_EQ(b.levelText->text, "level " + std::to_string(level + 1));
        if (level < c.played) {
          EXPECT_FALSE(Locked(b)) << level + 1;
          EXPECT_EQ(StarsShown(b), stars[level]) << level + 1;
        } else if (level == c.played && c.nextOpen) {
          EXPECT_FALSE(Locked(b)) << level + 1;
          EXPECT_EQ(StarsShown(b), 0) << level + 1;
        } else {
          EXPECT_TRUE(Locked(b)) << level + 1;
        }
      }
      if (shown == 12) {
        run.Step();
        EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/LevelsTitle"),
                  c.entries == 120 && c.nextOpen ? "Night 0 / 60" : "Night: locked");
      }
      NextPage();
    }
    EXPECT_EQ(Text("MenuCanvas/LevelSelectorUI/PageText"), "page 14 of 14");
    for (int page = 14; page > 2; --page) Tap("MenuCanvas/LevelSelectorUI/PreviousPage");
    Tap(&ButtonFor("level 15")->node());  // picking a level saves the record
    const Save saved = ReadSave();
    EXPECT_EQ(saved.levelIndex, 14);
    for (size_t i = 0; i < c.entries; ++i)
      EXPECT_EQ(ReadAt(saved.totalStars, static_cast<int64_t>(i)), stars[i]) << i;
    EXPECT_EQ(ReadAt(saved.levelOpen, static_cast<int64_t>(c.played)), c.nextOpen ? 1 : 0);
    ASSERT_TRUE(RunUntilScene("Main"));
    run.Step();
    EXPECT_EQ(FindInScene<LevelController>()->currentLevel, &GameLevels().GetLevel(14));
    Restart();
  }
}

TEST_F(LevelSelectorTest, ALockedLevelRefusesPressesAndAnOpenOneStartsExactlyThatLevel) {
  WriteSave(Progress(0, {1, 0, 0}, 0, {1, 1, 1, 0}));
  engine::Settings::SetInt(engine::SettingKey::CurrentLevel, 0);
  StartMenu();
  Tap("MenuCanvas/MainScreen/LevelsButton");
  LevelButton* locked = ButtonFor("level 4");
  ASSERT_NE(locked, nullptr);
  ASSERT_TRUE(Locked(*locked));
  Tap(&locked->node());
  run.Steps(3);
  EXPECT_FALSE(Shown("MenuCanvas/LoadingUI"));
  EXPECT_EQ(engine.ActiveScene().Name(), "Menu");
  EXPECT_FALSE(engine::Preferences::HasKey(kPickedLevelKey));
  EXPECT_EQ(ReadSave().levelIndex, 0);

  Tap(&ButtonFor("level 3")->node());
  EXPECT_EQ(ReadSave().levelIndex, 2);
  EXPECT_EQ(engine::Preferences::GetInt(kPickedLevelKey), 1);
  ASSERT_TRUE(RunUntilScene("Main"));
  run.Step();
  EXPECT_EQ(FindInScene<LevelController>()->currentLevel, &GameLevels().GetLevel(2));
  EXPECT_EQ(engine::Preferences::GetInt(kPickedLevelKey), 0);  // honoured once
}

// Scripts the local advertisement service, which is shared by the whole program, so a script stays
// in force until it is replaced or reset. Cases that need a video at once set the script before
// the menu starts.
class RewardedVideoTest : public MenuSceneTest {
 protected:
  static constexpr const char* kAdButton = "MenuCanvas/TopBar/RewardedAdButton";
  engine::LocalAdService& Ads() { return engine::LocalAdService::Get(); }
  void TapClose() {
    auto* close = Ads().CloseButton();
    // A failed assertion leaves only this helper, not the test that called it, but the test is
    // still marked as failed.
    ASSERT_NE(close, nullptr);
    Tap(&close->node());
  }
};

TEST_F(RewardedVideoTest, WatchingToTheEndPaysTheRewardOnceAndSaysSo) {
  engine::LocalAdScript script;
  script.readyAtOnce = true;
  Ads().SetScript(script);
  WriteSave(Progress(4, {1, 0, 0}, 0, {1}));
  StartMenu();
  engine::LogCapture log;
  Tap(kAdButton);
  ASSERT_TRUE(Ads().IsShowing());
  ASSERT_TRUE(Ads().Overlay()->ActiveInHierarchy());
  EXPECT_EQ(Ads().Overlay()->Find("Tag/TagText")->GetComponent<engine::Text>()->text,
            "Advertisement");
  Tap(kAdButton);  // covered by the overlay: nothing behind it is pressed
  run.RunSeconds(script.countdownSeconds + 0.1);
  EXPECT_EQ(Record().money, 4);
  TapClose();
  EXPECT_FALSE(Ads().Overlay()->ActiveInHierarchy());
  EXPECT_EQ(Record().money, 9);
  EXPECT_EQ(ReadSave().sMoney, 9);
  EXPECT_EQ(Text("MenuCanvas/TopBar/MoneyText"), "9");
  ASSERT_TRUE(Shown(kPopUp));
  EXPECT_EQ(Menu().shopPopUp->messageText->text, "You have received:");
  EXPECT_EQ(Menu().shopPopUp->priceText->text, "5");
  EXPECT_FALSE(Shown(kAccept));
  EXPECT_EQ(log.Count(LogLevel::Info, "Reward player for watching ad"), 1);
  Tap("MenuCanvas/ShopPopUp/Window/CloseButton");
  EXPECT_FALSE(Shown(kPopUp));
}

TEST_F(RewardedVideoTest, ClosingEarlyPaysNothingAndTwoRewardsPayTwice) {
  engine::LocalAdScript script;
  script.readyAtOnce = true;
  Ads().SetScript(script);
  StartMenu();
  Tap(kAdButton);
  // Closes before the countdown has run out, which forfeits the reward.
  run.RunSeconds(1);
  TapClose();
  run.Steps(2);
  EXPECT_EQ(Record().money, 0);
  EXPECT_FALSE(Shown(kPopUp));

  // The changed script applies to the next show: two rewards of 5 bring the money from 0 to 10.
  script.rewardsPerShow = 2;
  Ads().SetScript(script);
  Tap(kAdButton);
  run.RunSeconds(script.countdownSeconds + 0.1);
  TapClose();
  EXPECT_EQ(Record().money, 10);
}

TEST_F(RewardedVideoTest, NoVideoReadyOnlyWarnsAndTheShopShowsTheButtonOnceOneIs) {
  StartMenu();  // the stand-in needs a couple of seconds after initialisation
  engine::LogCapture log;
  Tap(kAdButton);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Rewarded Ad is not ready"), 1);
  EXPECT_FALSE(Ads().IsShowing());
  OpenShop();
  // Inside the shop the button follows the readiness of a video, whereas the main screen shows it
  // regardless and a press there merely logs a warning.
  EXPECT_FALSE(Shown(kAdButton));
  run.RunSeconds(Ads().Script().readySeconds + 0.1);
  EXPECT_TRUE(Shown(kAdButton));  // while the shop stays open
  Tap(kAdButton);
  ASSERT_TRUE(Ads().IsShowing());
  TapClose();
  EXPECT_FALSE(Shown(kAdButton));  // the next video is not ready yet
  Tap("MenuCanvas/ShopUI/BackButton");
  EXPECT_TRUE(Shown(kAdButton));  // the main screen keeps it, as on arrival
}

TEST_F(RewardedVideoTest, TheWrapperOfTheFirstVisitStaysInChargeAfterAGameAndBack) {
  engine::LocalAdScript script;
  script.readyAtOnce = true;
  // The reward arrives without the overlay being closed, so the last part of this test needs no
  // countdown and no close tap.
  script.rewardAtOnce = true;
  Ads().SetScript(script);
  StartMenu();
  KelMonetizationWrapper* first = KelMonetizationWrapper::Instance();
  ASSERT_NE(first, nullptr);
  Tap("MenuCanvas/MainScreen/PlayButton");
  ASSERT_TRUE(RunUntilScene("Main"));
  engine.LoadScene(0);
  ASSERT_TRUE(RunUntilScene("Menu"));
  run.Step();
  EXPECT_EQ(KelMonetizationWrapper::Instance(), first);
  std::vector<KelMonetizationWrapper*> wrappers;
  // The wrapper outlives scene changes, so the persistent scene is searched along with the active
  // one; a duplicate could sit in either.
  for (engine::Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()}) {
    for (size_t i = 0; i < scene->RootCount(); ++i)
      scene->Root(i)->GetComponentsInChildren(wrappers, true);
  }
  EXPECT_EQ(wrappers.size(), 1u);
  EXPECT_EQ(first->rewardedAdWatched.Count(), 1);  // the new menu's listener; the old one withdrew
  // Compared as a difference, so the check does not depend on what the round trip did to the
  // money. Exactly 5 more means that one listener paid, where two would give 10.
  const int32_t before = Record().money;
  Tap(kAdButton);
  run.Steps(2);
  EXPECT_EQ(Record().money, before + 5);
}

}  // namespace
}  // namespace railslide

namespace railslide {
namespace {

// A notice (a refused link, a save that failed) goes where it covers no button: on each menu
// screen and in a level, in a phone's, a browser's and a landscape window.
class NoticePlacementTest : public MenuFixture {
 protected:
  void ExpectClearOfButtons(const std::string& canvas, const std::string& where) {
    // Each notice shows once a run: the place makes this one new.
    SaveNotices::Post("%s: progress could not be saved", where);
    run.Steps(2);
    engine::Node* strip = Find(canvas + "/SaveNotice/Strip");
    ASSERT_TRUE(strip && strip->ActiveInHierarchy()) << where;
    const engine::ScreenRect s = strip->GetComponent<engine::RectTransform>()->GetScreenRect();
    std::vector<engine::Button*> buttons;
    Find(canvas)->GetComponentsInChildren(buttons, false);
    for (const engine::Button* b : buttons) {
      if (!b->IsInteractable()) continue;
      const engine::ScreenRect o = b->node().GetComponent<engine::RectTransform>()->GetScreenRect();
      EXPECT_TRUE(s.max.x <= o.min.x || o.max.x <= s.min.x || s.max.y <= o.min.y ||
                  o.max.y <= s.min.y)
          << where << ": the notice covers " << b->node().name;
    }
    while (SaveNotices::Take()) {
    }
    strip->SetActive(false);
  }
};

TEST_F(NoticePlacementTest, ANoticeCoversNoButtonOnAnyScreen) {
  SaveNotices::Reset();
  const engine::Vec2 sizes[] = {{540, 960}, {390, 844}, {960, 540}};
  for (const engine::Vec2 size : sizes) {
    const std::string shape = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + " ";
    engine.Input().SetScreenSize(int(size.x), int(size.y));
    StartMenu();
    run.Steps(2);
    ExpectClearOfButtons("MenuCanvas", shape + "menu");
    Tap("MenuCanvas/MainScreen/LevelsButton");
    ExpectClearOfButtons("MenuCanvas", shape + "levels");
    Tap("MenuCanvas/LevelSelectorUI/BackButton");
    Tap("MenuCanvas/MainScreen/ShopButton");
    ExpectClearOfButtons("MenuCanvas", shape + "shop");
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    run.Steps(40);
    run.Tap({size.x * 0.5f, size.y * 0.5f});  // past tap-to-play: RESTART shows
    run.Steps(5);
    ExpectClearOfButtons("Canvas", shape + "level");
  }
}

}  // namespace
}  // namespace railslide
