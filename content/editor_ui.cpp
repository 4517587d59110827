// Builds the level editor's screen out of the toolkit's pieces.
#include "content/editor_ui.h"

#include "content/my_levels_ui.h"
#include "content/palette.h"
#include "content/ui_kit.h"
#include "engine/i18n/translation.h"
#include "flow/code_play.h"
#include "menu/level_editor.h"
#include "menu/my_levels_screen.h"

namespace railslide {

using namespace ui;
namespace pal = palette;

// Builds the whole screen once and leaves it hidden. The editor component keeps pointers to the
// slots, captions and panels made here, so the nodes must stay in place for as long as it does.
LevelEditor* BuildLevelEditor(engine::Node* canvas, engine::Node* mainScreen) {
  Node* screen = Fill(canvas, "EditorUI");
  auto* editor = screen->AddComponent<LevelEditor>();
  editor->screen = screen;
  editor->mainScreen = mainScreen;
  screen->AddComponent<engine::Image>()->color = {0.10f, 0.14f, 0.24f, 0.92f};
  Label(screen, "EditorTitle", engine::Tr("MAKE A LEVEL"), 44, pal::kText, kTop, {0, -100},
        {520, 60});

  Node* grid = Rect(screen, "Grid", kCenter, {0, 106}, {392, 392});
  // Slots for the largest board are made up front, all at the grid's centre; a position or size
  // for a smaller board is not set here. A slot's `index` equals its place in `editor->slots`, so
  // the two must be filled in the same order.
  for (int32_t i = 0; i < kEditorMaxSide * kEditorMaxSide; ++i) {
    Node* n = Rect(grid, "Slot" + std::to_string(i), kCenter, {0, 0}, {52, 52});
    auto* image = n->AddComponent<engine::Image>();
    image->picture = "rounded";
    image->roundness = 0.2f;
    auto* slot = n->AddComponent<EditorSlot>();
    slot->editor = editor;
    slot->index = i;
    slot->image = image;
    slot->label = Label(n, "Mark", "", 24, pal::kTextDark, kCenter, {0, 0}, {50, 50});
    n->AddComponent<engine::Button>()->onClick.Add(slot, &EditorSlot::OnClick);
    editor->slots.push_back(slot);
  }

  // Offsets count upwards from the bottom edge of the screen, so a larger y is a higher button.
  auto tool = [&](const char* name, const std::string& caption, Vec2 offset, Vec2 size,
                  RGBA colour) {
    return TextButton(screen, name, caption, colour, kBottom, offset, size, 22);
  };
  // A button that steps one setting; its caption shows the setting's value.
  auto stepper = [&](const char* name, Vec2 offset, float width, RGBA colour,
                     void (LevelEditor::*step)(), engine::Text* LevelEditor::*caption) {
    // Made without a caption; the text pointer stored below is how the editor writes the current
    // value into it.
    engine::Button* button = tool(name, "", offset, {width, 50}, colour);
    button->onClick.Add(editor, step);
    // Relies on the toolkit naming a button's text child "Caption". Both the step and the caption
    // are member pointers, so one helper serves five settings.
    editor->*caption = button->node().Find("Caption")->GetComponent<engine::Text>();
  };
  // Three buttons 160 wide, 175 apart, leave gaps of 15 and span 510. The row below uses two of
  // 170, 176 apart.
  stepper("WidthButton", {-175, 332}, 160, pal::kButtonBlue, &LevelEditor::NextWidth,
          &LevelEditor::widthText);
  stepper("HeightButton", {0, 332}, 160, pal::kButtonBlue, &LevelEditor::NextHeight,
          &LevelEditor::heightText);
  stepper("MusicButton", {175, 332}, 160, pal::kButtonBlue, &LevelEditor::NextMusic,
          &LevelEditor::musicText);
  stepper("BrushButton", {-88, 276}, 170, pal::kButton, &LevelEditor::NextBrush,
          &LevelEditor::brushText);
  stepper("DifficultyButton", {88, 276}, 170, pal::kButtonBlue, &LevelEditor::NextDifficulty,
          &LevelEditor::difficultyText);

  tool("MakeButton", engine::Tr("MAKE"), {0, 218}, {200, 52}, pal::kButtonGreen)
      ->onClick.Add(editor, &LevelEditor::Make);
  editor->resultText = Label(screen, "Result", "", 20, pal::kStar, kBottom, {0, 168}, {520, 46});
  editor->resultText->wrap = true;

  // Once a level is made: TEST and KEEP beside MAKE, the sharing row below the result. In a page
  // the level's link is offered beside its code; elsewhere its button stays hidden.
  Node* made = Rect(screen, "MadeButtons", kBottom, {0, 104}, {520, 166});
  // One parent for the buttons that need a finished level, so the editor can show or hide them
  // together.
  editor->madeButtons = made;
  auto madeButton = [&](const char* name, const std::string& caption, Vec2 offset, Vec2 size,
                        RGBA colour) {
    return TextButton(made, name, caption, colour, kBottomLeft, offset, size, 22);
  };
  // The panel starts 104 above the bottom, so y 114 puts TEST and KEEP at 218, level with MAKE.
  // MAKE covers 160 to 360 of the panel's 520, which leaves 10 on either side of it.
  madeButton("TestButton", engine::Tr("TEST"), {0, 114}, {150, 52}, pal::kButton)
      ->onClick.Add(editor, &LevelEditor::Test);
  madeButton("KeepButton", engine::Tr("KEEP"), {370, 114}, {150, 52}, pal::kButtonGreen)
      ->onClick.Add(editor, &LevelEditor::Keep);
  // Decides the layout as well as the link button. With links the two buttons cover 0 to 256 and
  // 264 to 520; without, COPY CODE moves to 132, which centres it: (520 - 256) / 2.
  const bool links = CodeShare::LinksOffered();
  madeButton("CopyButton", engine::Tr("COPY CODE"), {links ? 0.0f : 132.0f, 0}, {256, 60},
             pal::kButtonBlue)
      ->onClick.Add(editor, &LevelEditor::Copy);
  engine::Button* copyLink =
      madeButton("CopyLinkButton", engine::Tr("COPY LINK"), {264, 0}, {256, 60}, pal::kButtonBlue);
  copyLink->onClick.Add(editor, &LevelEditor::CopyLink);
  // The button is created and wired in either case, and only its visibility differs.
  copyLink->node().SetActive(links);

  // A sibling on the canvas rather than a child, so hiding the editor does not hide it. It takes
  // the editor's screen, which must therefore exist first.
  MyLevelsScreen* mine = BuildMyLevels(canvas, screen);
  TextButton(screen, "MyLevelsButton", engine::Tr("MY LEVELS"), pal::kButtonGreen, kBottom,
             {120, 30}, {220, 64}, 26)
      ->onClick.Add(mine, &MyLevelsScreen::Open);
  TextButton(screen, "EditorBack", engine::Tr("BACK"), pal::kButtonBlue, kBottom, {-120, 30},
             {200, 64}, 28)
      ->onClick.Add(editor, &LevelEditor::Close);

  // Above the daily puzzle and its streak line, clear of both.
  TextButton(mainScreen, "MakeLevelButton", engine::Tr("MAKE A LEVEL"), pal::kButtonGreen, kBottom,
             {0, 522}, {240, 60}, 24)
      ->onClick.Add(editor, &LevelEditor::Open);
  // The button that opens the editor hangs on the main screen, so it stays reachable while this
  // one is hidden.
  screen->SetActive(false);
  return editor;
}

}  // namespace railslide
