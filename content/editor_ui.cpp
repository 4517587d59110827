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

LevelEditor* BuildLevelEditor(engine::Node* canvas, engine::Node* mainScreen) {
  Node* screen = Fill(canvas, "EditorUI");
  auto* column = screen->AddComponent<engine::LayoutBox>();
  column->spacing = 10;
  auto* editor = screen->AddComponent<LevelEditor>();
  editor->screen = screen;
  editor->mainScreen = mainScreen;
  screen->AddComponent<engine::Image>()->color = {0.10f, 0.14f, 0.24f, 0.92f};
  Node* board = &Column(screen, "Board", 10)->node();
  Sized(Label(board, "EditorTitle", engine::Tr("MAKE A LEVEL"), 44, pal::kText, kCenter, {0, 0},
              {520, 60}),
        {0, 60}, {2, 0});

  Node* grid = Rect(board, "Grid", kCenter, {0, 0}, {392, 392});
  Sized(grid, {392, 392});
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

  Node* controls = &Column(screen, "Controls", 8)->node();
  auto tool = [&](Node* row, const char* name, const std::string& caption, Vec2 size, RGBA colour) {
    return Sized(TextButton(row, name, caption, colour, kCenter, {0, 0}, size, 22), size,
                 {size.y * 0.25f + 12, 5});
  };
  // A button that steps one setting; its caption shows the setting's value.
  auto stepper = [&](Node* row, const char* name, float width, RGBA colour,
                     void (LevelEditor::*step)(), engine::Text* LevelEditor::*caption) {
    engine::Button* button = tool(row, name, "", {width, 50}, colour);
    button->onClick.Add(editor, step);
    editor->*caption = button->node().Find("Caption")->GetComponent<engine::Text>();
  };
  Node* sizes = &Alike(Row(controls, "SizeRow", 10))->node();
  stepper(sizes, "WidthButton", 160, pal::kButtonBlue, &LevelEditor::NextWidth,
          &LevelEditor::widthText);
  stepper(sizes, "HeightButton", 160, pal::kButtonBlue, &LevelEditor::NextHeight,
          &LevelEditor::heightText);
  stepper(sizes, "MusicButton", 160, pal::kButtonBlue, &LevelEditor::NextMusic,
          &LevelEditor::musicText);
  Node* brushes = &Alike(Row(controls, "BrushRow", 10))->node();
  stepper(brushes, "BrushButton", 170, pal::kButton, &LevelEditor::NextBrush,
          &LevelEditor::brushText);
  stepper(brushes, "DifficultyButton", 170, pal::kButtonBlue, &LevelEditor::NextDifficulty,
          &LevelEditor::difficultyText);

  // MAKE with the result under it; once a level is made, TEST and KEEP beside MAKE and the
  // sharing row under the result. The two columns share one place, band for band.
  Node* making = &Stack(controls, "Making")->node();
  Node* make = &Column(making, "MakeColumn", 8)->node();
  tool(make, "MakeButton", engine::Tr("MAKE"), {200, 52}, pal::kButtonGreen)
      ->onClick.Add(editor, &LevelEditor::Make);
  editor->resultText = Label(make, "Result", "", 20, pal::kStar, kCenter, {0, 0}, {520, 46});
  editor->resultText->wrap = true;
  Sized(editor->resultText, {520, 46});
  Gap(make, "CopyRoom", {0, 60}, 0);

  Node* made = &Column(making, "MadeButtons", 8)->node();
  editor->madeButtons = made;
  Node* top = &Row(made, "TestKeepRow", 10)->node();
  tool(top, "TestButton", engine::Tr("TEST"), {150, 52}, pal::kButton)
      ->onClick.Add(editor, &LevelEditor::Test);
  // As wide as MAKE, which stands here in the other column.
  Gap(top, "MakeRoom", {200, 52}, 0);
  tool(top, "KeepButton", engine::Tr("KEEP"), {150, 52}, pal::kButtonGreen)
      ->onClick.Add(editor, &LevelEditor::Keep);
  Gap(made, "ResultRoom", {0, 46}, 0);
  // In a page the level's link is offered beside its code; elsewhere its button stays hidden.
  Node* share = &Alike(Row(made, "ShareRow", 8))->node();
  tool(share, "CopyButton", engine::Tr("COPY CODE"), {256, 60}, pal::kButtonBlue)
      ->onClick.Add(editor, &LevelEditor::Copy);
  engine::Button* copyLink =
      tool(share, "CopyLinkButton", engine::Tr("COPY LINK"), {256, 60}, pal::kButtonBlue);
  copyLink->onClick.Add(editor, &LevelEditor::CopyLink);
  copyLink->node().SetActive(CodeShare::LinksOffered());

  MyLevelsScreen* mine = BuildMyLevels(canvas, screen);
  Node* leave = &Alike(Row(controls, "LeaveRow", 10))->node();
  tool(leave, "EditorBack", engine::Tr("BACK"), {200, 64}, pal::kButtonBlue)
      ->onClick.Add(editor, &LevelEditor::Close);
  tool(leave, "MyLevelsButton", engine::Tr("MY LEVELS"), {220, 64}, pal::kButtonGreen)
      ->onClick.Add(mine, &MyLevelsScreen::Open);

  // On the main screen, above the daily puzzle and its streak line.
  Node* slot = mainScreen->Find("MakeSlot");
  engine::Button* open =
      TextButton(slot ? slot : mainScreen, "MakeLevelButton", engine::Tr("MAKE A LEVEL"),
                 pal::kButtonGreen, kCenter, {0, 0}, {240, 60}, 24);
  Sized(open, {240, 60}, {29, 6});
  open->onClick.Add(editor, &LevelEditor::Open);
  screen->SetActive(false);
  return editor;
}

}  // namespace railslide
