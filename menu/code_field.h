// The level selector's code field: a level code typed or pasted, then played.
#pragma once

#include <string>

#include "board/level_code.h"
#include "engine/core/component.h"

namespace engine {
class Text;
}

namespace railslide {

// Takes the keyboard's text while its screen is open: Backspace erases, Enter plays.
class CodeField : public engine::Component {
 public:
  engine::Text* codeText = nullptr;     // the code so far, or the prompt
  engine::Text* messageText = nullptr;  // why the last code was refused
  std::string code;

  // Replaces the code with the clipboard's text, for pointer players with a code from a chat.
  void Paste();
  // Plays the code; on a refusal says why and keeps the code for mending.
  void Play();
  // The player's words for a refused code.
  static std::string RefusalText(LevelCodeFault fault);

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  void Add(const std::string& text);
  void Show();
};

}  // namespace railslide
