// The level editor's screen: paint a solved layout by pointer or keyboard, make a proven level
// from it, test-play it, keep it in "my levels" and copy its code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/level_editor.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Node;
class Image;
class Text;
}  // namespace engine

namespace railslide {

class LevelEditor;

// One slot of the painting grid; a press paints it with the chosen brush.
class EditorSlot : public engine::Component {
 public:
  LevelEditor* editor = nullptr;
  int32_t index = 0;  // x + y * kEditorMaxSide
  engine::Image* image = nullptr;
  engine::Text* label = nullptr;
  void OnClick();
};

class LevelEditor : public engine::Component {
 public:
  // The brushes in their order on the brush button; 'S' and 'F' place the start and the finish.
  static constexpr const char* kBrushes = "o=#GM_SF";

  engine::Node* screen = nullptr;
  engine::Node* mainScreen = nullptr;
  std::vector<EditorSlot*> slots;  // kEditorMaxSide squared, x + y * side
  engine::Text* widthText = nullptr;
  engine::Text* heightText = nullptr;
  engine::Text* musicText = nullptr;
  engine::Text* brushText = nullptr;
  engine::Text* difficultyText = nullptr;
  engine::Text* resultText = nullptr;
  engine::Node* madeButtons = nullptr;  // TEST, KEEP and COPY, once a level is made

  PaintedLevel painted = PaintedLevel::Blank({5, 5});
  engine::GridPos cursor{0, 0};
  int32_t brush = 0;
  EditorDifficulty difficulty = EditorDifficulty::Easy;
  std::optional<Level> made;
  std::string madeCode;
  uint64_t seed = 1;

  void Open();
  void Close();
  void PaintSlot(engine::GridPos slot);
  void NextWidth();
  void NextHeight();
  void NextMusic();
  void NextBrush();
  void NextDifficulty();
  void Make();
  void Test();
  void Keep();
  void Copy();
  void CopyLink();

  void OnUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Changed();
  void Refresh();
  void Resize(engine::GridPos size);
  bool linkPending_ = false;
};

}  // namespace railslide
