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
#include "engine/ui/slider.h"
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

engine::Template CurrencyIcon() {
  return engine::Template("CurrencyIcon", [](Node& root) {
    root.AddComponent<engine::RectTransform>()->Pin(kCenter, {0, 0}, {44, 44});
    auto* image = root.AddComponent<engine::Image>();
    image->picture = "star";
    image->color = pal::kStar;
    image->raycastTarget = false;
    root.AddComponent<CurrencyParticleBehaviour>()->particleImage = image;
  });
}

Node* Panel(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
            engine::RGBA color) {
  Node* n = Rect(parent, name, anchor, offset, size);
  auto* image = n->AddComponent<engine::Image>();
  image->picture = "rounded";
  image->roundness = 0.25f;
  image->color = color;
  return n;
}

Node* BuildBanner(Node* canvasNode, UIController* ui) {
  // --- level-complete banner ---
  // Three lines, each with a box of its own and a margin inside the banner's edge.
  Node* banner = Panel(canvasNode, "LevelComplete", kCenter, {0, 250}, {420, 190},
                       {0.98f, 0.62f, 0.18f, 0.95f});
  ui->levelCompletePanel = banner->AddComponent<engine::AlphaGroup>();
  ui->levelCompleteText =
      Label(banner, "LevelCompleteText", engine::Format(engine::Tr("LEVEL %d"), 1), 40, pal::kText,
            kCenter, {0, 50}, {380, 50});
  Label(banner, "CompleteText", engine::Tr("COMPLETE!"), 44, pal::kText, kCenter, {0, -2},
        {380, 52});
  ui->levelCompleteBestText =
      Label(banner, "BestText", "", 22, pal::kText, kCenter, {0, -58}, {390, 30});
  Node* sparkle = Rect(banner, "Sparkle", kCenter, {0, 0}, {420, 190});
  for (int i = 0; i < 4; ++i) {
    Picture(sparkle, "Spark", "star", pal::kStar, kCenter,
            {-190.0f + 126.0f * static_cast<float>(i), 110}, {34, 34});
  }
  sparkle->SetActive(false);
  ui->levelCompleteParticle = sparkle;
  banner->SetActive(false);
  return banner;
}

Node* BuildResultWindow(Node* canvasNode, UIController* ui, MovesCounter* moves,
                        HintController* hints) {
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
    Picture(starsNode, "EmptyStar", "star", pal::kStarEmpty, kCenter, at, {96, 96});
    starNodes[i] = &Picture(starsNode, "Star", "star", pal::kStar, kCenter, at, {96, 96})->node();
  }
  moves->starsPanel->star_1 = moves->star1 = starNodes[0];
  moves->starsPanel->star_2 = moves->star2 = starNodes[1];
  moves->starsPanel->star_3 = moves->star3 = starNodes[2];
  engine::Button* next =
      TextButton(win2, "Next", engine::Tr("NEXT"), pal::kButton, kBottom, {0, 30}, {300, 80}, 32);
  next->defaultFocus = true;
  next->onClick.Add(moves, &MovesCounter::NextLevel);
  moves->nextText = next->node().Find("Caption")->GetComponent<engine::Text>();
  TextButton(win2, "ReplayBest", engine::Tr("SHOW THE BEST"), pal::kButtonBlue, kBottom, {0, 120},
             {260, 44}, 22)
      ->onClick.Add(hints, &HintController::ReplayBest);
  ui->startCurrencyTransform = starsNode;
  win1->SetActive(false);
  win2->SetActive(false);
  window->SetActive(false);
  return window;
}

Node* BuildFeedbackAndDevPanel(Node* canvasNode, UIController* ui, GameController* flow) {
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
  return feedback;
}

PauseMenu* BuildPauseMenu(Node* canvasNode, UIController* ui, MovesCounter* moves,
                          GameController* flow) {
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
  Label(pauseWindow, "HelpUndo", engine::Tr("Z or Backspace: take back a move"), 20, helpInk, kTop,
        {0, -350}, {400, 28});
  Label(pauseWindow, "HelpFocus", engine::Tr("Tab or arrows: choose a button"), 20, helpInk, kTop,
        {0, -410}, {400, 28});
  Label(pauseWindow, "HelpPress", engine::Tr("Enter or Space: press it"), 20, helpInk, kTop,
        {0, -440}, {400, 28});
  Label(pauseWindow, "HelpBack", engine::Tr("Esc: back, pause"), 20, helpInk, kTop, {0, -470},
        {400, 28});
  Label(pauseWindow, "HelpScreen", engine::Tr("F11: full screen"), 20, helpInk, kTop, {0, -500},
        {400, 28});
  pause->SetActive(false);
  return pauseMenu;
}

void BuildHintPanels(Node* canvasNode, HintController* hints,
                     std::vector<HudLayout::PopUp>& popUps) {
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
  popUps.push_back({refusal, -40});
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
  popUps.push_back({offer, -40});
}

Node* BuildOverlayAndTutorials(Node* canvasNode, UIController* ui, GameController* flow) {
  // --- tap-to-play overlay and tutorials ---
  Node* overlay = Fill(canvasNode, "TapToPlay");
  ui->menuPanel = overlay;
  overlay->AddComponent<TapToPlayButton>()->flow = flow;
  // Low enough that the rider waiting under the board's bottom row stays in sight on a phone.
  Panel(overlay, "Shade", kBottom, {0, 10}, {440, 108}, {0.1f, 0.14f, 0.24f, 0.7f});
  Label(overlay, "TapText", engine::Tr("TAP TO PLAY"), 46, pal::kText, kBottom, {0, 52}, {440, 60});
  Label(overlay, "HintText", engine::Tr("swipe a tile into the empty slot"), 20,
        {0.85f, 0.9f, 1, 1}, kBottom, {0, 22}, {440, 30});

  Node* gold = Panel(canvasNode, "GoldTutorial", kTop, {0, -170}, {460, 90}, pal::kPanel);
  Picture(gold, "GoldIcon", "star", pal::kStar, kTopLeft, {25, -20}, {50, 50});
  Label(gold, "GoldText", engine::Tr("Route the rails through\nevery gold bar!"), 24, pal::kText,
        kCenter, {30, 0}, {360, 80});
  gold->SetActive(false);
  ui->goldTutorialPanel = gold;
  Node* mines = Panel(canvasNode, "MinesTutorial", kTop, {0, -170}, {460, 90}, pal::kPanel);
  Picture(mines, "MineIcon", "ring", {0.8f, 0.8f, 0.85f, 1}, kTopLeft, {25, -20}, {50, 50});
  Label(mines, "MinesText", engine::Tr("Dive into one tunnel,\ncome up at the other!"), 24,
        pal::kText, kCenter, {30, 0}, {360, 80});
  mines->SetActive(false);
  ui->minesTutorialPanel = mines;
  return overlay;
}

void BuildFrameRateOverlay(engine::Scene& scene) {
  // --- the frame-rate overlay (development builds only; it removes itself otherwise) ---
  Node* debugNode = scene.CreateNode("DebugCanvas");
  auto* debugCanvas = debugNode->AddComponent<engine::Canvas>();
  debugCanvas->sortingOrder = 10;
  debugCanvas->SetEnabled(false);
  auto* fpsOverlay = debugNode->AddComponent<DebugCanvas>();
  fpsOverlay->thisCanvas = debugCanvas;
  fpsOverlay->fpsText = Label(debugNode, "Fps", "FPS: ", 20, {0, 1, 0, 1}, kTopLeft, {5, -156},
                              {130, 28}, engine::TextAlignment::MiddleLeft);
}

void BuildCurrencyFlight(Node* canvasNode, UIController* ui) {
  // --- flying currency ---
  auto* currency = canvasNode->AddComponent<CurrencyParticlesController>();
  currency->particleTemplate = CurrencyIcon();
  currency->canvas = canvasNode;
  ui->currencyParticles = currency;
}

// The bar: level, stars and moves.
void BuildBars(Node* canvasNode, Node* game, UIController* ui, MovesCounter* moves,
               HudLayout* layout) {
  Node* top = layout->topGroup = Rect(game, "TopGroup", kTop, {}, {});
  layout->topBar = Panel(top, "TopBar", kTop, {}, {}, {0.1f, 0.14f, 0.24f, 0.55f});
  ui->levelText = Label(top, "LevelText", engine::Format(engine::Tr("LEVEL %d"), 1), 38, pal::kText,
                        kTopLeft, {}, {}, engine::TextAlignment::MiddleLeft);
  layout->levelText = &ui->levelText->node();
  // The money counter and the moves counter's logic stay live while the closing hides the game
  // panel: the currency icons fly to the counter then, and the result window needs its frame step.
  // The counter's group lies over the bar's and moves with it.
  Node* money = Fill(canvasNode, "Money");
  Node* moneyGroup = layout->moneyGroup = Rect(money, "MoneyGroup", kTop, {}, {});
  layout->moneyIcon = ui->endCurrencyTransform =
      &Picture(moneyGroup, "MoneyIcon", "star", pal::kStar, kTopRight, {}, {})->node();
  ui->currentMoneyText = Label(moneyGroup, "MoneyText", "0", 38, pal::kText, kTopRight, {}, {},
                               engine::TextAlignment::MiddleLeft);
  layout->moneyText = &ui->currentMoneyText->node();
  moves->movesCounterText = Label(top, "MovesText", "0/0", 30, pal::kText, kTop, {}, {});
  layout->movesText = &moves->movesCounterText->node();
  layout->movesSlider = Rect(top, "MovesSlider", kTop, {}, {});
  moves->movesSlider = layout->movesSlider->AddComponent<engine::Slider>();
  moves->movesSlider->fillColor = pal::kButtonGreen;
}

}  // namespace

GameHud BuildGameHud(engine::Scene& scene, GameController* flow, PlaySession* session) {
  Node* canvasNode = scene.CreateNode("Canvas");
  canvasNode->AddComponent<engine::Canvas>();
  auto* ui = canvasNode->AddComponent<UIController>();
  ui->session = session;
  ui->flow = flow;
  auto* moves = canvasNode->CreateChild("MovesCounter")->AddComponent<MovesCounter>();
  moves->session = session;
  moves->flow = flow;
  moves->ui = ui;
  ui->moves = moves;
  auto* hints = canvasNode->CreateChild("Hints")->AddComponent<HintController>();
  hints->session = session;
  hints->moves = moves;
  hints->ui = ui;
  ui->hints = hints;
  auto* layout = canvasNode->AddComponent<HudLayout>();
  layout->canvas = canvasNode->GetComponent<engine::Canvas>();

  // --- the in-play display: where its bars and buttons stand is the layout's to say ---
  Node* game = Fill(canvasNode, "GamePanel");
  ui->gamePanel = game;
  // The bar and the buttons each form a group that the layout places for the window's shape.
  BuildBars(canvasNode, game, ui, moves, layout);
  Node* bottom = layout->bottomGroup = Rect(game, "BottomGroup", kBottom, {}, {});
  engine::Button* reload = TextButton(bottom, "ReloadButton", engine::Tr("RESTART"),
                                      pal::kButtonBlue, kBottomLeft, {}, {170, 70}, 26);
  reload->onClick.Add(ui, &UIController::ReloadButton);
  layout->reloadButton = ui->reloadButton = &reload->node();
  ui->reloadButton->SetActive(false);  // hidden while the tap-to-play overlay is up
  engine::Button* menu = TextButton(bottom, "MainMenuButton", engine::Tr("MENU"), pal::kButtonBlue,
                                    kBottomRight, {}, {170, 70}, 26);
  menu->onClick.Add(ui, &UIController::MainMenu);
  layout->menuButton = &menu->node();
  engine::Button* undo = TextButton(bottom, "UndoButton", engine::Tr("UNDO"), pal::kButtonBlue,
                                    kBottomLeft, {}, {170, 64}, 24);
  undo->onClick.Add(ui, &UIController::UndoButton);
  layout->undoButton = &undo->node();
  engine::Button* hintButton = TextButton(bottom, "HintButton", engine::Tr("HINT"),
                                          pal::kButtonGreen, kBottomRight, {}, {170, 64}, 24);
  // The price reads as a price, as the shop's do: a star and the number, beside the word.
  hintButton->node().Find("Caption")->GetComponent<engine::RectTransform>()->Pin(kCenter, {-26, 0},
                                                                                 {84, 64});
  Picture(&hintButton->node(), "PriceStar", "star", pal::kStar, kCenter, {30, 1}, {28, 28});
  Label(&hintButton->node(), "Price", std::to_string(kHintPrice), 24, pal::kText, kCenter, {57, 0},
        {26, 40});
  hintButton->onClick.Add(hints, &HintController::RequestHint);
  layout->hintButton = &hintButton->node();
  engine::Button* gear =
      IconButton(bottom, "SettingsButton", "gear", pal::kButtonBlue, kBottom, {}, 72);
  layout->settingsButton = &gear->node();

  // --- over the board ---
  BuildHintPanels(canvasNode, hints, layout->popUps);
  layout->overlay = BuildOverlayAndTutorials(canvasNode, ui, flow);
  Node* banner = BuildBanner(canvasNode, ui);
  layout->topNotes = {banner, ui->goldTutorialPanel, ui->minesTutorialPanel};
  layout->banner = banner;
  layout->resultWindow = BuildResultWindow(canvasNode, ui, moves, hints);
  layout->popUps.push_back({layout->resultWindow, -40});
  layout->popUps.push_back({BuildFeedbackAndDevPanel(canvasNode, ui, flow), 0});
  PauseMenu* pauseMenu = BuildPauseMenu(canvasNode, ui, moves, flow);
  layout->popUps.push_back({pauseMenu->panel->Find("PauseWindow"), 0});
  // --- settings, over everything: the gear opens the panel of sound, vibration and the player's
  // options ---
  engine::SettingsPanel* panel = BuildSettingsPanel(canvasNode);
  gear->onClick.Add(panel, &engine::SettingsPanel::Toggle);
  layout->popUps.push_back({&panel->node(), 0});
  layout->Apply();

  BuildFrameRateOverlay(scene);
  BuildCurrencyFlight(canvasNode, ui);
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
