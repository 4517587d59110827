// Paging through, playing, sharing, renaming and deleting the player's made levels.
#include "menu/my_levels_screen.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/i18n/translation.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "flow/code_play.h"
#include "menu/game_menu.h"

namespace railslide {

namespace {

// Works on a loaded copy of the kept levels, with current as the index that the buttons act on.
// Rename and Delete change the store and then go through Done, which reloads the copy, so the
// index and the shown text are brought back in line. While renaming is set, paging, playing,
// copying and deleting return early, and OnUpdate feeds typed text into newName until Enter keeps
// it or Escape drops it.
constexpr size_t kMaxName = 40;

}  // namespace

void MyLevelsScreen::Open() {
  if (backTo) backTo->SetActive(false);
  if (screen) screen->SetActive(true);
  current = 0;
  renaming = false;
  Reload();
  if (messageText)
    messageText->text =
        list.error.empty() ? "" : engine::Tr("Some levels could not be read; the file is kept");
}

void MyLevelsScreen::Close() {
  renaming = false;
  if (screen) screen->SetActive(false);
  if (backTo) backTo->SetActive(true);
}

// While a name is typed, Enter keeps it rather than pressing the focused button.
void MyLevelsScreen::OnEnable() {
  // The callback holds a handle and tests it on each call, so it answers false once the component
  // is gone.
  engine::Engine::Current().Ui().arrowsForGame = [self = engine::Handle<MyLevelsScreen>(this)] {
    return self && self->renaming;
  };
}

void MyLevelsScreen::OnDisable() {
  if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->Ui().arrowsForGame = nullptr;
}

void MyLevelsScreen::Reload() {
  list = MyLevels::Load();
  // Deleting the last of three levels leaves current at 2 with size 2, so it steps back to 1. The
  // empty case is split off because size() - 1 would wrap.
  if (current >= list.levels.size()) current = list.levels.empty() ? 0 : list.levels.size() - 1;
  Show();
}

void MyLevelsScreen::Next() {
  if (renaming || list.levels.empty()) return;
  current = (current + 1) % list.levels.size();
  Show();
}

void MyLevelsScreen::Previous() {
  if (renaming || list.levels.empty()) return;
  // Adding the size first keeps the unsigned index from wrapping below zero: at 0 of 3 levels, (0
  // + 3 - 1) % 3 gives 2.
  current = (current + list.levels.size() - 1) % list.levels.size();
  Show();
}

void MyLevelsScreen::Play() {
  if (renaming || current >= list.levels.size()) return;
  if (!CodePlay::Open(list.levels[current].code).empty()) return;
  if (GameMenu* menu = GameMenu::Instance()) menu->StartRoutine(menu->StartGameSequence());
}

void MyLevelsScreen::Copy() {
  if (renaming || current >= list.levels.size()) return;
  // Drops a link still being waited for, so its late outcome can't replace this message.
  linkPending_ = false;
  if (messageText) messageText->text = CodeShare::CopyCode(list.levels[current].code);
}

void MyLevelsScreen::CopyLink() {
  if (renaming || current >= list.levels.size()) return;
  linkPending_ = true;
  if (messageText) messageText->text = CodeShare::CopyLink(list.levels[current].code);
}

void MyLevelsScreen::Rename() {
  if (current >= list.levels.size()) return;
  if (!renaming) {
    renaming = true;
    newName = list.levels[current].name;
    if (messageText) messageText->text = engine::Tr("Type the new name, then Enter");
    Show();
    return;
  }
  // Cleared before Done, whose reload would otherwise still draw the edited text with its cursor
  // mark.
  renaming = false;
  Done(MyLevels::Rename(current, newName), engine::Tr("Renamed"));
}

void MyLevelsScreen::Delete() {
  if (renaming || current >= list.levels.size()) return;
  Done(MyLevels::Delete(current), engine::Tr("Deleted"));
}

void MyLevelsScreen::Done(const std::string& error, const std::string& success) {
  Reload();
  if (messageText) messageText->text = error.empty() ? success : error;
}

void MyLevelsScreen::AddToName(std::string_view typed) {
  for (size_t i = 0; i < typed.size();) {
    size_t end = i + 1;
    while (end < typed.size() && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80) ++end;
    const std::string_view character = typed.substr(i, end - i);
    if (static_cast<unsigned char>(character[0]) >= ' ' &&
        newName.size() + character.size() <= kMaxName) {
      newName += character;
    }
    i = end;
  }
}

void MyLevelsScreen::OnUpdate() {
  if (!screen || !screen->ActiveInHierarchy()) return;
  if (linkPending_) {
    if (auto outcome = CodeShare::LinkOutcome()) {
      linkPending_ = false;
      if (messageText) messageText->text = *outcome;
    }
  }
  if (!renaming) {
    if (engine::Input::GetKeyDown(engine::Key::Escape)) Close();
    return;
  }
  // Typing and erasing in the order they came; whole characters only, so a name never ends in
  // half of one.
  for (const engine::InputEvent& e : engine::Input::events()) {
    if (e.kind == engine::InputEvent::Kind::Text) {
      AddToName(engine::Input::eventText(e));
    } else if (e.kind == engine::InputEvent::Kind::KeyDown && e.key == engine::Key::Backspace &&
               !newName.empty()) {
      while (newName.size() > 1 && (static_cast<unsigned char>(newName.back()) & 0xC0) == 0x80)
        newName.pop_back();
      newName.pop_back();
    }
  }
  if (engine::Input::GetKeyDown(engine::Key::Enter)) {
    Rename();
    return;
  }
  if (engine::Input::GetKeyDown(engine::Key::Escape)) {
    renaming = false;
    if (messageText) messageText->text = "";
  }
  Show();
}

void MyLevelsScreen::Show() {
  const bool any = !list.levels.empty();
  if (levelButtons) levelButtons->SetActive(any);
  if (nameText) {
    // Testing for an empty list first keeps current from indexing into nothing.
    nameText->text = !any       ? engine::Tr("No levels kept yet")
                     : renaming ? newName + "_"
                                : list.levels[current].name;
  }
  if (countText) {
    countText->text =
        any ? std::to_string(current + 1) + " / " + std::to_string(list.levels.size()) : "";
  }
}

}  // namespace railslide
