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

// Creates the whole screen under `parent` and returns its component, which is handed the nodes and
// texts it works with. The buttons call that component directly, so it has to live as long as they
// do; it sits on the screen node above them.
MyLevelsScreen* BuildMyLevels(engine::Node* parent, engine::Node* backTo) {
  Node* screen = Fill(parent, "MyLevelsUI");
  auto* mine = screen->AddComponent<MyLevelsScreen>();
  mine->screen = screen;
  mine->backTo = backTo;
  screen->AddComponent<engine::Image>()->color = {0.10f, 0.14f, 0.24f, 0.95f};
  Label(screen, "MyLevelsTitle", engine::Tr("MY LEVELS"), 44, pal::kText, kTop, {0, -100},
        {520, 60});
  mine->nameText = Label(screen, "Name", "", 34, pal::kText, kCenter, {0, 120}, {500, 60});
  mine->countText = Label(screen, "Count", "", 24, pal::kText, kCenter, {0, 70}, {200, 36});
  // The message lies below the lowest button row: that row ends at -192 and this text starts at
  // -200.
  mine->messageText = Label(screen, "Message", "", 20, pal::kStar, kCenter, {0, -230}, {520, 60});
  mine->messageText->wrap = true;

  // Button offsets count from this group's centre at -60, so the arrows' 180 puts them at 120,
  // level with the name. Back is not part of the group.
  Node* buttons = Rect(screen, "LevelButtons", kCenter, {0, -60}, {520, 260});
  mine->levelButtons = buttons;
  // Fixes the parent, anchor and text size, and returns the button so that a handler can be
  // chained on.
  auto button = [&](const char* name, const std::string& caption, Vec2 offset, Vec2 size,
                    RGBA colour) {
    return TextButton(buttons, name, caption, colour, kCenter, offset, size, 24);
  };
  button("PreviousLevel", "<", {-200, 180}, {80, 60}, pal::kButton)
      ->onClick.Add(mine, &MyLevelsScreen::Previous);
  button("NextLevel", ">", {200, 180}, {80, 60}, pal::kButton)
      ->onClick.Add(mine, &MyLevelsScreen::Next);
  button("PlayButton", engine::Tr("PLAY"), {-125, 60}, {240, 64}, pal::kButtonGreen)
      ->onClick.Add(mine, &MyLevelsScreen::Play);
  button("CopyButton", engine::Tr("COPY CODE"), {125, 60}, {240, 64}, pal::kButtonBlue)
      ->onClick.Add(mine, &MyLevelsScreen::Copy);
  // In a page the level's link is offered under its code; elsewhere its button stays hidden.
  const bool links = CodeShare::LinksOffered();
  engine::Button* copyLink =
      button("CopyLinkButton", engine::Tr("COPY LINK"), {125, -20}, {240, 64}, pal::kButtonBlue);
  copyLink->onClick.Add(mine, &MyLevelsScreen::CopyLink);
  // The button is created either way and only switched off, so its handler is bound in both cases.
  copyLink->node().SetActive(links);
  button("RenameButton", engine::Tr("RENAME"), {-125, -20}, {240, 64}, pal::kButtonBlue)
      ->onClick.Add(mine, &MyLevelsScreen::Rename);
  // Without links, Delete takes the hidden button's place at -20 instead of leaving a hole; with
  // them it moves one row down, to -100.
  button("DeleteButton", engine::Tr("DELETE"), links ? Vec2{125, -100} : Vec2{125, -20}, {240, 64},
         pal::kButton)
      ->onClick.Add(mine, &MyLevelsScreen::Delete);

  TextButton(screen, "MyLevelsBack", engine::Tr("BACK"), pal::kButtonBlue, kBottom, {0, 30},
             {200, 64}, 28)
      ->onClick.Add(mine, &MyLevelsScreen::Close);
  // The screen starts hidden, so it must be activated before it can be seen.
  screen->SetActive(false);
  return mine;
}

}  // namespace railslide
