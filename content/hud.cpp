// Layout on the 540 x 960 reference screen; anchors keep it in place on other sizes.
#include "content/hud.h"

#include "content/hud_layout.h"
#include "content/palette.h"
#include "content/save_notice_banner.h"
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

}  // namespace

GameHud BuildGameHud(engine::Scene& scene, GameController* flow, PlaySession* session) {
  Node* canvasNode = scene.CreateNode("Canvas");
  canvasNode->AddComponent<engine::Canvas>();
  auto* ui = canvasNode->AddComponent<UIController>();
  ui->session = session;
  ui->flow = flow;

  // --- the in-play display ---
  Node* game = Fill(canvasNode, "GamePanel");
  ui->gamePanel = game;
  // The bar and the buttons each form a group that the layout places for the window's shape.
  Node* top = Rect(game, "TopGroup", kTop, {0, 0}, {540, 150});
  Node* topBar = Panel(top, "TopBar", kTop, {0, -8}, {520, 140}, {0.1f, 0.14f, 0.24f, 0.55f});
  ui->levelText = Label(top, "LevelText", engine::Format(engine::Tr("LEVEL %d"), 1), 38, pal::kText,
                        kTopLeft, {35, -17}, {260, 56}, engine::TextAlignment::MiddleLeft);
  // The money counter and the moves counter's logic stay live while the closing hides the game
  // panel: the currency icons fly to the counter then, and the result window needs its frame step.
  // The counter's group lies over the bar's and moves with it.
  Node* money = Fill(canvasNode, "Money");
  Node* moneyGroup = Rect(money, "MoneyGroup", kTop, {0, 0}, {540, 150});
  Picture(moneyGroup, "MoneyIcon", "star", pal::kStar, kTopRight, {-117, -22}, {46, 46});
  ui->endCurrencyTransform = moneyGroup->Find("MoneyIcon");
  ui->currentMoneyText = Label(moneyGroup, "MoneyText", "0", 38, pal::kText, kTopRight, {-10, -17},
                               {100, 56}, engine::TextAlignment::MiddleLeft);

  auto* moves = canvasNode->CreateChild("MovesCounter")->AddComponent<MovesCounter>();
  moves->session = session;
  moves->flow = flow;
  moves->ui = ui;
  ui->moves = moves;
  moves->movesCounterText =
      Label(top, "MovesText", "0/0", 30, pal::kText, kTop, {0, -80}, {200, 40});
  Node* sliderNode = Rect(top, "MovesSlider", kTop, {0, -127}, {360, 16});
  moves->movesSlider = sliderNode->AddComponent<engine::Slider>();
  moves->movesSlider->fillColor = pal::kButtonGreen;

  Node* bottom = Rect(game, "BottomGroup", kBottom, {0, 0}, {540, 100});
  engine::Button* reload = TextButton(bottom, "ReloadButton", engine::Tr("RESTART"),
                                      pal::kButtonBlue, kBottomLeft, {20, 25}, {170, 70}, 26);
  reload->onClick.Add(ui, &UIController::ReloadButton);
  ui->reloadButton = &reload->node();
  ui->reloadButton->SetActive(false);  // hidden while the tap-to-play overlay is up
  engine::Button* menu = TextButton(bottom, "MainMenuButton", engine::Tr("MENU"), pal::kButtonBlue,
                                    kBottomRight, {-20, 25}, {170, 70}, 26);
  menu->onClick.Add(ui, &UIController::MainMenu);
  engine::Button* undo = TextButton(bottom, "UndoButton", engine::Tr("UNDO"), pal::kButtonBlue,
                                    kBottomLeft, {20, 145}, {170, 64}, 24);
  undo->onClick.Add(ui, &UIController::UndoButton);

  // --- the hint: above the menu button, clear of the developer panel ---
  auto* hints = canvasNode->CreateChild("Hints")->AddComponent<HintController>();
  hints->session = session;
  hints->moves = moves;
  hints->ui = ui;
  ui->hints = hints;
  engine::Button* hintButton =
      TextButton(bottom, "HintButton", engine::Tr("HINT"), pal::kButtonGreen, kBottomRight,
                 {-20, 145}, {170, 64}, 24);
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
  // Low enough that the rider waiting under the board's bottom row stays in sight on a phone.
  Panel(overlay, "Shade", kBottom, {0, 10}, {440, 108}, {0.1f, 0.14f, 0.24f, 0.7f});
  Label(overlay, "TapText", engine::Tr("TAP TO PLAY"), 46, pal::kText, kBottom, {0, 52}, {440, 60});
  Label(overlay, "HintText", engine::Tr("swipe a tile into the empty slot"), 20,
        {0.85f, 0.9f, 1, 1}, kBottom, {0, 22}, {440, 30});

  Node* gold = Panel(canvasNode, "GoldTutorial", kTop, {0, -170}, {460, 90}, pal::kPanel);
  Picture(gold, "GoldIcon", "star", pal::kStar, kTopLeft, {25, -20}, {50, 50});
  Label(gold, "GoldText", engine::Tr("Rails through every gold bar!"), 24, pal::kText, kCenter,
        {30, 0}, {360, 80});
  gold->SetActive(false);
  ui->goldTutorialPanel = gold;
  Node* mines = Panel(canvasNode, "MinesTutorial", kTop, {0, -170}, {460, 90}, pal::kPanel);
  Picture(mines, "MineIcon", "ring", {0.8f, 0.8f, 0.85f, 1}, kTopLeft, {25, -20}, {50, 50});
  Label(mines, "MinesText", engine::Tr("In one tunnel, out the other!"), 24, pal::kText, kCenter,
        {30, 0}, {360, 80});
  mines->SetActive(false);
  ui->minesTutorialPanel = mines;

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

  // --- settings: the gear opens a panel with the sound and vibration switches and the player's
  // options ---
  // Solid: it opens over the pause menu, whose words must not read between its buttons.
  Node* settings = Panel(canvasNode, "Settings", kCenter, {0, 0}, {440, 730}, pal::kPanelSolid);
  auto* panel = settings->AddComponent<engine::SettingsPanel>();
  // A shade over the whole screen keeps presses and the focus inside the panel, and dims what
  // lies behind it.
  Node* shade = Rect(settings, "Shade", kCenter, {0, 0}, {8000, 8000});
  shade->AddComponent<engine::Image>()->color = {0, 0, 0, 0.35f};
  Label(settings, "Title", engine::Tr("SETTINGS"), 36, pal::kText, kTop, {0, -14}, {380, 50});
  const auto row = [&](const char* name, float y) {
    return TextButton(settings, name, "", pal::kButtonBlue, kTop, {0, y}, {340, 56}, 24);
  };
  const auto volume = [&](const char* name, float y, void (engine::SettingsPanel::*down)(),
                          void (engine::SettingsPanel::*up)()) {
    Node* line = Rect(settings, name, kTop, {0, y}, {400, 52});
    TextButton(line, "Down", "-", pal::kButtonBlue, kCenter, {-40, 0}, {48, 48}, 30)
        ->onClick.Add(panel, down);
    TextButton(line, "Up", "+", pal::kButtonBlue, kCenter, {170, 0}, {48, 48}, 30)
        ->onClick.Add(panel, up);
    auto* bar = Rect(line, "Level", kCenter, {65, 0}, {150, 16})->AddComponent<engine::Slider>();
    bar->fillColor = pal::kButtonGreen;
    return std::pair{line, bar};
  };
  engine::Button* sound = row("Sound", -76);
  auto [musicLine, musicBar] =
      volume("Music", -138, &engine::SettingsPanel::MusicDown, &engine::SettingsPanel::MusicUp);
  Label(musicLine, "Name", engine::Tr("MUSIC"), 22, pal::kText, kCenter, {-140, 0}, {120, 40});
  auto [effectsLine, effectsBar] = volume("Effects", -196, &engine::SettingsPanel::EffectsDown,
                                          &engine::SettingsPanel::EffectsUp);
  Label(effectsLine, "Name", engine::Tr("EFFECTS"), 22, pal::kText, kCenter, {-140, 0}, {120, 40});
  engine::Button* buzz = row("Vibration", -256);
  engine::Button* language = row("Language", -320);
  engine::Button* scale = row("Scale", -384);
  engine::Button* motion = row("Motion", -448);
  engine::Button* colours = row("Colours", -512);
  engine::Button* screen = row("FullScreen", -576);
  TextButton(settings, "Close", engine::Tr("CLOSE"), pal::kButton, kBottom, {0, 22}, {200, 60}, 26)
      ->onClick.Add(panel, &engine::SettingsPanel::Toggle);
  sound->onClick.Add(panel, &engine::SettingsPanel::ToggleSound);
  buzz->onClick.Add(panel, &engine::SettingsPanel::ToggleVibration);
  language->onClick.Add(panel, &engine::SettingsPanel::NextLanguage);
  scale->onClick.Add(panel, &engine::SettingsPanel::CycleInterfaceScale);
  motion->onClick.Add(panel, &engine::SettingsPanel::ToggleReducedMotion);
  colours->onClick.Add(panel, &engine::SettingsPanel::ToggleColourBlindPalette);
  screen->onClick.Add(panel, &engine::SettingsPanel::ToggleFullscreen);
  const auto caption = [](engine::Button* b) {
    return b->node().Find("Caption")->GetComponent<engine::Text>();
  };
  panel->onChanged = [panel, soundText = caption(sound), buzzText = caption(buzz),
                      languageText = caption(language), scaleText = caption(scale),
                      motionText = caption(motion), coloursText = caption(colours),
                      screenText = caption(screen), music = musicBar, effects = effectsBar] {
    using Options = engine::PlayerOptions;
    soundText->text = panel->SoundOn() ? engine::Tr("SOUND: ON") : engine::Tr("SOUND: OFF");
    buzzText->text =
        panel->VibrationOn() ? engine::Tr("VIBRATION: ON") : engine::Tr("VIBRATION: OFF");
    languageText->text = engine::LanguageChoice::Caption();
    const int percent = Options::InterfaceScalePercent();
    scaleText->text = percent == 150   ? engine::Tr("SIZE: 150 %")
                      : percent == 125 ? engine::Tr("SIZE: 125 %")
                                       : engine::Tr("SIZE: 100 %");
    motionText->text =
        Options::ReducedMotion() ? engine::Tr("MOTION: REDUCED") : engine::Tr("MOTION: FULL");
    coloursText->text = Options::ColourBlindPalette() ? engine::Tr("COLOUR-BLIND: ON")
                                                      : engine::Tr("COLOUR-BLIND: OFF");
    screenText->text =
        Options::Fullscreen() ? engine::Tr("FULL SCREEN: ON") : engine::Tr("FULL SCREEN: OFF");
    music->SetValue(Options::MusicVolume());
    effects->SetValue(Options::EffectsVolume());
  };
  panel->onChanged();
  settings->SetActive(false);
  engine::Button* gear =
      IconButton(bottom, "SettingsButton", "gear", pal::kButtonBlue, kBottom, {0, 24}, 72);
  gear->onClick.Add(panel, &engine::SettingsPanel::Toggle);

  auto* layout = canvasNode->AddComponent<HudLayout>();
  layout->canvas = canvasNode->GetComponent<engine::Canvas>();
  layout->topGroup = top;
  layout->moneyGroup = moneyGroup;
  layout->bottomGroup = bottom;
  layout->topBar = topBar;
  layout->levelText = &ui->levelText->node();
  layout->moneyIcon = ui->endCurrencyTransform;
  layout->moneyText = &ui->currentMoneyText->node();
  layout->movesText = &moves->movesCounterText->node();
  layout->movesSlider = sliderNode;
  layout->reloadButton = ui->reloadButton;
  layout->menuButton = &menu->node();
  layout->settingsButton = &gear->node();
  layout->hintButton = &hintButton->node();
  layout->undoButton = &undo->node();
  layout->popUps = {{window, -40},    {settings, 0},  {feedback, 0},
                    {pauseWindow, 0}, {refusal, -40}, {offer, -40}};
  layout->topNotes = {banner, gold, mines};
  layout->banner = banner;
  layout->resultWindow = window;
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
