// Builds the level editor's screen out of the toolkit's pieces.
#include "content/editor_ui.h"

#include "content/my_levels_ui.h"
#include "content/palette.h"
#include "content/ui_kit.h"
#include "engine/i18n/translation.h"
#include "menu/level_editor.h"
#include "menu/my_levels_screen.h"

namespace railslide {

using namespace ui;
namespace pal = palette;

LevelEditor* BuildLevelEditor(engine::Node* canvas, engine::Node* mainScreen) {
  Node* screen = Fill(canvas, "EditorUI");
  auto* editor = screen->AddComponent<LevelEditor>();
  editor->screen = screen;
  editor->mainScreen = mainScreen;
  screen->AddComponent<engine::Image>()->color = {0.10f, 0.14f, 0.24f, 0.92f};
  Label(screen, "EditorTitle", engine::Tr("MAKE A LEVEL"), 44, pal::kText, kTop, {0, -100},
        {520, 60});

  Node* grid = Rect(screen, "Grid", kCenter, {0, 90}, {440, 440});
  for (int32_t i = 0; i < kEditorMaxSide * kEditorMaxSide; ++i) {
    Node* n = Rect(grid, "Slot" + std::to_string(i), kCenter, {0, 0}, {58, 58});
    auto* image = n->AddComponent<engine::Image>();
    image->picture = "rounded";
    image->roundness = 0.2f;
    auto* slot = n->AddComponent<EditorSlot>();
    slot->editor = editor;
    slot->index = i;
    slot->image = image;
    slot->label = Label(n, "Mark", "", 24, pal::kTextDark, kCenter, {0, 0}, {56, 56});
    n->AddComponent<engine::Button>()->onClick.Add(slot, &EditorSlot::OnClick);
    editor->slots.push_back(slot);
  }

  auto tool = [&](const char* name, const std::string& caption, Vec2 offset, Vec2 size,
                  RGBA colour) {
    return TextButton(screen, name, caption, colour, kBottom, offset, size, 22);
  };
  engine::Button* sizeButton = tool("SizeButton", "", {-170, 300}, {160, 56}, pal::kButtonBlue);
  sizeButton->onClick.Add(editor, &LevelEditor::NextSize);
  editor->sizeText = sizeButton->node().Find("Caption")->GetComponent<engine::Text>();
  engine::Button* brushButton = tool("BrushButton", "", {0, 300}, {160, 56}, pal::kButton);
  brushButton->onClick.Add(editor, &LevelEditor::NextBrush);
  editor->brushText = brushButton->node().Find("Caption")->GetComponent<engine::Text>();
  engine::Button* levelButton =
      tool("DifficultyButton", "", {170, 300}, {160, 56}, pal::kButtonBlue);
  levelButton->onClick.Add(editor, &LevelEditor::NextDifficulty);
  editor->difficultyText = levelButton->node().Find("Caption")->GetComponent<engine::Text>();

  tool("MakeButton", engine::Tr("MAKE"), {0, 228}, {240, 60}, pal::kButtonGreen)
      ->onClick.Add(editor, &LevelEditor::Make);
  editor->resultText = Label(screen, "Result", "", 20, pal::kStar, kBottom, {0, 180}, {520, 44});
  editor->resultText->wrap = true;

  Node* made = Rect(screen, "MadeButtons", kBottom, {0, 110}, {520, 60});
  editor->madeButtons = made;
  TextButton(made, "TestButton", engine::Tr("TEST"), pal::kButton, kBottomLeft, {0, 0}, {140, 60},
             22)
      ->onClick.Add(editor, &LevelEditor::Test);
  TextButton(made, "KeepButton", engine::Tr("KEEP"), pal::kButtonGreen, kBottomLeft, {150, 0},
             {140, 60}, 22)
      ->onClick.Add(editor, &LevelEditor::Keep);
  TextButton(made, "CopyButton", engine::Tr("COPY CODE"), pal::kButtonBlue, kBottomRight, {0, 0},
             {220, 60}, 22)
      ->onClick.Add(editor, &LevelEditor::Copy);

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
  screen->SetActive(false);
  return editor;
}

}  // namespace railslide
