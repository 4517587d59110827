// Main screen, vehicle shop, rewarded-video reward and the switch to the game scene.
#include "menu/game_menu.h"

#include <algorithm>
#include <string>

#include "ads/kel_monetization_wrapper.h"
#include "audio/music_loader.h"
#include "audio/music_manager.h"
#include "board/level.h"
#include "engine/core/engine.h"
#include "engine/core/file_writer.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/framework/ease.h"
#include "engine/framework/settings.h"
#include "engine/framework/settings_panel.h"
#include "engine/i18n/translation.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "flow/code_play.h"
#include "menu/shop_pop_up.h"
#include "menu/train_data.h"
#include "progress/level_data.h"
#include "progress/money.h"
#include "progress/preference_keys.h"
#include "progress/save_script.h"

namespace railslide {
namespace {

void SetActive(engine::Node* n, bool active) {
  if (n) n->SetActive(active);
}

}  // namespace

void GameMenu::OnCreate() {
  if (instance_) {
    Destroy();
    return;
  }
  instance_ = this;
}

void GameMenu::OnStart() {
  // Back at the menu, PLAY and the level buttons mean the campaign again.
  CodePlay::Close();
  SetActive(mainScreenUI, true);
  SetActive(shopUI, false);
  SetActive(levelSelectorUI, false);
  selectedTrain = engine::Preferences::GetInt(kSelectedTrainKey, kSelectedTrainDefault);
  // A preference from a build with more vehicles, or edited by hand, must not index past the row.
  if (!IsShown(selectedTrain)) selectedTrain = 0;
  MoveCameraToSelectedTrain(selectedTrain);
  if (MusicManager* music = MusicManager::Instance()) music->BlendToTrack(menuMusic, false);
  StartRoutine(PrepareLevelMusic());
  if (KelMonetizationWrapper* ads = KelMonetizationWrapper::Instance()) {
    ads->rewardedAdWatched.Add(this, &GameMenu::RewardedAdCompleted);
  }
}

void GameMenu::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
  if (KelMonetizationWrapper* ads = KelMonetizationWrapper::Instance()) {
    ads->rewardedAdWatched.Remove(this, &GameMenu::RewardedAdCompleted);
  }
}

LevelData* GameMenu::Record() const {
  if (saveScript && saveScript->levelData) return saveScript->levelData.Get();
  return levelData;
}

int32_t GameMenu::PriceOf(int32_t index) const {
  return IsShown(index) && trains[static_cast<size_t>(index)]
             ? 3 * trains[static_cast<size_t>(index)]->price
             : 0;
}

void GameMenu::OpenShop() {
  SetActive(mainScreenUI, false);
  SetActive(shopUI, true);
  ShowRewardedAdButtonIfReady();
}

void GameMenu::OnUpdate() {
  // A video becomes ready (or is used up) while the shop is open; the button follows it.
  if (shopUI && shopUI->ActiveSelf()) ShowRewardedAdButtonIfReady();
}

void GameMenu::ShowRewardedAdButtonIfReady() {
  if (!rewardedAdButton) return;
  KelMonetizationWrapper* ads = KelMonetizationWrapper::Instance();
  rewardedAdButton->node().SetActive(ads && ads->RewardedAdIsReady());
}

void GameMenu::CloseShop() {
  SetActive(mainScreenUI, true);
  SetActive(shopUI, false);
  // The main screen shows the button as it does on arrival; a press without a video only warns.
  if (rewardedAdButton) rewardedAdButton->node().SetActive(true);
}

void GameMenu::ShowLevelSelector() {
  SetActive(mainScreenUI, false);
  SetActive(levelSelectorUI, true);
}

void GameMenu::CloseLevelSelector() {
  SetActive(mainScreenUI, true);
  SetActive(levelSelectorUI, false);
}

void GameMenu::MoveCameraToSelectedTrain(int32_t index) {
  if (!cameraRef || !IsShown(index) || !trains[static_cast<size_t>(index)]) return;
  // A new glide takes over from wherever the camera is; the old one must not pull it back.
  cameraGlide_.Kill();
  const float x = trains[static_cast<size_t>(index)]->node().Position().x;
  cameraGlide_ = engine::Tween2::MoveX(cameraRef->node(), x, 0.5f).SetEase(engine::Ease::OutSine);
}

void GameMenu::MoveLeft() {
  if (selectedTrain > 0) {
    selectedTrain = selectedTrain - 1;
    MoveCameraToSelectedTrain(selectedTrain);
    engine::Preferences::SetInt(kSelectedTrainKey, selectedTrain);
  }
  UpdateButtonData();
}

void GameMenu::MoveRight() {
  if (selectedTrain < static_cast<int32_t>(trains.size()) - 1) {
    selectedTrain = selectedTrain + 1;
    MoveCameraToSelectedTrain(selectedTrain);
    engine::Preferences::SetInt(kSelectedTrainKey, selectedTrain);
  }
  UpdateButtonData();
}

void GameMenu::UpdateButtonData() {
  LevelData* record = Record();
  if (!record || !IsShown(selectedTrain)) return;
  const bool owned = record->GetTrain(selectedTrain) == 1;
  if (selectButtonText) selectButtonText->node().SetActive(owned);
  if (buyButtonText) buyButtonText->node().SetActive(!owned);
  if (owned) {
    if (selectButtonText)
      selectButtonText->text =
          selectedTrain == record->selectedTrain ? engine::Tr("selected") : engine::Tr("select");
  } else if (buyButtonText) {
    buyButtonText->text = std::to_string(PriceOf(selectedTrain));
  }
}

void GameMenu::UpdateMoneyLabel() {
  LevelData* record = Record();
  if (moneyAmountText && record) moneyAmountText->text = std::to_string(record->money);
}

void GameMenu::SelectTrain() {
  LevelData* record = Record();
  if (record && IsShown(selectedTrain)) {
    const int32_t owned = record->GetTrain(selectedTrain);
    if (owned == 0) {
      const int32_t price = PriceOf(selectedTrain);
      if (shopPopUp) {
        shopPopUp->node().SetActive(true);
        if (const TrainData* train = trains[static_cast<size_t>(selectedTrain)])
          shopPopUp->offerText = train->offerText;
        if (record->money < price) {
          shopPopUp->SetShopPopUpNotEnoughMoney(price);
        } else {
          shopPopUp->SetShopPopUpBuy(price);
        }
      }
    } else if (owned == 1) {
      record->selectedTrain = selectedTrain;
      if (saveScript) saveScript->SaveData();
    }
  }
  UpdateButtonData();
}

void GameMenu::BuyTrain() {
  LevelData* record = Record();
  if (!record || !IsShown(selectedTrain)) return;
  const int32_t price = PriceOf(selectedTrain);
  // The accept button is the only caller, but a second press before the window closes (or one
  // that races a change of money) must not charge again or go into debt.
  if (record->GetTrain(selectedTrain) == 1 || record->money < price) return;
  if (TrainData* train = trains[static_cast<size_t>(selectedTrain)]) train->bought = true;
  record->money = record->money - price;
  UpdateMoneyLabel();
  record->SetTrain(selectedTrain, 1);
  record->selectedTrain = selectedTrain;
  if (saveScript) saveScript->SaveData();
  UpdateButtonData();
}

void GameMenu::WatchRewarededAd() {
  if (KelMonetizationWrapper* ads = KelMonetizationWrapper::Instance()) {
    ads->ShowRewardedAd();
  } else {
    engine::Log::Warning("Rewarded Ad is not ready");
  }
}

void GameMenu::RewardedAdCompleted() {
  if (LevelData* record = Record()) {
    record->money = AddMoney(record->money, adsReward);
    if (saveScript) saveScript->SaveData();
  }
  UpdateMoneyLabel();
  if (shopPopUp) {
    shopPopUp->node().SetActive(true);
    shopPopUp->SetShopPopUpRecieved(adsReward);
  }
  engine::Log::Info("Reward player for watching ad");
}

void GameMenu::StartGame() {
  StartRoutine(StartGameSequence());
}

void GameMenu::OpenSettings() {
  if (engine::SettingsPanel* settings = engine::SettingsPanel::Instance()) settings->Open();
}

void GameMenu::Quit() {
  if (saveScript) saveScript->SaveData();
  engine::FileWriter::WaitUntilWritten();
  engine::Engine::Current().RequestQuit();
}

namespace {

// The furthest level: the one before the first locked entry, or the last level when every level
// is open. Entries past the end of the array count as locked.
int32_t FurthestLevel(const LevelData& record) {
  const int32_t count = record.LevelsDatabaseRef ? record.LevelsDatabaseRef->LevelsCount() : 0;
  for (int32_t k = 0; k < count; ++k) {
    if (record.GetLevelOpen(k) == 0) return std::max(k - 1, 0);
  }
  return std::max(count - 1, 0);
}

}  // namespace

// The music of the levels PLAY and CONTINUE open, readied while the menu is at rest: in a browser
// a track made when first wanted takes a frame of its own at the level's start.
engine::Routine GameMenu::PrepareLevelMusic() {
  co_await engine::WaitRealSeconds(2.0);
  const LevelData* record = levelData ? levelData : Record();
  const LevelsDatabase* db = record ? record->LevelsDatabaseRef : nullptr;
  if (!db || db->LevelsCount() == 0) co_return;
  const int32_t current = engine::Settings::GetInt(engine::SettingKey::CurrentLevel);
  for (const int32_t index : {current, FurthestLevel(*record)}) {
    if (index >= 0 && index < db->LevelsCount()) PrepareMusicTrack(db->GetLevel(index).levelMusic);
  }
}

void GameMenu::ContinueGame() {
  LevelData* record = levelData ? levelData : Record();
  if (record) {
    const int32_t level = FurthestLevel(*record);
    record->selectedLevel = level;
    if (saveScript) saveScript->SaveData();
  }
  engine::Preferences::SetInt(kPickedLevelKey, 1);
  if (GameMenu* menu = Instance()) menu->StartRoutine(menu->StartGameSequence());
}

void GameMenu::SetLoadingVisibility(bool newVisibility) {
  SetActive(loadingUI, newVisibility);
}

engine::Routine GameMenu::StartGameSequence() {
  SetLoadingVisibility(true);
  // One frame so the overlay is on screen before the load stalls the loop.
  co_await engine::NextFrame();
  engine::Engine::Current().LoadScene("Main");
}

}  // namespace railslide
