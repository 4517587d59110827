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
  // The field spans the sheet's width; PASTE and PLAY flank the screen's BACK button below it,
  // which the screen puts in "BackSlot".
  Node* row = &Column(screen, "CodeRow", 6)->node();
  auto* field = row->AddComponent<CodeField>();
  Node* box = Rect(row, "CodeBox", kCenter, {0, 0}, {510, 52});
  Sized(box, {510, 52});
  auto* image = box->AddComponent<engine::Image>();
  image->picture = "rounded";
  image->roundness = 0.3f;
  image->color = pal::kPanelLight;
  field->codeText = Label(box, "CodeText", engine::Tr("type or paste a code"), 22, pal::kTextDark,
                          kCenter, {0, 0}, {494, 46});
  field->messageText = Label(row, "CodeMessage", "", 20, pal::kStar, kCenter, {0, 0}, {510, 30});
  Sized(field->messageText, {510, 30});
  Node* buttons = &Alike(Row(row, "CodeButtons", 10))->node();
  const auto button = [&](const char* name, const std::string& caption) {
    return Sized(
        TextButton(buttons, name, caption, pal::kButtonBlue, kCenter, {0, 0}, {150, 68}, 24),
        {150, 68}, {31, 6});
  };
  button("PasteButton", engine::Tr("PASTE"))->onClick.Add(field, &CodeField::Paste);
  Stack(buttons, "BackSlot");
  engine::Button* play = button("PlayCodeButton", engine::Tr("PLAY"));
  play->node().GetComponent<engine::Image>()->color = pal::kButtonGreen;
  play->onClick.Add(field, &CodeField::Play);
  return field;
}

}  // namespace railslide
