// Layout on the 540 x 960 reference screen; anchors keep it in place on other sizes.
#include "content/hud.h"

#include "content/hud_layout.h"
#include "content/palette.h"
#include "content/save_notice_banner.h"
#include "content/settings_ui.h"
#include "content/ui_kit.h"
#include "devtools/debug_canvas.h"
#include "engine/core/time.h"
#include "engine/framework/language_choice.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings_panel.h"
#include "engine/i18n/translation.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_dump.h"
#include "engine/ui/slider.h"
#include "flow/daily_share.h"
#include "flow/game_controller.h"
#include "flow/hint_controller.h"
#include "flow/moves_counter.h"
#include "flow/pause_menu.h"
#include "flow/stars_ui.h"
#include "flow/tap_to_play_button.h"
#include "flow/ui_controller.h"
#include "presentation/currency_particles_controller.h"

namespace railslide {

using engine::Node;
using engine::Vec2;
namespace pal = palette;
using namespace ui;

namespace {

// The lambda runs for each icon made from the template, so every flying star has its own image and
// its own behaviour pointing at it.
engine::Template CurrencyIcon() {
  return engine::Template("CurrencyIcon", [](Node& root) {
    root.AddComponent<engine::RectTransform>()->Pin(kCenter, {0, 0}, {44, 44});
    auto* image = root.AddComponent<engine::Image>();
    image->picture = "star";
    image->color = pal::kStar;
    // Icons cross the screen over buttons, and must not take the presses meant for those.
    image->raycastTarget = false;
    root.AddComponent<CurrencyParticleBehaviour>()->particleImage = image;
  });
}

// The shared backing of bars, notes and windows. See-through ones, such as the top bar, get that
// from the alpha of `color`; the function does not hide what it makes, so callers do that
// themselves.
Node* Panel(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
            engine::RGBA color) {
  Node* n = Rect(parent, name, anchor, offset, size);
  auto* image = n->AddComponent<engine::Image>();
  image->picture = "rounded";
  image->roundness = 0.25f;
  image->color = color;
  return n;
}

}  // namespace

GameHud BuildGameHud(engine::Scene& scene, GameController* flow, PlaySession* session) {
  Node* canvasNode = scene.CreateNode("Canvas");
  canvasNode->AddComponent<engine::Canvas>()->expand = true;
  auto* ui = canvasNode->AddComponent<UIController>();
  ui->session = session;
  ui->flow = flow;

  // --- the in-play display ---
  Node* game = Fill(canvasNode, "GamePanel");
  ui->gamePanel = game;
  // The bar and the buttons each form a group that the layout places for the window's shape; the
  // bar's column measures its texts.
  Node* top = &Stack(game, "TopGroup")->node();
  Node* topBar = Panel(top, "TopBar", kTop, {0, 0}, {520, 140}, {0.1f, 0.14f, 0.24f, 0.55f});
  auto* barColumn = topBar->AddComponent<engine::LayoutBox>();
  barColumn->spacing = 4;
  barColumn->padding = {18, 8};
  Sized(topBar, {500, 0});
  Node* heading = &Row(topBar, "Heading", 10)->node();
  Sized(heading, {0, 0})->alignSelf = engine::LayoutAlign::Stretch;
  ui->levelText = Label(heading, "LevelText", engine::Format(engine::Tr("LEVEL %d"), 1), 38,
                        pal::kText, kCenter, {0, 0}, {260, 56}, engine::TextAlignment::MiddleLeft);
  Sized(ui->levelText, {0, 56}, {2, 0});
  Gap(heading, "Between", {0, 56});
  // Where the star counter sits: it lies outside the in-play display (see below).
  Node* moneyRoom = Gap(heading, "MoneyRoom", {100, 56}, 0);
  // The money counter and the moves counter's logic stay live while the closing hides the game
  // panel: the currency icons fly to the counter then, and the result window needs its frame step.
  // The counter's group lies over the bar's room for it and moves with it.
  Node* money = Fill(canvasNode, "Money");
  Node* moneyGroup = &Row(money, "MoneyGroup", 8)->node();
  moneyGroup->AddComponent<engine::HeldBy>()->holder = topBar;
  Picture(moneyGroup, "MoneyIcon", "star", pal::kStar, kCenter, {0, 0}, {46, 46});
  ui->endCurrencyTransform = moneyGroup->Find("MoneyIcon");
  ui->currentMoneyText = Label(moneyGroup, "MoneyText", "0", 38, pal::kText, kCenter, {0, 0},
                               {100, 56}, engine::TextAlignment::MiddleLeft);
  Sized(ui->currentMoneyText, {40, 56}, {2, 0});

  auto* moves = canvasNode->CreateChild("MovesCounter")->AddComponent<MovesCounter>();
  moves->session = session;
  moves->flow = flow;
  moves->ui = ui;
  ui->moves = moves;
  moves->movesCounterText =
      Label(topBar, "MovesText", "0/0", 30, pal::kText, kCenter, {0, 0}, {200, 40});
  Sized(moves->movesCounterText, {0, 40}, {2, 0});
  Node* sliderNode = Rect(topBar, "MovesSlider", kCenter, {0, 0}, {360, 16});
  Sized(sliderNode, {360, 16});
  moves->movesSlider = sliderNode->AddComponent<engine::Slider>();
  moves->movesSlider->fillColor = pal::kButtonGreen;

  // Two rows of buttons in portrait, turned into columns beside the board in landscape. The
  // restart button's place is kept while it hides, so the others never shift.
  Node* bottom = &Column(game, "BottomGroup", 10)->node();
  const auto button = [](Node* parent, const char* name, const std::string& caption, Vec2 size,
                         engine::RGBA colour, float fontSize) {
    return Sized(TextButton(parent, name, caption, colour, kCenter, {0, 0}, size, fontSize), size,
                 {size.y * 0.25f + 12, 6});
  };
  Node* extraRow = &Row(bottom, "ExtraRow", 10)->node();
  Sized(extraRow, {0, 0})->alignSelf = engine::LayoutAlign::Stretch;
  Node* mainRow = &Row(bottom, "MainRow", 10)->node();
  Sized(mainRow, {0, 0})->alignSelf = engine::LayoutAlign::Stretch;
  Node* reloadSlot = &Stack(mainRow, "ReloadSlot")->node();
  Gap(reloadSlot, "Room", {170, 70}, 0);
  engine::Button* reload =
      button(reloadSlot, "ReloadButton", engine::Tr("RESTART"), {170, 70}, pal::kButtonBlue, 26);
  reload->onClick.Add(ui, &UIController::ReloadButton);
  ui->reloadButton = &reload->node();
  ui->reloadButton->SetActive(false);  // hidden while the tap-to-play overlay is up
  Gap(mainRow, "Before", {0, 0});
  Node* gearSlot = &Stack(mainRow, "GearSlot")->node();
  Gap(mainRow, "After", {0, 0});
  engine::Button* menu =
      button(mainRow, "MainMenuButton", engine::Tr("MENU"), {170, 70}, pal::kButtonBlue, 26);
  menu->onClick.Add(ui, &UIController::MainMenu);
  engine::Button* undo =
      button(extraRow, "UndoButton", engine::Tr("UNDO"), {170, 64}, pal::kButtonBlue, 24);
  undo->onClick.Add(ui, &UIController::UndoButton);

  // --- the hint: above the menu button, clear of the developer panel ---
  auto* hints = canvasNode->CreateChild("Hints")->AddComponent<HintController>();
  hints->session = session;
  hints->moves = moves;
  hints->ui = ui;
  ui->hints = hints;
  Gap(extraRow, "Spare", {0, 0});
  engine::Button* hintButton =
      button(extraRow, "HintButton", engine::Tr("HINT"), {170, 64}, pal::kButtonGreen, 24);
  // The price reads as a price, as the shop's do: a star and the number, beside the word.
  hintButton->node().Find("Caption")->GetComponent<engine::RectTransform>()->Pin(kCenter, {-26, 0},
                                                                                 {84, 64});
  Picture(&hintButton->node(), "PriceStar", "star", pal::kStar, kCenter, {30, 1}, {28, 28});
  Label(&hintButton->node(), "Price", std::to_string(kHintPrice), 24, pal::kText, kCenter, {57, 0},
        {26, 40});
  hintButton->onClick.Add(hints, &HintController::RequestHint);
  Node* refusal = Panel(canvasNode, "HintRefusal", kCenter, {0, -40}, {460, 300}, pal::kPanelLight);
  hints->refusalPanel = refusal;
  hints->refusalText =
      Label(refusal, "RefusalText", "", 28, pal::kTextDark, kTop, {0, -15}, {420, 100});
  hints->refusalText->wrap = true;
  engine::Button* extra = TextButton(refusal, "MoreMoves", engine::TrN("+%d MOVE", "+%d MOVES", 5),
                                     pal::kButtonGreen, kCenter, {0, -10}, {300, 70}, 30);
  extra->onClick.Add(hints, &HintController::MoreMovesFromRefusal);
  hints->moreMovesButton = &extra->node();
  TextButton(refusal, "Restart", engine::Tr("RESTART"), pal::kButtonBlue, kBottom, {0, 25},
             {300, 70}, 30)
      ->onClick.Add(hints, &HintController::RestartFromRefusal);
  refusal->SetActive(false);
  Node* offer =
      Panel(canvasNode, "HintVideoOffer", kCenter, {0, -40}, {460, 300}, pal::kPanelLight);
  hints->videoOffer = offer;
  Label(offer, "OfferText",
        engine::TrN("A hint costs %d star. Watch a video for a free hint?",
                    "A hint costs %d stars. Watch a video for a free hint?", kHintPrice),
        28, pal::kTextDark, kTop, {0, -15}, {420, 100})
      ->wrap = true;
  engine::Button* watch = TextButton(offer, "Watch", engine::Tr("WATCH VIDEO"), pal::kButtonGreen,
                                     kCenter, {0, -10}, {300, 70}, 30);
  watch->onClick.Add(hints, &HintController::WatchVideoForHint);
  watch->focusOnlyByChoice = true;
  TextButton(offer, "Close", engine::Tr("CLOSE"), pal::kButtonBlue, kBottom, {0, 25}, {300, 70}, 30)
      ->onClick.Add(hints, &HintController::CloseVideoOffer);
  offer->SetActive(false);

  // --- tap-to-play overlay and tutorials ---
  Node* overlay = Fill(canvasNode, "TapToPlay");
  ui->menuPanel = overlay;
  overlay->AddComponent<TapToPlayButton>()->flow = flow;
  // In free room beside the board, so the rider waiting at its station stays in sight.
  Node* tapPanel = Panel(overlay, "Shade", kCenter, {0, 0}, {440, 108}, {0.1f, 0.14f, 0.24f, 0.7f});
  auto* shadeColumn = tapPanel->AddComponent<engine::LayoutBox>();
  shadeColumn->padding = {16, 8};
  Sized(tapPanel, {440, 0});
  Sized(Label(tapPanel, "TapText", engine::Tr("TAP TO PLAY"), 46, pal::kText, kCenter, {0, 0},
              {440, 60}),
        {0, 60}, {2, 0});
  Sized(Label(tapPanel, "HintText", engine::Tr("swipe a tile into the empty slot"), 20,
              {0.85f, 0.9f, 1, 1}, kCenter, {0, 0}, {440, 30}),
        {0, 30}, {2, 0});

  const auto tutorial = [&](const char* name, const char* icon, const char* picture,
                            engine::RGBA tint, const char* textName, const std::string& text) {
    Node* panel = Panel(canvasNode, name, kCenter, {0, 0}, {460, 90}, pal::kPanel);
    // A tip takes no press: the one that closes the overlay goes through it.
    panel->GetComponent<engine::Image>()->raycastTarget = false;
    auto* row = panel->AddComponent<engine::LayoutBox>();
    row->axis = engine::LayoutAxis::Row;
    row->spacing = 14;
    row->padding = {20, 8};
    Picture(panel, icon, picture, tint, kCenter, {0, 0}, {50, 50});
    Sized(Label(panel, textName, text, 24, pal::kText, kCenter, {0, 0}, {360, 80}), {0, 60},
          {2, 0});
    panel->SetActive(false);
    return panel;
  };
  ui->goldTutorialPanel = tutorial("GoldTutorial", "GoldIcon", "star", pal::kStar, "GoldText",
                                   engine::Tr("Rails through every gold bar!"));
  ui->minesTutorialPanel = tutorial("MinesTutorial", "MineIcon", "ring", {0.8f, 0.8f, 0.85f, 1},
                                    "MinesText", engine::Tr("In one tunnel, out the other!"));
  Node* gold = ui->goldTutorialPanel;
  Node* mines = ui->minesTutorialPanel;

  // --- level-complete banner ---
  // Three lines, each with a box of its own and a margin inside the banner's edge.
  Node* banner = Panel(canvasNode, "LevelComplete", kCenter, {0, 250}, {420, 190},
                       {0.98f, 0.62f, 0.18f, 0.95f});
  ui->levelCompletePanel = banner->AddComponent<engine::AlphaGroup>();
  Node* texts = &Column(banner, "Texts", 0)->node();
  texts->GetComponent<engine::RectTransform>()->Stretch();
  ui->levelCompleteText =
      Label(texts, "LevelCompleteText", engine::Format(engine::Tr("LEVEL %d"), 1), 40, pal::kText,
            kCenter, {0, 0}, {380, 56});
  Sized(ui->levelCompleteText, {0, 50}, {2, 0});
  Sized(Label(texts, "CompleteText", engine::Tr("COMPLETE!"), 44, pal::kText, kCenter, {0, 0},
              {380, 60}),
        {0, 56}, {2, 0});
  ui->levelCompleteBestText =
      Label(texts, "BestText", "", 22, pal::kText, kCenter, {0, 0}, {400, 28});
  Sized(&ui->levelCompleteBestText->node(), {0, 30}, {2, 0})->maxSize = {390, 0};
  Node* sparkle = Rect(banner, "Sparkle", kCenter, {0, 0}, {420, 190});
  for (int i = 0; i < 4; ++i) {
    Picture(sparkle, "Spark", "star", pal::kStar, kCenter,
            {-190.0f + 126.0f * static_cast<float>(i), 110}, {34, 34});
  }
  sparkle->SetActive(false);
  ui->levelCompleteParticle = sparkle;
  banner->SetActive(false);

  // --- result window ---
  Node* window = Panel(canvasNode, "ResultWindow", kCenter, {0, -40}, {460, 400}, pal::kPanelLight);
  moves->window = window;
  moves->resultText =
      Label(window, "ResultText", "", 30, pal::kTextDark, kTop, {0, -15}, {420, 70});
  moves->resultText->wrap = true;
  Node* win1 = Fill(window, "Failed");
  moves->win1 = win1;
  moves->moreMovesButton = TextButton(win1, "MoreMoves", engine::TrN("+%d MOVE", "+%d MOVES", 5),
                                      pal::kButtonGreen, kCenter, {0, -10}, {300, 80}, 32);
  moves->moreMovesButton->onClick.Add(moves, &MovesCounter::WatchAdForMoreMoves);
  // The third way on: take the last move back and try another.
  TextButton(win1, "Restart", engine::Tr("RESTART"), pal::kButtonBlue, kBottom, {-108, 30},
             {205, 80}, 28)
      ->onClick.Add(moves, &MovesCounter::RestartLevel);
  TextButton(win1, "Undo", engine::Tr("UNDO"), pal::kButtonBlue, kBottom, {108, 30}, {205, 80}, 28)
      ->onClick.Add(moves, &MovesCounter::UndoFromFailure);
  Node* win2 = Fill(window, "Completed");
  moves->win2 = win2;
  // Only a completed level shows stars; they stand clear of SHOW THE BEST below them.
  Node* starsNode = Rect(win2, "Stars", kCenter, {0, 30}, {360, 110});
  moves->starsPanel = starsNode->AddComponent<StarsUI>();
  Node* starNodes[3];
  for (int i = 0; i < 3; ++i) {
    const Vec2 at{-110.0f + 110.0f * static_cast<float>(i), i == 1 ? 12.0f : 0.0f};
    // The earned star covers its empty place.
    Node* place =
        &Picture(starsNode, "EmptyStar", "star", pal::kStarEmpty, kCenter, at, {96, 96})->node();
    starNodes[i] = &Picture(place, "Star", "star", pal::kStar, kCenter, {0, 0}, {96, 96})->node();
  }
  moves->starsPanel->star_1 = moves->star1 = starNodes[0];
  moves->starsPanel->star_2 = moves->star2 = starNodes[1];
  moves->starsPanel->star_3 = moves->star3 = starNodes[2];
  engine::Button* next =
      TextButton(win2, "Next", engine::Tr("NEXT"), pal::kButton, kBottom, {0, 30}, {300, 80}, 32);
  next->defaultFocus = true;
  next->onClick.Add(moves, &MovesCounter::NextLevel);
  moves->nextText = next->node().Find("Caption")->GetComponent<engine::Text>();
  engine::Button* replayBest = TextButton(win2, "ReplayBest", engine::Tr("SHOW THE BEST"),
                                          pal::kButtonBlue, kBottom, {0, 120}, {260, 44}, 22);
  replayBest->onClick.Add(hints, &HintController::ReplayBest);
  auto* share = win2->AddComponent<DailyShare>();
  share->moves = moves;
  share->besideButton = replayBest;
  share->shareButton = TextButton(win2, "Share", engine::Tr("SHARE"), pal::kButtonGreen, kBottom,
                                  {112, 120}, {204, 44}, 22);
  share->shareButton->onClick.Add(share, &DailyShare::Share);
  share->feedback = moves->resultText;
  ui->startCurrencyTransform = starsNode;
  win1->SetActive(false);
  win2->SetActive(false);
  window->SetActive(false);

  // --- feedback pop-up and the developer panel ---
  Node* feedback = Panel(canvasNode, "Feedback", kCenter, {0, 0}, {400, 120}, pal::kPanel);
  ui->feedbackText =
      Label(feedback, "FeedbackText", "", 26, pal::kText, kCenter, {0, 0}, {380, 110});
  ui->feedbackPopUp = feedback;

  Node* dev = Panel(canvasNode, "DevPanel", kBottom, {0, 103}, {500, 64}, {0, 0, 0, 0.5f});
  const char* devCaptions[] = {"<", ">", "0", "SKIP", "x"};
  for (int i = 0; i < 5; ++i) {
    engine::Button* b =
        TextButton(dev, devCaptions[i], devCaptions[i], {0.3f, 0.3f, 0.35f, 1}, kCenter,
                   {-200.0f + 100.0f * static_cast<float>(i), 0}, {88, 56}, 24);
    switch (i) {
      case 0:
        b->onClick.Add(ui, &UIController::PrevLevelButton);
        break;
      case 1:
        b->onClick.Add(ui, &UIController::NextLevelButton);
        break;
      case 2:
        b->onClick.Add(ui, &UIController::ResetProgressButton);
        break;
      case 3:
        b->onClick.Add(flow, &GameController::SkipLevel);
        break;
      default:
        b->onClick.Add(ui, &UIController::HideDevPanelButton);
        break;
    }
  }
  dev->SetActive(engine::Time::isDevelopmentBuild());
  ui->devPanel = dev;

  // --- pause menu (Esc in play), with the key help ---
  Node* pause = Fill(canvasNode, "Pause");
  pause->AddComponent<engine::Image>()->color = {0.02f, 0.04f, 0.1f, 0.45f};
  // On the canvas, not the hidden pop-up, so that it hears Esc in play.
  auto* pauseMenu = canvasNode->AddComponent<PauseMenu>();
  pauseMenu->panel = pause;
  pauseMenu->movesCounter = moves;
  pauseMenu->ui = ui;
  pauseMenu->flow = flow;
  Node* pauseWindow = Panel(pause, "PauseWindow", kCenter, {0, 0}, {420, 560}, pal::kPanel);
  Label(pauseWindow, "Title", engine::Tr("PAUSED"), 36, pal::kText, kTop, {0, -18}, {380, 50});
  engine::Button* resume = TextButton(pauseWindow, "Resume", engine::Tr("RESUME"), pal::kButton,
                                      kTop, {0, -80}, {300, 62}, 28);
  resume->defaultFocus = true;
  resume->onClick.Add(pauseMenu, &PauseMenu::ResumeButton);
  TextButton(pauseWindow, "Restart", engine::Tr("RESTART"), pal::kButtonBlue, kTop, {0, -152},
             {300, 62}, 28)
      ->onClick.Add(pauseMenu, &PauseMenu::RestartButton);
  TextButton(pauseWindow, "Settings", engine::Tr("SETTINGS"), pal::kButtonBlue, kTop, {0, -224},
             {300, 62}, 28)
      ->onClick.Add(pauseMenu, &PauseMenu::SettingsButton);
  TextButton(pauseWindow, "Menu", engine::Tr("MENU"), pal::kButtonBlue, kTop, {0, -296}, {300, 62},
             28)
      ->onClick.Add(pauseMenu, &PauseMenu::MenuButton);
  const engine::RGBA helpInk{0.85f, 0.9f, 1, 1};
  Label(pauseWindow, "HelpSlide", engine::Tr("Arrows or W A S D: slide a tile"), 20, helpInk, kTop,
        {0, -380}, {400, 28});
  Label(pauseWindow, "HelpFocus", engine::Tr("Tab or arrows: choose a button"), 20, helpInk, kTop,
        {0, -410}, {400, 28});
  Label(pauseWindow, "HelpPress", engine::Tr("Enter or Space: press it"), 20, helpInk, kTop,
        {0, -440}, {400, 28});
  Label(pauseWindow, "HelpBack", engine::Tr("Esc: back, pause"), 20, helpInk, kTop, {0, -470},
        {400, 28});
  Label(pauseWindow, "HelpScreen", engine::Tr("F11: full screen"), 20, helpInk, kTop, {0, -500},
        {400, 28});
  pause->SetActive(false);

  // --- settings: the gear opens the panel the menu shares ---
  engine::SettingsPanel* panel = BuildSettingsPanel(canvasNode);
  Node* settings = &panel->node();
  engine::Button* gear =
      IconButton(gearSlot, "SettingsButton", "gear", pal::kButtonBlue, kCenter, {0, 0}, 72);
  Sized(gear, {72, 72});
  gear->onClick.Add(panel, &engine::SettingsPanel::Toggle);

  auto* layout = canvasNode->AddComponent<HudLayout>();
  layout->canvas = canvasNode->GetComponent<engine::Canvas>();
  layout->topGroup = top;
  layout->moneyGroup = moneyGroup;
  layout->bottomGroup = bottom;
  layout->topBar = topBar;
  layout->moneyRoom = moneyRoom;
  layout->levelText = &ui->levelText->node();
  layout->buttonRows = {extraRow, mainRow};
  layout->tapPanel = tapPanel;
  layout->popUps = {{window, -40},    {settings, 0},  {feedback, 0},
                    {pauseWindow, 0}, {refusal, -40}, {offer, -40}};
  layout->banner = banner;
  layout->tutorials = {gold, mines};
  layout->overlay = overlay;
  layout->Apply();

  // --- the frame-rate overlay (development builds only; it removes itself otherwise) ---
  Node* debugNode = scene.CreateNode("DebugCanvas");
  auto* debugCanvas = debugNode->AddComponent<engine::Canvas>();
  debugCanvas->sortingOrder = 10;
  debugCanvas->SetEnabled(false);
  auto* fpsOverlay = debugNode->AddComponent<DebugCanvas>();
  fpsOverlay->thisCanvas = debugCanvas;
  fpsOverlay->fpsText = Label(debugNode, "Fps", "FPS: ", 20, {0, 1, 0, 1}, kTopLeft, {5, -156},
                              {130, 28}, engine::TextAlignment::MiddleLeft);

  // --- flying currency ---
  auto* currency = canvasNode->AddComponent<CurrencyParticlesController>();
  currency->particleTemplate = CurrencyIcon();
  currency->canvas = canvasNode;
  ui->currencyParticles = currency;

  AddSaveNoticeBanner(canvasNode);
  return {ui, moves, hints, layout, pauseMenu};
}

void WireBoard(const GameHud& hud, LevelController* board) {
  hud.ui->board = board;
  hud.moves->board = board;
  hud.hints->board = board;
  hud.pause->board = board;
}

}  // namespace railslide
