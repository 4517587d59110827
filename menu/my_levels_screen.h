// The "my levels" screen: the player's made levels one at a time, to play, share, rename or delete.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "flow/my_levels.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace railslide {

class MyLevelsScreen : public engine::Component {
 public:
  engine::Node* screen = nullptr;
  engine::Node* backTo = nullptr;
  engine::Text* nameText = nullptr;
  engine::Text* countText = nullptr;
  engine::Text* messageText = nullptr;
  engine::Node* levelButtons = nullptr;  // shown while there is a level to act on

  MyLevelsLoad list;
  size_t current = 0;
  bool renaming = false;
  std::string newName;

  void Open();
  void Close();
  void Next();
  void Previous();
  void Play();
  void Copy();
  void CopyLink();
  // Starts renaming (typed text edits the name), or, while renaming, keeps the new name.
  void Rename();
  void Delete();

  void OnUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Reload();
  void Show();
  void AddToName(std::string_view typed);
  void Done(const std::string& error, const std::string& success);
  bool linkPending_ = false;
};

}  // namespace railslide
