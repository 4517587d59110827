// Typing, pasting and playing a level code from the level selector.
#include "menu/code_field.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/i18n/translation.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "flow/code_play.h"
#include "menu/game_menu.h"

namespace railslide {

namespace {

// Far longer than any code of a board the game can show; a runaway paste stops here.
constexpr size_t kMaxTyped = 160;

}  // namespace

void CodeField::OnEnable() {
  if (messageText) messageText->text = "";
  // Once a code is being typed Enter plays it, rather than pressing the focused button.
  engine::Engine::Current().Ui().arrowsForGame = [self = engine::Handle<CodeField>(this)] {
    return self && !self->code.empty() && self->node().ActiveInHierarchy();
  };
  Show();
}

void CodeField::OnDisable() {
  if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->Ui().arrowsForGame = nullptr;
}

void CodeField::OnUpdate() {
  // In the order they came: "ab", Backspace, "c" is "ac", and a held Backspace repeats.
  for (const engine::InputEvent& e : engine::Input::events()) {
    if (e.kind == engine::InputEvent::Kind::Text) {
      Add(std::string(engine::Input::eventText(e)));
    } else if (e.kind == engine::InputEvent::Kind::KeyDown && e.key == engine::Key::Backspace &&
               !code.empty()) {
      code.pop_back();
      Show();
    }
  }
  if (engine::Input::GetKeyDown(engine::Key::Enter) && !code.empty()) Play();
}

// Blanks and line ends come with pasted text and are never part of a code; other stray
// characters stay, so the refusal can name them.
void CodeField::Add(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) <= ' ' || code.size() >= kMaxTyped) continue;
    code += c;
  }
  if (messageText) messageText->text = "";
  Show();
}

void CodeField::Paste() {
  code.clear();
  // A shared link pastes as the code inside it.
  Add(CodeInPastedText(engine::Clipboard::Get()));
}

void CodeField::Play() {
  const std::string error = CodePlay::Open(code);
  if (!error.empty()) {
    engine::Log::Info(error);
    if (messageText) messageText->text = RefusalText(DecodeLevel(code).fault);
    return;
  }
  if (GameMenu* menu = GameMenu::Instance()) {
    menu->StartRoutine(menu->StartGameSequence());
  } else {
    engine::Engine::Current().LoadScene("Main");
  }
}

std::string CodeField::RefusalText(LevelCodeFault fault) {
  return engine::Tr(CodeRefusalMsgid(fault));
}

void CodeField::Show() {
  if (!codeText) return;
  codeText->text = code.empty() ? engine::Tr("type or paste a code") : code;
}

}  // namespace railslide
