// The interface toolkit's per-frame work: layout, routing pointer presses, and the draw list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/types.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class InputState;
class Canvas;
class Node;
class Button;
class Graphic;
class Image;
class Text;
class Slider;
class TextMeasurer;
class ModalLayer;

// One thing to draw, in screen pixels (y up). Corners run bottom-left, bottom-right, top-right,
// top-left of the element's rectangle under its node transform (so scaled and turned elements come
// out right). `color` already carries the alpha of the groups above and a button's tint.
struct UiDrawItem {
  enum class Kind : uint8_t { Image, Text };
  Kind kind = Kind::Image;
  Vec2 corners[4]{};
  RGBA color{};
  std::string_view picture;    // Image: the picture name
  float roundness = 0;         // Image: "rounded" corner share
  const Text* text = nullptr;  // Text: the label (valid until the next frame step)
  float pixelsPerUnit = 1;     // Text: font size on screen in pixels = fontSize x this
  float canvasScale = 1;       // Text: the canvas's pixels per unit, without node scales
};

// A press resolved to the element that takes it.
struct UiHit {
  Node* node = nullptr;       // topmost element under the point that catches presses
  Node* target = nullptr;     // nearest node from there up with a Button or pointer-down handler
  bool interactable = false;  // the target may act (groups and button allow it)
};

class UiSystem {
 public:
  // Frame step 1b: after this frame's input is known, before any OnStart/OnUpdate. Lays out, then
  // fires pointer-down handlers on presses and buttons on releases over the button pressed.
  void ProcessInput(InputState& input);
  // Places canvases for this screen size, follows anchors after resizes and runs grid layouts.
  // Backends call it again before drawing, since the frame may have changed the interface.
  void UpdateLayout(int screenWidth, int screenHeight);
  // Draw order: canvases by sorting order (then registration), each depth first, parents before
  // children, earlier siblings first. Appends to `out`.
  void CollectDrawList(std::vector<UiDrawItem>& out) const;
  UiHit HitTest(Vec2 screenPoint) const;

  // --- keyboard focus ---
  // Buttons that keys can reach now: active, accepting presses and not covered by anything, in
  // reading order (top to bottom, then left to right).
  // The list is rebuilt at each call and kept for the next, so a frame with the focus shown
  // allocates nothing.
  const std::vector<Button*>& FocusCandidates() const;
  Button* Focused() const { return focused_.Get(); }
  // The focus is drawn only once a key has been used; a pointer press hides it again.
  bool FocusVisible() const { return focusVisible_; }
  void SetFocus(Button* button);
  // Modal layers register while active (see ModalLayer); the last one is in charge.
  void PushModal(ModalLayer* layer);
  void RemoveModal(ModalLayer* layer);
  bool ModalShowing() const { return !modals_.empty(); }
  // When set and answering true, the arrow keys belong to the game (a board in play) and only
  // Tab moves the focus.
  std::function<bool()> arrowsForGame;

  // The player's interface scale (1 = as authored): every canvas multiplies its pixels per unit
  // by it, so the interface grows while the canvas, in units, shrinks.
  float InterfaceScale() const { return interfaceScale_; }
  void SetInterfaceScale(float scale) { interfaceScale_ = scale > 0 ? scale : 1.0f; }

  // The font the backend draws text in, for layouts that size themselves by their text; not
  // owned. Null measures by an estimate.
  TextMeasurer* textMeasurer = nullptr;

  // The board's rectangle on screen (pixels, y up) while one is shown, or the vehicle on the
  // menu's stage; set by the camera framing it, so that layout checks keep the interface off it.
  std::function<std::optional<ScreenRect>()> boardOnScreen;

  // By sorting order, in registration order within one; rebuilt at each call into a kept list.
  const std::vector<Canvas*>& SortedCanvases() const;

  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);
  void Clear();

 private:
  struct Press {
    int64_t pointer;  // -1 the mouse, otherwise a finger id
    Handle<Button> button;
  };
  void PressAt(int64_t pointer, Vec2 point);
  void ReleaseAt(int64_t pointer, Vec2 point);
  static void LayoutSubtree(Node& n);
  void ProcessKeys(InputState& input);
  void MoveFocus(InputState& input, bool gameArrows);
  void AppendFocusRing(std::vector<UiDrawItem>& out) const;

  std::vector<Canvas*> canvases_;
  std::vector<ModalLayer*> modals_;
  mutable std::vector<Canvas*> sortedCanvases_;
  mutable std::vector<Button*> focusCandidates_;
  std::vector<Press> presses_;
  std::vector<int64_t> touchesSeen_;
  float interfaceScale_ = 1.0f;
  Handle<Button> focused_;
  // Where the focus was before the last screen change: closing a pop-up returns there.
  Handle<Button> previous_;
  bool focusVisible_ = false;
  // The focus was put on its button by a screen change, not by the player: a screen whose main
  // button appears a frame later (a scene's first frame runs before its start callbacks) still
  // moves it there.
  bool placed_ = false;
  bool keyPlayer_ = false;  // the last input was a key, not a pointer
  bool gameArrows_ = false;
};

}  // namespace engine
