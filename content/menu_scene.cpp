// The menu scene (index 0): main screen, vehicle shop on its stage, level selector, loading
// overlay. Layout on the 540 x 960 reference screen, centred; anchors keep it in place on other
// sizes.
#include <string>

#include "ads/kel_monetization_wrapper.h"
#include "audio/music_library.h"
#include "audio/music_manager.h"
#include "content/chapter_look.h"
#include "content/code_field_ui.h"
#include "content/content.h"
#include "content/editor_ui.h"
#include "content/menu_layout.h"
#include "content/meshes.h"
#include "content/palette.h"
#include "content/progress_defaults.h"
#include "content/save_notice_banner.h"
#include "content/templates.h"
#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/framework/sound_player.h"
#include "engine/i18n/translation.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "flow/stars_ui.h"
#include "menu/daily_launcher.h"
#include "menu/game_menu.h"
#include "menu/level_button.h"
#include "menu/level_selector.h"
#include "menu/shop_pop_up.h"
#include "menu/train_data.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

using engine::Node;
using engine::Vec2;
using engine::Vec3;
namespace pal = palette;
using namespace ui;

namespace {

constexpr Vec2 kLeftMiddle{0.0f, 0.5f};
constexpr Vec2 kRightMiddle{1.0f, 0.5f};

// The shop row: vehicle i stands at x = i * kVehicleSpacing; the camera glides between them.
constexpr float kVehicleSpacing = 2.0f;
// Three-quarter view of the vehicles' fronts from the camera.
constexpr float kVehicleYaw = 145.0f;
// List prices; the shop charges three times these (9 and 18 stars: a few levels' worth).
constexpr int32_t kPrices[] = {0, 3, 6};
// The shop's offer names each vehicle by its kind, in the row's order.
constexpr const char* kOffers[] = {engine::TrNoop("Get that mine cart for:"),
                                   engine::TrNoop("Get that locomotive for:"),
                                   engine::TrNoop("Get that bike for:")};
// The default when neither the command line nor RAILSLIDE_AD_APP_KEY sets a key.
constexpr const char* kAuthoredAdAppKey = "railslide-desktop";

// The labels show their authored text until a menu operation fills them; this fills them once
// the save component has loaded the record, so the menu opens on the stored star count.
class MenuLabelsAtStart : public engine::Component {
 public:
  GameMenu* menu = nullptr;
  void OnStart() override {
    if (!menu) return;
    menu->UpdateMoneyLabel();
    menu->UpdateButtonData();
  }
  int ExecutionOrder() const override { return 10; }
};

// Every menu button clicks, as the game scene's buttons do.
class ClickSound : public engine::Component {
 public:
  void Play() { engine::SoundPlayer::Play("buttonSound", 1, 1); }
};

void AddClickSounds(Node& root, ClickSound* clicker) {
  std::vector<engine::Button*> buttons;
  root.GetComponentsInChildren(buttons, true);
  for (engine::Button* b : buttons) b->onClick.Add(clicker, &ClickSound::Play);
}

engine::MaterialPtr Plain() {
  static engine::MaterialPtr m = engine::MakeMaterial("menu-plain", {1, 1, 1, 1});
  return m;
}

Node* Model(engine::Scene& scene, Node* parent, const char* name, const engine::MeshPtr& mesh) {
  Node* n = parent ? parent->CreateChild(name) : scene.CreateNode(name);
  auto* r = n->AddComponent<engine::MeshRenderer>();
  r->mesh = mesh;
  r->material = Plain();
  return n;
}

// The showroom stage: a long plinth with one pedestal and a piece of track per vehicle.
engine::MeshPtr StageMesh(size_t vehicles) {
  const float length = kVehicleSpacing * static_cast<float>(vehicles - 1) + 1.8f;
  const float middle = kVehicleSpacing * static_cast<float>(vehicles - 1) * 0.5f;
  engine::MeshBuilder b("menu-stage");
  b.SetColor(pal::kTileSide).Box({middle, -0.24f, 0}, {length, 0.14f, 1.6f});
  b.SetColor(pal::kTileRim).Box({middle, -0.16f, -0.78f}, {length, 0.02f, 0.06f});
  for (size_t i = 0; i < vehicles; ++i) {
    const float x = kVehicleSpacing * static_cast<float>(i);
    b.SetColor(pal::kSoil).Box({x, -0.12f, 0}, {1.3f, 0.1f, 1.3f});
    b.SetColor(pal::kTileRim).Box({x, -0.035f, 0}, {1.1f, 0.07f, 1.1f});
  }
  return b.Build();
}

void BuildShowroom(engine::Scene& scene, GameMenu* menu) {
  const std::vector<engine::Template> vehicles = templates::ShowroomVehicles();
  Model(scene, nullptr, "Stage", StageMesh(vehicles.size()));
  static const engine::MeshPtr rail = meshes::RailStraight();
  Node* row = scene.CreateNode("Vehicles");
  for (size_t i = 0; i < vehicles.size(); ++i) {
    const float x = kVehicleSpacing * static_cast<float>(i);
    Node* track = Model(scene, row, "Track", rail);
    track->SetPosition({x, 0, 0});
    track->SetEulerAngles({0, kVehicleYaw, 0});
    Node* vehicle = vehicles[i].Instantiate(row);
    vehicle->SetPosition({x, 0, 0});
    vehicle->SetEulerAngles({0, kVehicleYaw, 0});
    auto* data = vehicle->AddComponent<TrainData>();
    data->price = kPrices[i < std::size(kPrices) ? i : std::size(kPrices) - 1];
    data->offerText = kOffers[i < std::size(kOffers) ? i : std::size(kOffers) - 1];
    menu->trains.push_back(data);
  }

  // Scenery behind the row, so the stage does not float in the sky.
  static const engine::MaterialPtr grass =
      engine::MakeMaterial("menu-meadow", LookOfChapter(1).land);
  Node* meadow = Model(scene, nullptr, "Meadow", meshes::SurroundGround());
  meadow->GetComponent<engine::MeshRenderer>()->material = grass;
  meadow->SetLocalScale({60, 1, 60});
  meadow->SetPosition({2, -0.81f, 20});
  const struct {
    engine::MeshPtr (*mesh)();
    Vec3 at;
    float scale;
  } props[] = {
      {meshes::Pine, {-1.6f, -0.3f, 3.2f}, 2.0f}, {meshes::Tree, {1.0f, -0.3f, 4.6f}, 2.2f},
      {meshes::Rock, {2.9f, -0.3f, 2.4f}, 1.4f},  {meshes::Pine, {4.8f, -0.3f, 3.8f}, 2.2f},
      {meshes::Bush, {-0.9f, -0.3f, 1.7f}, 1.3f}, {meshes::Tree, {6.4f, -0.3f, 3.0f}, 2.0f},
      {meshes::Bush, {5.2f, -0.3f, 1.6f}, 1.2f}};
  for (const auto& p : props) {
    Node* n = Model(scene, nullptr, "Scenery", p.mesh());
    n->SetPosition(p.at);
    n->SetLocalScale(Vec3(p.scale));
  }
}

Node* Panel(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
            engine::RGBA color, float roundness = 0.25f) {
  Node* n = Rect(parent, name, anchor, offset, size);
  auto* image = n->AddComponent<engine::Image>();
  image->picture = "rounded";
  image->roundness = roundness;
  image->color = color;
  return n;
}

// A full-screen layer that draws `color` and swallows every press meant for what lies behind.
Node* Backdrop(Node* parent, const std::string& name, engine::RGBA color) {
  Node* n = Fill(parent, name);
  n->AddComponent<engine::Image>()->color = color;
  return n;
}

engine::Button* ArrowButton(Node* parent, const std::string& name, bool pointsLeft, Vec2 anchor,
                            Vec2 offset, float diameter) {
  engine::Button* b = IconButton(parent, name, "arrow", pal::kButton, anchor, offset, diameter);
  if (pointsLeft) b->node().Find("Icon")->SetLocalEulerAngles({0, 0, 180});
  return b;
}

void BuildMainScreen(Node* canvas, GameMenu* menu) {
  Node* screen = Fill(canvas, "MainScreen");
  menu->mainScreenUI = screen;
  Label(screen, "TitleShadow", "Railslide", 92, {0.1f, 0.14f, 0.24f, 0.45f}, kTop, {4, -153},
        {520, 110});
  Label(screen, "Title", "Railslide", 92, pal::kText, kTop, {0, -148}, {520, 110});
  Label(screen, "Subtitle", engine::Tr("slide the tiles, link the rails"), 26, {0.95f, 0.97f, 1, 1},
        kTop, {0, -262}, {520, 40});
  TextButton(screen, "PlayButton", engine::Tr("PLAY"), pal::kButton, kBottom, {0, 272}, {360, 104},
             50)
      ->onClick.Add(menu, &GameMenu::StartGame);
  // The daily puzzle sits above PLAY, with the streak beside its caption.
  auto* daily = screen->AddComponent<DailyLauncher>();
  daily->button = TextButton(screen, "DailyButton", engine::Tr("DAILY PUZZLE"), pal::kButtonGreen,
                             kBottom, {0, 392}, {360, 72}, 30);
  daily->button->onClick.Add(daily, &DailyLauncher::OpenToday);
  daily->streakText =
      Label(screen, "DailyStreak", "", 22, pal::kText, kBottom, {0, 466}, {360, 30});
  TextButton(screen, "ContinueButton", engine::Tr("CONTINUE"), pal::kButtonBlue, kBottom, {0, 168},
             {360, 84}, 34)
      ->onClick.Add(menu, &GameMenu::ContinueGame);
  engine::Button* shop = TextButton(screen, "ShopButton", engine::Tr("SHOP"), pal::kButtonGreen,
                                    kBottom, {-92, 66}, {176, 80}, 32);
  shop->onClick.Add(menu, &GameMenu::OpenShop);
  shop->onClick.Add(menu, &GameMenu::UpdateButtonData);
  shop->onClick.Add(menu, &GameMenu::UpdateMoneyLabel);
  TextButton(screen, "LevelsButton", engine::Tr("LEVELS"), pal::kButtonBlue, kBottom, {92, 66},
             {176, 80}, 32)
      ->onClick.Add(menu, &GameMenu::ShowLevelSelector);
}

void BuildShop(Node* canvas, GameMenu* menu) {
  Node* shop = Fill(canvas, "ShopUI");
  menu->shopUI = shop;
  Label(shop, "ShopTitle", engine::Tr("SHOP"), 64, pal::kText, kTop, {0, -128}, {520, 80});
  Label(shop, "ShopHint", engine::Tr("buy a ride with your stars"), 24, {0.95f, 0.97f, 1, 1}, kTop,
        {0, -210}, {520, 36});
  ArrowButton(shop, "LeftArrow", true, kCenter, {-205, 70}, 84)
      ->onClick.Add(menu, &GameMenu::MoveLeft);
  ArrowButton(shop, "RightArrow", false, kCenter, {205, 70}, 84)
      ->onClick.Add(menu, &GameMenu::MoveRight);

  // One button, two captions: "select"/"selected" for owned vehicles, the price for the others.
  Node* select = Panel(shop, "SelectButton", kBottom, {0, 255}, {300, 92}, pal::kButtonGreen, 0.5f);
  select->AddComponent<engine::Button>()->onClick.Add(menu, &GameMenu::SelectTrain);
  menu->selectButtonText =
      Label(select, "SelectText", engine::Tr("select"), 38, pal::kText, kCenter, {0, 0}, {300, 92});
  menu->buyButtonText = Label(select, "BuyText", "0", 40, pal::kText, kCenter, {20, 0}, {160, 70});
  Picture(&menu->buyButtonText->node(), "Star", "star", pal::kStar, kCenter, {-62, 2}, {44, 44});
  menu->buyButtonText->node().SetActive(false);

  TextButton(shop, "BackButton", engine::Tr("BACK"), pal::kButtonBlue, kBottom, {0, 130}, {240, 76},
             30)
      ->onClick.Add(menu, &GameMenu::CloseShop);
}

engine::Template LevelButtonTemplate() {
  return engine::Template("LevelButton", [](Node& root) {
    root.AddComponent<engine::RectTransform>()->Pin(kCenter, {0, 0}, {220, 96});
    auto* face = root.AddComponent<engine::Image>();
    face->picture = "rounded";
    face->roundness = 0.35f;
    face->color = pal::kButtonBlue;
    auto* level = root.AddComponent<LevelButton>();
    level->thisButton = root.AddComponent<engine::Button>();
    level->thisButton->onClick.Add(level, &LevelButton::OnButtonPressed);
    level->thisButton->onClick.Add(root.AddComponent<ClickSound>(), &ClickSound::Play);
    level->levelText = Label(&root, "LevelText", engine::Format(engine::Tr("level %d"), 1), 30,
                             pal::kText, kCenter, {0, 18}, {200, 40});

    Node* row = Rect(&root, "Stars", kCenter, {0, -22}, {150, 36});
    level->starsUI = row->AddComponent<StarsUI>();
    Node* filled[3];
    for (int i = 0; i < 3; ++i) {
      const Vec2 at{-44.0f + 44.0f * static_cast<float>(i), 0};
      Picture(row, "EmptyStar", "star", pal::kStarEmpty, kCenter, at, {34, 34});
      filled[i] = &Picture(row, "Star", "star", pal::kStar, kCenter, at, {34, 34})->node();
    }
    level->starsUI->star_1 = filled[0];
    level->starsUI->star_2 = filled[1];
    level->starsUI->star_3 = filled[2];

    level->lockedText = Label(&root, "LockedText", engine::Tr("locked"), 24, {0.9f, 0.92f, 1, 0.9f},
                              kCenter, {14, -22}, {130, 36});
    Picture(&level->lockedText->node(), "Lock", "lock", {0.9f, 0.92f, 1, 0.9f}, kCenter, {-62, 0},
            {26, 26});
    level->lockedText->node().SetActive(false);
  });
}

void BuildLevelSelector(Node* canvas, Node* menuNode, GameMenu* menu, SaveScript* saver) {
  Node* screen = Fill(canvas, "LevelSelectorUI");
  menu->levelSelectorUI = screen;
  engine::Text* title = Label(screen, "LevelsTitle", engine::Tr("LEVELS"), 44, pal::kText, kTop,
                              {28, -106}, {464, 74});

  // A little tighter than the pages need, so the code field fits below them.
  Node* sheet = Panel(screen, "Sheet", kCenter, {0, 33}, {510, 514}, pal::kPanel, 0.12f);
  Node* grid = Rect(sheet, "LevelButtons", kCenter, {0, 0}, {500, 504});
  auto* layout = grid->AddComponent<engine::GridLayout>();
  layout->cellSize = {220, 88};
  layout->spacing = {22, 12};
  layout->columns = 2;

  auto* selector = menuNode->AddComponent<LevelSelector>();
  selector->buttonTemplate = LevelButtonTemplate();
  selector->levelButtonsParent = grid;
  selector->saveScript = saver;
  selector->levelsPerPage = kLevelsPerPage;
  auto* header = menuNode->AddComponent<ChapterHeader>();
  header->selector = selector;
  header->title = title;
  // The chapter's look in small: its sky over a strip of its land.
  Node* look = Panel(screen, "ChapterLook", kTop, {-236, -106}, {56, 56}, pal::kSky, 0.2f);
  header->sky = look->GetComponent<engine::Image>();
  Node* strip = Panel(look, "ChapterLand", kBottom, {0, 0}, {56, 20}, pal::kSurround, 0.2f);
  header->land = strip->GetComponent<engine::Image>();
  // Between the page's sheet (its lower edge at 256) and the code field (its upper edge at 184):
  // the caption, and under it the page's stars, a star and "earned/possible".
  selector->pageText = Label(screen, "PageText", "", 26, pal::kText, kBottom, {0, 216}, {220, 34});
  selector->pageStarsText = Label(screen, "PageStars", "", 22, pal::kText, kBottom, {16, 186},
                                  {100, 28}, engine::TextAlignment::MiddleLeft);
  Picture(&selector->pageStarsText->node(), "Star", "star", pal::kStar, kLeftMiddle, {-30, 0},
          {24, 24});
  ArrowButton(screen, "PreviousPage", true, kBottom, {-160, 185}, 64)
      ->onClick.Add(selector, &LevelSelector::PreviousPage);
  ArrowButton(screen, "NextPage", false, kBottom, {160, 185}, 64)
      ->onClick.Add(selector, &LevelSelector::NextPage);

  BuildCodeField(screen);

  TextButton(screen, "BackButton", engine::Tr("BACK"), pal::kButtonBlue, kBottom, {0, 28},
             {180, 68}, 30)
      ->onClick.Add(menu, &GameMenu::CloseLevelSelector);
}

void BuildTopBar(Node* canvas, GameMenu* menu) {
  Node* bar = Panel(canvas, "TopBar", kTop, {0, -12}, {516, 88}, {0.1f, 0.14f, 0.24f, 0.55f}, 0.5f);
  Picture(bar, "MoneyIcon", "star", pal::kStar, kRightMiddle, {-118, 0}, {48, 48});
  menu->moneyAmountText = Label(bar, "MoneyText", "0", 40, pal::kText, kRightMiddle, {-18, 0},
                                {92, 56}, engine::TextAlignment::MiddleLeft);

  Node* ad =
      Panel(bar, "RewardedAdButton", kLeftMiddle, {12, 0}, {196, 66}, pal::kButtonGreen, 0.5f);
  menu->rewardedAdButton = ad->AddComponent<engine::Button>();
  menu->rewardedAdButton->focusOnlyByChoice = true;
  menu->rewardedAdButton->onClick.Add(menu, &GameMenu::WatchRewarededAd);
  // A play symbol: this button starts a video.
  Node* play = &Picture(ad, "PlayIcon", "circle", pal::kText, kCenter, {-58, 0}, {44, 44})->node();
  Picture(play, "Arrow", "arrow", pal::kButtonGreen, kCenter, {2, 0}, {26, 26});
  Label(ad, "RewardText", "+" + std::to_string(menu->adsReward), 32, pal::kText, kCenter, {6, 0},
        {70, 50});
  Picture(ad, "Star", "star", pal::kStar, kCenter, {56, 2}, {38, 38});
}

void BuildPopUp(Node* canvas, GameMenu* menu) {
  Node* root = Backdrop(canvas, "ShopPopUp", {0, 0, 0, 0.55f});
  auto* popUp = root->AddComponent<ShopPopUp>();
  menu->shopPopUp = popUp;
  Node* window = Panel(root, "Window", kCenter, {0, 10}, {440, 430}, pal::kPanelLight, 0.2f);
  popUp->messageText = Label(window, "MessageText", engine::Tr("Get that bike for:"), 34,
                             pal::kTextDark, kTop, {0, -40}, {410, 60});
  Picture(window, "PriceStar", "star", pal::kStar, kCenter, {-44, 62}, {70, 70});
  popUp->priceText = Label(window, "PriceText", "0", 66, pal::kTextDark, kCenter, {56, 60},
                           {130, 86}, engine::TextAlignment::MiddleLeft);
  engine::Button* accept = TextButton(window, "AcceptButton", engine::Tr("BUY"), pal::kButtonGreen,
                                      kBottom, {0, 120}, {280, 84}, 36);
  // Closing on accept: the window never offers a second purchase of the same vehicle.
  accept->onClick.Add(menu, &GameMenu::BuyTrain);
  accept->onClick.Add(popUp, &ShopPopUp::ClosePopUp);
  popUp->acceptButton = &accept->node();
  TextButton(window, "CloseButton", engine::Tr("CLOSE"), pal::kButtonBlue, kBottom, {0, 30},
             {280, 72}, 30)
      ->onClick.Add(popUp, &ShopPopUp::ClosePopUp);
  root->SetActive(false);
}

void BuildLoading(Node* canvas, GameMenu* menu) {
  Node* loading = Backdrop(canvas, "LoadingUI", {0.08f, 0.11f, 0.2f, 0.97f});
  Picture(loading, "Star", "star", pal::kStar, kCenter, {0, 70}, {110, 110});
  Label(loading, "LoadingText", engine::Tr("Loading..."), 44, pal::kText, kCenter, {0, -30},
        {400, 60});
  menu->loadingUI = loading;
  loading->SetActive(false);
}

}  // namespace

void BuildMenuScene(engine::Scene& scene) {
  // Kept across loads by the first scene that has them; the copies of later visits remove
  // themselves. The wrapper exists before the menu starts, which listens to its reward event.
  scene.CreateNode("Music")->AddComponent<MusicManager>();
  auto* ads = scene.CreateNode("Ads")->AddComponent<KelMonetizationWrapper>();
  ads->appkeyAndroid = kAuthoredAdAppKey;
  ads->appkeyiOS = kAuthoredAdAppKey;
  ads->rewardedAds = true;

  Node* progress = scene.CreateNode("Progress");
  auto* record = progress->AddComponent<LevelData>();
  AuthorProgress(*record);
  auto* saver = progress->AddComponent<SaveScript>();
  saver->levelData = record;

  Node* menuNode = scene.CreateNode("Menu");
  auto* menu = menuNode->AddComponent<GameMenu>();
  menu->saveScript = saver;
  menu->levelData = record;
  menu->menuMusic = "menu";
  menuNode->AddComponent<MenuLabelsAtStart>()->menu = menu;

  Node* camera = scene.CreateNode("MenuCamera");
  camera->SetPosition({0, 1.9f, -5.2f});
  camera->SetEulerAngles({21, 0, 0});
  auto* cam = camera->AddComponent<engine::Camera>();
  cam->fieldOfView = 30;
  cam->backgroundColor = pal::kSky;
  menu->cameraRef = cam;

  Node* sun = scene.CreateNode("Sun");
  sun->SetEulerAngles({50, 30, 0});
  sun->AddComponent<engine::Light>();

  BuildShowroom(scene, menu);

  Node* canvas = scene.CreateNode("MenuCanvas");
  canvas->AddComponent<engine::Canvas>();
  // The screens stand in a frame that keeps them whole on a wide window; the pop-up and the
  // loading overlay cover the whole canvas.
  Node* frame = Fill(canvas, "Frame");
  auto* layout = frame->AddComponent<MenuLayout>();
  layout->canvas = canvas->GetComponent<engine::Canvas>();
  layout->Apply();
  BuildMainScreen(frame, menu);
  BuildShop(frame, menu);
  BuildLevelSelector(frame, menuNode, menu, saver);
  BuildLevelEditor(frame, menu->mainScreenUI);
  BuildTopBar(frame, menu);
  BuildPopUp(canvas, menu);
  BuildLoading(canvas, menu);
  AddSaveNoticeBanner(canvas);
  // Keys: each screen's main button takes the focus first, and Esc goes back.
  for (const char* main : {"PlayButton", "SelectButton", "AcceptButton"}) {
    if (Node* n = canvas->Find(main)) n->GetComponent<engine::Button>()->defaultFocus = true;
  }
  canvas->AddComponent<MenuBackKey>()->menu = menu;
  AddClickSounds(*canvas, canvas->AddComponent<ClickSound>());
}

}  // namespace railslide
