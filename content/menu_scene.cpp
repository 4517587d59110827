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
#include "content/settings_ui.h"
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
#include "engine/ui/layout_box.h"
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
  // A late place in the start order; OnStart reads the record, so it has to come after the save
  // component's own start.
  int ExecutionOrder() const override { return 10; }
};

// Every menu button clicks, as the game scene's buttons do.
class ClickSound : public engine::Component {
 public:
  void Play() { engine::SoundPlayer::Play("buttonSound", 1, 1); }
};

// Covers the buttons that exist when it is called, so it has to run after every screen is built.
// The pop-up is already inactive by then, which is why the search is told to take in inactive
// nodes too.
void AddClickSounds(Node& root, ClickSound* clicker) {
  std::vector<engine::Button*> buttons;
  root.GetComponentsInChildren(buttons, true);
  for (engine::Button* b : buttons) b->onClick.Add(clicker, &ClickSound::Play);
}

// One material shared by everything Model() makes. It is white so that the colours built into the
// meshes show unchanged; editing it would tint all of those models at once.
engine::MaterialPtr Plain() {
  static engine::MaterialPtr m = engine::MakeMaterial("menu-plain", {1, 1, 1, 1});
  return m;
}

// With a null parent the node goes to the root of the scene.
Node* Model(engine::Scene& scene, Node* parent, const char* name, const engine::MeshPtr& mesh) {
  Node* n = parent ? parent->CreateChild(name) : scene.CreateNode(name);
  auto* r = n->AddComponent<engine::MeshRenderer>();
  r->mesh = mesh;
  r->material = Plain();
  return n;
}

// The showroom stage: a long plinth with one pedestal and a piece of track per vehicle.
engine::MeshPtr StageMesh(size_t vehicles) {
  // Expects at least one vehicle, as the subtraction is unsigned. Three vehicles stand at x = 0, 2
  // and 4, so the plinth is 2 * 2 + 1.8 = 5.8 long around x = 2 and reaches 0.9 past the first and
  // last.
  const float length = kVehicleSpacing * static_cast<float>(vehicles - 1) + 1.8f;
  const float middle = kVehicleSpacing * static_cast<float>(vehicles - 1) * 0.5f;
  engine::MeshBuilder b("menu-stage");
  // The boxes are given by centre and full size, and their heights stack without gaps: plinth
  // -0.31 to -0.17, soil -0.17 to -0.07, pedestal top -0.07 to 0. Track and vehicles therefore
  // stand at y = 0; a change to one height has to be carried through the others.
  b.SetColor(pal::kTileSide).Box({middle, -0.24f, 0}, {length, 0.14f, 1.6f});
  // A thin trim lying on the plinth along its front edge, the side that faces the camera.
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

// Returns the bare node, so a caller can use it as a window or add a Button to make the whole
// shape clickable.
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
  // The arrow picture points right, so the left version is a half turn of the icon alone. This
  // relies on IconButton naming its picture child "Icon".
  if (pointsLeft) b->node().Find("Icon")->SetLocalEulerAngles({0, 0, 180});
  return b;
}

// A screen of the stack: a column whose parts the frame may turn into a row on a wide window.
Node* Screen(Node* screens, const std::string& name) {
  Node* screen = Fill(screens, name);
  auto* box = screen->AddComponent<engine::LayoutBox>();
  box->axis = engine::LayoutAxis::Column;
  box->spacing = 10;
  return screen;
}

// Room round a caption: clear of the rounded ends, and a little above and below.
Vec2 CaptionRoom(float height) {
  return {height * 0.25f + 14, 6};
}

engine::Button* MenuButton(Node* parent, const std::string& name, const std::string& caption,
                           engine::RGBA color, Vec2 size, float fontSize) {
  return Sized(TextButton(parent, name, caption, color, kCenter, {0, 0}, size, fontSize), size,
               CaptionRoom(size.y));
}

engine::Text* MenuLabel(Node* parent, const std::string& name, const std::string& text,
                        float fontSize, engine::RGBA color, Vec2 minSize) {
  return Sized(Label(parent, name, text, fontSize, color, kCenter, {0, 0}, minSize), minSize,
               {2, 0});
}

void BuildMainScreen(Node* screens, GameMenu* menu) {
  Node* screen = Screen(screens, "MainScreen");
  menu->mainScreenUI = screen;
  Node* heading = &Column(screen, "Heading", 0)->node();
  // The title stands on its shadow, so the two move and size as one; the shadow's rectangle
  // keeps room for the title's shift.
  engine::Text* shadow =
      MenuLabel(heading, "TitleShadow", "Railslide", 92, {0.1f, 0.14f, 0.24f, 0.45f}, {0, 110});
  Sized(shadow, {0, 110}, {6, 6});
  Label(&shadow->node(), "Title", "Railslide", 92, pal::kText, kCenter, {0, 0}, {0, 0})
      ->node()
      .GetComponent<engine::RectTransform>()
      ->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {-4, 5}, {-8, -10});
  MenuLabel(heading, "Subtitle", engine::Tr("slide the tiles, link the rails"), 26,
            {0.95f, 0.97f, 1, 1}, {0, 40});
  // The vehicle on its stage shows through here.
  Gap(screen, "Stage", {200, 150})->GetComponent<engine::LayoutItem>()->alignSelf =
      engine::LayoutAlign::Stretch;

  Node* actions = &Column(screen, "Actions", 10)->node();
  Column(actions, "MakeSlot", 0);  // the level editor's button, when there is an editor
  auto* daily = screen->AddComponent<DailyLauncher>();
  menu->dailyLauncher = daily;
  daily->streakText = MenuLabel(actions, "DailyStreak", "", 22, pal::kText, {0, 30});
  // The daily puzzle sits above PLAY, with the streak above its caption.
  daily->button = MenuButton(actions, "DailyButton", engine::Tr("DAILY PUZZLE"), pal::kButtonGreen,
                             {360, 72}, 30);
  daily->button->onClick.Add(daily, &DailyLauncher::OpenToday);
  MenuButton(actions, "PlayButton", engine::Tr("PLAY"), pal::kButton, {360, 104}, 50)
      ->onClick.Add(menu, &GameMenu::StartGame);
  MenuButton(actions, "ContinueButton", engine::Tr("CONTINUE"), pal::kButtonBlue, {360, 84}, 34)
      ->onClick.Add(menu, &GameMenu::ContinueGame);
  Node* more = &Alike(Row(actions, "MoreRow", 8))->node();
  engine::Button* shop =
      MenuButton(more, "ShopButton", engine::Tr("SHOP"), pal::kButtonGreen, {176, 80}, 32);
  shop->onClick.Add(menu, &GameMenu::OpenShop);
  shop->onClick.Add(menu, &GameMenu::UpdateButtonData);
  shop->onClick.Add(menu, &GameMenu::UpdateMoneyLabel);
  MenuButton(more, "LevelsButton", engine::Tr("LEVELS"), pal::kButtonBlue, {176, 80}, 32)
      ->onClick.Add(menu, &GameMenu::ShowLevelSelector);
  // Language and sound before the first level, in a row of their own under the others, so the
  // arrows reach them last; a page is closed by its browser, not by QUIT.
  Node* setup = &Alike(Row(actions, "SetupRow", 8))->node();
  MenuButton(setup, "SettingsButton", engine::Tr("SETTINGS"), pal::kButtonBlue, {176, 56}, 24)
      ->onClick.Add(menu, &GameMenu::OpenSettings);
#ifndef __EMSCRIPTEN__
  MenuButton(setup, "QuitButton", engine::Tr("QUIT"), pal::kButtonBlue, {176, 56}, 24)
      ->onClick.Add(menu, &GameMenu::Quit);
#endif
}

void BuildShop(Node* screens, GameMenu* menu) {
  Node* shop = Screen(screens, "ShopUI");
  menu->shopUI = shop;
  MenuLabel(shop, "ShopTitle", engine::Tr("SHOP"), 64, pal::kText, {0, 80});
  MenuLabel(shop, "ShopHint", engine::Tr("buy a ride with your stars"), 24, {0.95f, 0.97f, 1, 1},
            {0, 36});
  // The arrows flank the vehicle, which shows through the gap between them.
  Node* stage = &Row(shop, "Stage", 0)->node();
  Sized(stage, {0, 120}, {-1, -1}, 1)->alignSelf = engine::LayoutAlign::Stretch;
  Sized(&ArrowButton(stage, "LeftArrow", true, kCenter, {0, 0}, 84)->node(), {84, 84})
      ->node()
      .GetComponent<engine::Button>()
      ->onClick.Add(menu, &GameMenu::MoveLeft);
  Gap(stage, "Vehicle", {200, 84})->GetComponent<engine::LayoutItem>()->alignSelf =
      engine::LayoutAlign::Stretch;
  Sized(&ArrowButton(stage, "RightArrow", false, kCenter, {0, 0}, 84)->node(), {84, 84})
      ->node()
      .GetComponent<engine::Button>()
      ->onClick.Add(menu, &GameMenu::MoveRight);

  // One button, two captions: "select"/"selected" for owned vehicles, the price for the others.
  Node* select = Panel(shop, "SelectButton", kCenter, {0, 0}, {300, 92}, pal::kButtonGreen, 0.5f);
  Sized(select, {300, 92});
  select->AddComponent<engine::Button>()->onClick.Add(menu, &GameMenu::SelectTrain);
  menu->selectButtonText =
      Label(select, "SelectText", engine::Tr("select"), 38, pal::kText, kCenter, {0, 0}, {270, 92});
  menu->buyButtonText = Label(select, "BuyText", "0", 40, pal::kText, kCenter, {20, 0}, {160, 70});
  Picture(&menu->buyButtonText->node(), "Star", "star", pal::kStar, kCenter, {-62, 2}, {44, 44});
  menu->buyButtonText->node().SetActive(false);

  MenuButton(shop, "BackButton", engine::Tr("BACK"), pal::kButtonBlue, {240, 76}, 30)
      ->onClick.Add(menu, &GameMenu::CloseShop);
}

// Describes one level button without creating any. The lambda captures nothing and reaches
// everything through root, so each copy gets its own parts and handlers.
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
    // AddClickSounds only reaches buttons already under the canvas, while the copies of this
    // template are left to the level selector. Each copy therefore brings its own ClickSound.
    level->thisButton->onClick.Add(root.AddComponent<ClickSound>(), &ClickSound::Play);
    level->levelText = Label(&root, "LevelText", engine::Format(engine::Tr("level %d"), 1), 30,
                             pal::kText, kCenter, {0, 18}, {200, 40});

    Node* row = Rect(&root, "Stars", kCenter, {0, -22}, {150, 36});
    level->starsUI = row->AddComponent<StarsUI>();
    Node* filled[3];
    for (int i = 0; i < 3; ++i) {
      // The centres fall at x = -44, 0 and 44. Each filled star lies exactly over an empty one, so
      // hiding the filled star uncovers the empty one and nothing else has to change.
      const Vec2 at{-44.0f + 44.0f * static_cast<float>(i), 0};
      Picture(row, "EmptyStar", "star", pal::kStarEmpty, kCenter, at, {34, 34});
      filled[i] = &Picture(row, "Star", "star", pal::kStar, kCenter, at, {34, 34})->node();
    }
    // The order matters: star_1 is the leftmost star.
    level->starsUI->star_1 = filled[0];
    level->starsUI->star_2 = filled[1];
    level->starsUI->star_3 = filled[2];

    // Takes the same strip of the button as the star row (both at y = -22), so the two are not
    // meant to be seen together. The lock picture is its child and is shown and hidden with it.
    level->lockedText = Label(&root, "LockedText", engine::Tr("locked"), 24, {0.9f, 0.92f, 1, 0.9f},
                              kCenter, {14, -22}, {130, 36});
    Picture(&level->lockedText->node(), "Lock", "lock", {0.9f, 0.92f, 1, 0.9f}, kCenter, {-62, 0},
            {26, 26});
    level->lockedText->node().SetActive(false);
  });
}

void BuildLevelSelector(Node* screens, Node* menuNode, GameMenu* menu, SaveScript* saver) {
  Node* screen = Screen(screens, "LevelSelectorUI");
  menu->levelSelectorUI = screen;
  Node* pages = &Column(screen, "Pages", 8)->node();
  // The chapter's name and stars, beside a small picture of its look: its sky over its land.
  Node* heading = &Row(pages, "ChapterHeading", 12)->node();
  Node* look = Panel(heading, "ChapterLook", kCenter, {0, 0}, {56, 56}, pal::kSky, 0.2f);
  Sized(look, {56, 56});
  Node* strip = Panel(look, "ChapterLand", kBottom, {0, 0}, {56, 20}, pal::kSurround, 0.2f);
  engine::Text* title =
      MenuLabel(heading, "LevelsTitle", engine::Tr("LEVELS"), 44, pal::kText, {396, 74});

  Node* sheet = Panel(pages, "Sheet", kCenter, {0, 0}, {510, 514}, pal::kPanel, 0.12f);
  Sized(sheet, {510, 514});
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
  Node* turn = &Row(pages, "PageRow", 16)->node();
  Sized(&ArrowButton(turn, "PreviousPage", true, kCenter, {0, 0}, 64)->node(), {64, 64})
      ->node()
      .GetComponent<engine::Button>()
      ->onClick.Add(selector, &LevelSelector::PreviousPage);
  // The page's caption, and under it the page's stars: a star and "earned/possible".
  Node* info = &Column(turn, "PageInfo", 0)->node();
  selector->pageText = MenuLabel(info, "PageText", "", 26, pal::kText, {220, 34});
  selector->pageStarsText = Label(info, "PageStars", "", 22, pal::kText, kCenter, {0, 0}, {100, 28},
                                  engine::TextAlignment::MiddleLeft);
  Sized(selector->pageStarsText, {100, 28});
  auto* header = menuNode->AddComponent<ChapterHeader>();
  header->selector = selector;
  header->title = title;
  header->sky = look->GetComponent<engine::Image>();
  header->land = strip->GetComponent<engine::Image>();
  Picture(&selector->pageStarsText->node(), "Star", "star", pal::kStar, kLeftMiddle, {-30, 0},
          {24, 24});
  Sized(&ArrowButton(turn, "NextPage", false, kCenter, {0, 0}, 64)->node(), {64, 64})
      ->node()
      .GetComponent<engine::Button>()
      ->onClick.Add(selector, &LevelSelector::NextPage);

  BuildCodeField(screen);
  Node* back = screen->Find("BackSlot");
  MenuButton(back ? back : screen, "BackButton", engine::Tr("BACK"), pal::kButtonBlue, {180, 68},
             30)
      ->onClick.Add(menu, &GameMenu::CloseLevelSelector);
}

void BuildTopBar(Node* frame, GameMenu* menu) {
  Node* bar = Panel(frame, "TopBar", kTop, {0, 0}, {516, 88}, {0.1f, 0.14f, 0.24f, 0.55f}, 0.5f);
  Sized(bar, {516, 88});
  auto* row = bar->AddComponent<engine::LayoutBox>();
  row->axis = engine::LayoutAxis::Row;
  row->spacing = 10;
  row->padding = {12, 0};

  Node* ad = Panel(bar, "RewardedAdButton", kCenter, {0, 0}, {196, 66}, pal::kButtonGreen, 0.5f);
  Sized(ad, {196, 66});
  auto* adRow = ad->AddComponent<engine::LayoutBox>();
  adRow->axis = engine::LayoutAxis::Row;
  adRow->spacing = 6;
  adRow->padding = {14, 0};
  menu->rewardedAdButton = ad->AddComponent<engine::Button>();
  menu->rewardedAdButton->focusOnlyByChoice = true;
  menu->rewardedAdButton->onClick.Add(menu, &GameMenu::WatchRewarededAd);
  // A play symbol: this button starts a video.
  Node* play = &Picture(ad, "PlayIcon", "circle", pal::kText, kCenter, {0, 0}, {44, 44})->node();
  Picture(play, "Arrow", "arrow", pal::kButtonGreen, kCenter, {2, 0}, {26, 26});
  MenuLabel(ad, "RewardText", "+" + std::to_string(menu->adsReward), 32, pal::kText, {0, 50});
  Picture(ad, "Star", "star", pal::kStar, kCenter, {0, 0}, {38, 38});

  Gap(bar, "Between", {0, 0});
  Picture(bar, "MoneyIcon", "star", pal::kStar, kCenter, {0, 0}, {48, 48});
  menu->moneyAmountText = Label(bar, "MoneyText", "0", 40, pal::kText, kCenter, {0, 0}, {92, 56},
                                engine::TextAlignment::MiddleLeft);
  Sized(menu->moneyAmountText, {60, 56}, {2, 0});
}

void BuildPopUp(Node* canvas, GameMenu* menu) {
  Node* root = Backdrop(canvas, "ShopPopUp", {0, 0, 0, 0.55f});
  auto* popUp = root->AddComponent<ShopPopUp>();
  menu->shopPopUp = popUp;
  Node* window = Panel(root, "Window", kCenter, {0, 0}, {440, 430}, pal::kPanelLight, 0.2f);
  window->AddComponent<engine::LayoutRoot>();
  auto* column = window->AddComponent<engine::LayoutBox>();
  column->spacing = 14;
  column->padding = {15, 24};
  Sized(window, {440, 0});
  popUp->messageText = MenuLabel(window, "MessageText", engine::Tr("Get that bike for:"), 34,
                                 pal::kTextDark, {410, 60});
  popUp->messageText->wrap = true;
  Node* price = &Row(window, "Price", 12)->node();
  Picture(price, "PriceStar", "star", pal::kStar, kCenter, {0, 0}, {70, 70});
  popUp->priceText = Label(price, "PriceText", "0", 66, pal::kTextDark, kCenter, {0, 0}, {130, 86},
                           engine::TextAlignment::MiddleLeft);
  Sized(popUp->priceText, {80, 86}, {2, 0});
  engine::Button* accept =
      MenuButton(window, "AcceptButton", engine::Tr("BUY"), pal::kButtonGreen, {280, 84}, 36);
  // Closing on accept: the window never offers a second purchase of the same vehicle.
  accept->onClick.Add(menu, &GameMenu::BuyTrain);
  accept->onClick.Add(popUp, &ShopPopUp::ClosePopUp);
  popUp->acceptButton = &accept->node();
  MenuButton(window, "CloseButton", engine::Tr("CLOSE"), pal::kButtonBlue, {280, 72}, 30)
      ->onClick.Add(popUp, &ShopPopUp::ClosePopUp);
  root->SetActive(false);
}

// Nearly opaque and added after the pop-up, so it hides the frame and the pop-up alike while it is
// shown.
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
  canvas->AddComponent<engine::Canvas>()->expand = true;
  // The bar over the screens, which take turns below it; the frame fits the window's safe area,
  // stepping down in size where it must. The pop-up and the loading overlay cover the canvas.
  Node* frame = Fill(canvas, "Frame");
  // On a very wide window the screens keep together in the middle instead of parting to the edges.
  frame->AddComponent<engine::LayoutRoot>()->maxWidth = 1200;
  frame->AddComponent<engine::LayoutBox>()->crossAlign = engine::LayoutAlign::Center;
  BuildTopBar(frame, menu);
  Node* screens = &Stack(frame, "Screens")->node();
  Sized(screens, {0, 0}, {-1, -1}, 1)->alignSelf = engine::LayoutAlign::Stretch;
  BuildMainScreen(screens, menu);
  BuildShop(screens, menu);
  BuildLevelSelector(screens, menuNode, menu, saver);
  BuildLevelEditor(screens, menu->mainScreenUI);
  auto* layout = frame->AddComponent<MenuLayout>();
  layout->canvas = canvas->GetComponent<engine::Canvas>();
  layout->turning = {menu->mainScreenUI, menu->levelSelectorUI, screens->Find("EditorUI")};
  auto* framing = camera->AddComponent<ShowroomFraming>();
  framing->camera = cam;
  framing->menu = menu;
  framing->stages = {menu->mainScreenUI->Find("Stage"), menu->shopUI->Find("Stage/Vehicle")};
  BuildPopUp(canvas, menu);
  BuildSettingsPanel(canvas);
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
