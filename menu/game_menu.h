// The menu scene's screens, the vehicle shop, the rewarded-video reward and the way into the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/framework/sequence.h"

namespace engine {
class Button;
class Camera;
class Node;
class Text;
}  // namespace engine

namespace railslide {

class DailyLauncher;
class LevelData;
class SaveScript;
class ShopPopUp;
class TrainData;

// One per menu scene. Its start needs the advertising wrapper and the music manager to exist
// already (both are created with the first scene).
class GameMenu : public engine::Component {
 public:
  static GameMenu* Instance() { return instance_.Get(); }

  engine::Camera* cameraRef = nullptr;
  engine::Node* mainScreenUI = nullptr;
  engine::Node* shopUI = nullptr;
  engine::Node* levelSelectorUI = nullptr;
  engine::Node* loadingUI = nullptr;
  engine::Button* rewardedAdButton = nullptr;
  std::vector<TrainData*> trains;  // vehicle-index order, standing at different world x
  ShopPopUp* shopPopUp = nullptr;
  int32_t adsReward = 5;
  engine::Text* buyButtonText = nullptr;
  engine::Text* selectButtonText = nullptr;
  engine::Text* moneyAmountText = nullptr;
  SaveScript* saveScript = nullptr;
  std::string menuMusic;  // the menu's track, by its name in the music library
  LevelData* levelData = nullptr;
  int32_t selectedTrain = 0;  // the vehicle the shop shows
  // While it makes the day's puzzle on the frames, no level's track is readied in one of them.
  DailyLauncher* dailyLauncher = nullptr;

  void OpenShop();
  void CloseShop();
  void ShowLevelSelector();
  void CloseLevelSelector();
  void MoveLeft();
  void MoveRight();
  void SelectTrain();
  void BuyTrain();
  void UpdateButtonData();
  void UpdateMoneyLabel();
  void WatchRewarededAd();
  void RewardedAdCompleted();
  void StartGame();
  void OpenSettings();
  // Saves and asks the program to end (desktop only: a page is closed by its browser).
  void Quit();
  void ContinueGame();
  void SetLoadingVisibility(bool newVisibility);
  void MoveCameraToSelectedTrain(int32_t index);
  engine::Routine StartGameSequence();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void ShowRewardedAdButtonIfReady();
  engine::Routine PrepareLevelMusic();
  LevelData* Record() const;
  int32_t PriceOf(int32_t index) const;
  bool IsShown(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < trains.size();
  }

  static inline engine::Handle<GameMenu> instance_;
  engine::Tweener cameraGlide_;
};

}  // namespace railslide
