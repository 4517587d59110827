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
  // The field spans the sheet's width; PASTE and PLAY flank the BACK button below it.
  Node* row = Rect(screen, "CodeRow", kBottom, {0, 28}, {510, 156});
  auto* field = row->AddComponent<CodeField>();
  Node* box = Rect(row, "CodeBox", kTopLeft, {0, 0}, {510, 52});
  auto* image = box->AddComponent<engine::Image>();
  image->picture = "rounded";
  image->roundness = 0.3f;
  image->color = pal::kPanelLight;
  field->codeText = Label(box, "CodeText", engine::Tr("type or paste a code"), 22, pal::kTextDark,
                          kCenter, {0, 0}, {494, 46});
  TextButton(row, "PasteButton", engine::Tr("PASTE"), pal::kButtonBlue, kBottomLeft, {5, 0},
             {150, 68}, 24)
      ->onClick.Add(field, &CodeField::Paste);
  TextButton(row, "PlayCodeButton", engine::Tr("PLAY"), pal::kButtonGreen, kBottomRight, {-5, 0},
             {150, 68}, 24)
      ->onClick.Add(field, &CodeField::Play);
  field->messageText =
      Label(screen, "CodeMessage", "", 20, pal::kStar, kBottom, {0, 100}, {510, 30});
  return field;
}

}  // namespace railslide
