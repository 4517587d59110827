// Keyboard focus of the interface toolkit: which buttons keys can reach, moving and pressing.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sort_in_place.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

Vec2 CentreOf(const Button& b) {
  const auto* r = b.node().GetComponent<RectTransform>();
  return r ? r->GetScreenRect().Center() : Vec2(b.node().Position());
}

void CollectButtons(Node& n, std::vector<Button*>& out) {
  if (!n.ActiveInHierarchy()) return;
  if (Button* b = n.GetComponent<Button>(); b && b->IsActiveAndEnabled() && b->IsInteractable())
    out.push_back(b);
  for (size_t i = 0; i < n.ChildCount(); ++i) CollectButtons(*n.Child(i), out);
}

// A new screen's first focus: its main button, else the first in reading order that may take the
// focus by itself, else the first.
Button* FirstFocus(const std::vector<Button*>& candidates) {
  for (Button* b : candidates) {
    if (b->defaultFocus) return b;
  }
  for (Button* b : candidates) {
    if (!b->focusOnlyByChoice) return b;
  }
  return candidates.front();
}

// The best button from `from` in direction `dir`: near along it, and little off to the side.
Button* Towards(const std::vector<Button*>& all, const Button* from, Vec2 dir) {
  const Vec2 origin = CentreOf(*from);
  Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Button* b : all) {
    if (b == from) continue;
    const Vec2 d = CentreOf(*b) - origin;
    const float along = glm::dot(d, dir);
    if (along <= 1.0f) continue;
    const float aside = std::fabs(d.x * dir.y - d.y * dir.x);
    const float score = along + 2.0f * aside;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  return best;
}

}  // namespace

const std::vector<Button*>& UiSystem::FocusCandidates() const {
  std::vector<Button*>& all = focusCandidates_;
  all.clear();
  for (Canvas* c : canvases_) {
    if (c->IsActiveAndEnabled()) CollectButtons(c->node(), all);
  }
  // A button that a press at its centre would not reach lies under a pop-up or an overlay, and
  // one outside the modal layer in charge is out of reach however the layer is drawn.
  const Node* modal = modals_.empty() ? nullptr : &modals_.back()->node();
  std::erase_if(all, [this, modal](Button* b) {
    if (modal) {
      const Node* n = &b->node();
      while (n && n != modal) n = n->Parent();
      if (!n) return true;
    }
    const UiHit hit = HitTest(CentreOf(*b));
    return hit.target != &b->node() || !hit.interactable;
  });
  StableSortInPlace(all, [](const Button* a, const Button* b) {
    const Vec2 pa = CentreOf(*a), pb = CentreOf(*b);
    // Rows within a few pixels read as one row.
    if (std::fabs(pa.y - pb.y) > 8.0f) return pa.y > pb.y;
    return pa.x < pb.x;
  });
  return all;
}

void UiSystem::SetFocus(Button* button) {
  focused_ = button;
  placed_ = false;
}

void UiSystem::PushModal(ModalLayer* layer) {
  std::erase(modals_, layer);
  modals_.push_back(layer);
}

void UiSystem::RemoveModal(ModalLayer* layer) {
  std::erase(modals_, layer);
}

namespace {

void ConsumeAllKeys(InputState& input) {
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) input.ConsumeKey(static_cast<Key>(k));
  input.ConsumeTypedText();
}

}  // namespace

void UiSystem::ProcessKeys(InputState& input) {
  ModalLayer* modal = modals_.empty() ? nullptr : modals_.back();
  if (modal && input.KeyPressed(Key::Escape)) {
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
      if (input.KeyPressed(static_cast<Key>(k))) keyPlayer_ = true;
    }
    ConsumeAllKeys(input);
    modal->onBack.Raise();
    return;
  }
  MoveFocus(input, !modal && arrowsForGame && arrowsForGame());
  if (modal) ConsumeAllKeys(input);
}

void UiSystem::MoveFocus(InputState& input, bool gameArrows) {
  // A pointer player sees no focus.
  if (input.MouseButtonDown() || input.TouchCount() > 0) {
    focusVisible_ = false;
    keyPlayer_ = false;
  }
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    if (input.KeyPressed(static_cast<Key>(k))) keyPlayer_ = true;
  }

  // A board coming into play takes the keys (Tab brings the focus back); a pop-up coming up
  // over it shows the focus at once to a player who uses keys.
  if (gameArrows != gameArrows_) focusVisible_ = !gameArrows && keyPlayer_;
  gameArrows_ = gameArrows;
  const bool arrows = !gameArrows;
  const struct {
    Key key;
    Vec2 dir;
  } moves[] = {{Key::Left, {-1, 0}}, {Key::Right, {1, 0}}, {Key::Up, {0, 1}}, {Key::Down, {0, -1}}};
  Key moveKey = Key::Count;
  Vec2 dir{0, 0};
  if (arrows) {
    for (const auto& m : moves) {
      if (input.KeyPressed(m.key)) {
        moveKey = m.key;
        dir = m.dir;
        break;
      }
    }
  }
  const bool tab = input.KeyPressed(Key::Tab);
  // In play, Enter and Space act only on a focus the player has brought up with Tab.
  const bool canPress = !gameArrows || focusVisible_;
  const Key pressKey = !canPress                      ? Key::Count
                       : input.KeyPressed(Key::Enter) ? Key::Enter
                       : input.KeyPressed(Key::Space) ? Key::Space
                                                      : Key::Count;
  const bool anyKey = moveKey != Key::Count || tab || pressKey != Key::Count;
  // While the focus shows, a new screen moves it to its main button at once.
  if (!anyKey && !focusVisible_) return;

  const std::vector<Button*>& candidates = FocusCandidates();
  if (candidates.empty()) return;  // nothing to focus: the keys are the game's
  Button* current = focused_.Get();
  bool moved = false;
  const auto main = std::find_if(candidates.begin(), candidates.end(),
                                 [](const Button* b) { return b->defaultFocus; });
  if (std::find(candidates.begin(), candidates.end(), current) == candidates.end()) {
    Button* back = previous_.Get();
    if (std::find(candidates.begin(), candidates.end(), back) != candidates.end()) {
      current = back;
      placed_ = false;
    } else {
      current = FirstFocus(candidates);
      placed_ = true;
    }
    previous_ = focused_;
    focused_ = current;
    moved = true;
  } else if (placed_ && main != candidates.end() && *main != current) {
    current = *main;
    focused_ = current;
    moved = true;
  }
  if (!anyKey) return;
  // The first key, or the first on a new screen, only shows where the focus is: nothing is
  // pressed by a player who cannot see what has the focus.
  const bool wasVisible = focusVisible_ && !moved;
  focusVisible_ = true;
  if (wasVisible) placed_ = false;
  if (pressKey != Key::Count) {
    input.ConsumeKey(pressKey);
    if (wasVisible) current->onClick.Raise();
    return;
  }
  if (tab) {
    input.ConsumeKey(Key::Tab);
    if (wasVisible) {
      const auto it = std::find(candidates.begin(), candidates.end(), current);
      focused_ = (it + 1 == candidates.end()) ? candidates.front() : *(it + 1);
    }
    return;
  }
  input.ConsumeKey(moveKey);
  if (!wasVisible) return;
  if (Button* next = Towards(candidates, current, dir)) focused_ = next;
}

void UiSystem::AppendFocusRing(std::vector<UiDrawItem>& out) const {
  const Button* b = focused_.Get();
  if (!b) return;
  const auto* r = b->node().GetComponent<RectTransform>();
  if (!r) return;
  const ScreenRect box = r->GetScreenRect();
  const float pad = std::max(3.0f, 0.06f * std::min(box.Size().x, box.Size().y));
  const float thick = std::max(3.0f, 0.5f * pad);
  const Vec2 lo = box.min - Vec2(pad), hi = box.max + Vec2(pad);
  const ScreenRect bars[4] = {{lo, {hi.x, lo.y + thick}},
                              {{lo.x, hi.y - thick}, hi},
                              {lo, {lo.x + thick, hi.y}},
                              {{hi.x - thick, lo.y}, hi}};
  for (const ScreenRect& bar : bars) {
    UiDrawItem item;
    item.corners[0] = bar.min;
    item.corners[1] = {bar.max.x, bar.min.y};
    item.corners[2] = bar.max;
    item.corners[3] = {bar.min.x, bar.max.y};
    item.color = {1.0f, 0.92f, 0.3f, 1.0f};
    out.push_back(item);
  }
}

}  // namespace engine
