// Builds the level selector's code row out of the toolkit's pieces.
#include "content/code_field_ui.h"

#include "content/palette.h"
#include "content/ui_kit.h"
#include "engine/i18n/translation.h"
#include "menu/code_field.h"

namespace railslide {

using namespace ui;
namespace pal = palette;

CodeField* BuildCodeField(engine::Node* screen) {
  Node* row = Rect(screen, "CodeRow", kBottom, {0, 132}, {510, 52});
  auto* field = row->AddComponent<CodeField>();
  Node* box = Rect(row, "CodeBox", kBottomLeft, {0, 0}, {270, 52});
  auto* image = box->AddComponent<engine::Image>();
  image->picture = "rounded";
  image->roundness = 0.3f;
  image->color = pal::kPanelLight;
  field->codeText = Label(box, "CodeText", engine::Tr("type or paste a code"), 20, pal::kTextDark,
                          kCenter, {0, 0}, {258, 46});
  TextButton(row, "PasteButton", engine::Tr("PASTE"), pal::kButtonBlue, kBottomLeft, {280, 0},
             {110, 52}, 24)
      ->onClick.Add(field, &CodeField::Paste);
  TextButton(row, "PlayCodeButton", engine::Tr("PLAY"), pal::kButtonGreen, kBottomLeft, {400, 0},
             {110, 52}, 24)
      ->onClick.Add(field, &CodeField::Play);
  field->messageText =
      Label(screen, "CodeMessage", "", 20, pal::kStar, kBottom, {0, 100}, {510, 30});
  return field;
}

}  // namespace railslide
