// Builds the "my levels" screen out of the toolkit's pieces.
#include "content/my_levels_ui.h"

#include "content/palette.h"
#include "content/ui_kit.h"
#include "engine/i18n/translation.h"
#include "flow/code_play.h"
#include "menu/my_levels_screen.h"

namespace railslide {

using namespace ui;
namespace pal = palette;

MyLevelsScreen* BuildMyLevels(engine::Node* parent, engine::Node* backTo) {
  Node* screen = Fill(parent, "MyLevelsUI");
  auto* column = screen->AddComponent<engine::LayoutBox>();
  column->spacing = 12;
  auto* mine = screen->AddComponent<MyLevelsScreen>();
  mine->screen = screen;
  mine->backTo = backTo;
  screen->AddComponent<engine::Image>()->color = {0.10f, 0.14f, 0.24f, 0.95f};
  Sized(Label(screen, "MyLevelsTitle", engine::Tr("MY LEVELS"), 44, pal::kText, kCenter, {0, 0},
              {520, 60}),
        {0, 60}, {2, 0});

  // The name stands between the arrows, and alone when there is no level to turn to.
  Node* browse = &Stack(screen, "Browse")->node();
  Node* buttons = &Column(browse, "LevelButtons", 12)->node();
  mine->levelButtons = buttons;
  mine->nameText = Label(browse, "Name", "", 34, pal::kText, kCenter, {0, 0}, {500, 60});
  Sized(&mine->nameText->node(), {0, 60}, {2, 0})->alignSelf = engine::LayoutAlign::Start;
  auto button = [&](Node* row, const char* name, const std::string& caption, Vec2 size,
                    RGBA colour) {
    return Sized(TextButton(row, name, caption, colour, kCenter, {0, 0}, size, 24), size,
                 {size.y * 0.25f + 14, 6});
  };
  Node* nav = &Row(buttons, "NavRow", 10)->node();
  button(nav, "PreviousLevel", "<", {80, 60}, pal::kButton)
      ->onClick.Add(mine, &MyLevelsScreen::Previous);
  Gap(nav, "NameRoom", {320, 60}, 0);
  button(nav, "NextLevel", ">", {80, 60}, pal::kButton)->onClick.Add(mine, &MyLevelsScreen::Next);
  mine->countText = Label(buttons, "Count", "", 24, pal::kText, kCenter, {0, 0}, {200, 36});
  Sized(mine->countText, {0, 36}, {2, 0});
  Node* first = &Alike(Row(buttons, "PlayRow", 10))->node();
  button(first, "PlayButton", engine::Tr("PLAY"), {240, 64}, pal::kButtonGreen)
      ->onClick.Add(mine, &MyLevelsScreen::Play);
  button(first, "CopyButton", engine::Tr("COPY CODE"), {240, 64}, pal::kButtonBlue)
      ->onClick.Add(mine, &MyLevelsScreen::Copy);
  Node* second = &Alike(Row(buttons, "EditRow", 10))->node();
  button(second, "RenameButton", engine::Tr("RENAME"), {240, 64}, pal::kButtonBlue)
      ->onClick.Add(mine, &MyLevelsScreen::Rename);
  button(second, "DeleteButton", engine::Tr("DELETE"), {240, 64}, pal::kButton)
      ->onClick.Add(mine, &MyLevelsScreen::Delete);
  // In a page the level's link is offered too; elsewhere its button stays hidden.
  engine::Button* copyLink =
      button(buttons, "CopyLinkButton", engine::Tr("COPY LINK"), {240, 64}, pal::kButtonBlue);
  copyLink->onClick.Add(mine, &MyLevelsScreen::CopyLink);
  copyLink->node().SetActive(CodeShare::LinksOffered());

  mine->messageText = Label(screen, "Message", "", 20, pal::kStar, kCenter, {0, 0}, {520, 60});
  mine->messageText->wrap = true;
  Sized(mine->messageText, {520, 60});
  Sized(TextButton(screen, "MyLevelsBack", engine::Tr("BACK"), pal::kButtonBlue, kCenter, {0, 0},
                   {200, 64}, 28),
        {200, 64}, {30, 6});
  screen->Find("MyLevelsBack")
      ->GetComponent<engine::Button>()
      ->onClick.Add(mine, &MyLevelsScreen::Close);
  screen->SetActive(false);
  return mine;
}

}  // namespace railslide
