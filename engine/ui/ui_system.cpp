// Layout, pointer routing and the draw list of the interface toolkit.
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_down_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sort_in_place.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// ProcessInput runs once a frame: it lays out the canvases, handles keys, then turns mouse and
// touch events into presses and releases. Layout comes first because hit tests and drawing both
// work from the node transforms it sets. Drawing visits parents before children and low canvases
// before high ones, while hit testing walks the other way, so the element drawn last gets the
// press. presses_ ties a press to its later release by pointer id; PressAt adds an entry and
// raises the button's pressedBy_, and a release or a cancelled touch takes both back, so the two
// must change together.
constexpr int64_t kMousePointer = -1;

// Without a RectTransform the rectangle is centred on the node's origin: a size of 80 by 20 gives
// (-40, -10) to (40, 10).
ScreenRect LocalRectOf(const Node& n) {
  if (const RectTransform* r = n.GetComponent<RectTransform>()) return r->LocalRect();
  const Vec2 size = UiRectSize(n);
  return {-size * 0.5f, size * 0.5f};
}

bool ContainsPoint(const Node& n, Vec2 p) {
  const Mat4 m = n.LocalToWorld();
  const glm::mat2 linear{Vec2(m[0]), Vec2(m[1])};
  // An element scaled to nothing on one axis has no inverse matrix, so it contains no point.
  if (std::fabs(glm::determinant(linear)) < 1e-12f) return false;
  // The point goes into the node's own space, so scaled and turned elements need no special case.
  // A node at (100, 100) with scale 2 turns the point (130, 100) into (15, 0), which lies inside a
  // rectangle reaching 20 to each side.
  return LocalRectOf(n).Contains(glm::inverse(linear) * (p - Vec2(m[3])));
}

void Corners(const Mat4& m, const ScreenRect& r, Vec2 (&out)[4]) {
  const Vec2 local[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec2(m * glm::vec4(local[i], 0, 1));
}

bool ActiveEnabled(const Component* c) {
  return c && c->IsActiveAndEnabled();
}

// Catching is wider than taking: a raycast-target graphic blocks what lies beneath it even if it
// does nothing itself. A label on a button can catch the press, and HitTest then climbs to the
// button through TakesPresses.
bool CatchesPresses(const Node& n) {
  for (size_t i = 0; i < n.ComponentCount(); ++i) {
    const Component* c = n.ComponentAt(i);
    if (!ActiveEnabled(c)) continue;
    if (const auto* g = dynamic_cast<const Graphic*>(c); g && g->raycastTarget) return true;
    if (dynamic_cast<const Button*>(c) || dynamic_cast<const PointerDownHandler*>(c)) return true;
  }
  return false;
}

bool TakesPresses(const Node& n) {
  for (size_t i = 0; i < n.ComponentCount(); ++i) {
    const Component* c = n.ComponentAt(i);
    if (ActiveEnabled(c) &&
        (dynamic_cast<const Button*>(c) || dynamic_cast<const PointerDownHandler*>(c)))
      return true;
  }
  return false;
}

RGBA Multiply(RGBA c, RGBA tint, float alpha) {
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
}

// Children last to first, then the node itself: the reverse of the draw order.
bool HitNode(Node& n, float alpha, bool interactable, Vec2 p, UiHit& out) {
  if (!n.ActiveInHierarchy()) return false;
  if (const AlphaGroup* g = n.GetComponent<AlphaGroup>(); g && g->Enabled()) {
    // Groups multiply down the tree, so 0.5 inside 0.5 gives 0.25, and a group that refuses
    // interaction cannot be overruled by one below it.
    alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    interactable = interactable && g->interactable;
  }
  if (alpha <= 0) return false;  // an invisible subtree lets presses through
  for (size_t i = n.ChildCount(); i-- > 0;) {
    // Children are tried without checking this node's rectangle, so one that hangs outside its
    // parent can still be hit.
    if (HitNode(*n.Child(i), alpha, interactable, p, out)) return true;
  }
  if (!n.GetComponent<Canvas>() && CatchesPresses(n) && ContainsPoint(n, p)) {
    out.node = &n;
    out.interactable = interactable;
    return true;
  }
  return false;
}

}  // namespace

void UiSystem::LayoutSubtree(Node& n) {
  if (GridLayout* grid = n.GetComponent<GridLayout>(); ActiveEnabled(grid)) grid->Arrange();
  for (size_t i = 0; i < n.ChildCount(); ++i) {
    Node& child = *n.Child(i);
    // A hidden child keeps its old reference. If the reference moves from 400 to 500 meanwhile,
    // the first layout after it is shown shifts it by the whole 100.
    if (!child.ActiveInHierarchy()) continue;
    if (RectTransform* r = child.GetComponent<RectTransform>()) {
      const Vec2 ref = r->AnchorReference();
      if (!r->laidOut_ || r->laidOutParent_ != child.Parent()) {
        // New, or re-parented: it stays where it is on screen from here on.
        r->laidOut_ = true;
        r->laidOutParent_ = child.Parent();
        r->laidOutReference_ = ref;
      } else if (ref != r->laidOutReference_) {
        // Only the change is applied, which keeps any offset the child has from its anchor. A
        // reference going from (400, 300) to (480, 300) moves it 80 to the right; storing the new
        // reference makes a repeated layout in the same frame leave it alone.
        const Vec2 shift = ref - r->laidOutReference_;
        child.SetLocalPosition(child.LocalPosition() + Vec3(shift, 0));
        r->laidOutReference_ = ref;
      }
    }
    LayoutSubtree(child);
  }
}

namespace {

void CollectNode(const Node& n, float alpha, float canvasScale, std::vector<UiDrawItem>& out) {
  if (!n.ActiveInHierarchy()) return;
  if (const AlphaGroup* g = n.GetComponent<AlphaGroup>(); g && g->Enabled())
    alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
  if (alpha <= 0) return;
  if (!n.GetComponent<Canvas>()) {
    const Mat4 m = n.LocalToWorld();
    const ScreenRect rect = LocalRectOf(n);
    const Button* button = n.GetComponent<Button>();
    // White leaves colours as they are when there is no active button. The tint reaches the image
    // and slider of this node, not its text or its children.
    const RGBA tint = ActiveEnabled(button) ? button->CurrentTint() : RGBA{1, 1, 1, 1};
    if (const Image* img = n.GetComponent<Image>(); ActiveEnabled(img)) {
      UiDrawItem item;
      Corners(m, rect, item.corners);
      item.color = Multiply(img->color, tint, alpha);
      item.picture = img->picture;
      item.roundness = img->roundness;
      if (item.color.a > 0) out.push_back(item);
    }
    if (const Slider* s = n.GetComponent<Slider>(); ActiveEnabled(s)) {
      UiDrawItem track;
      Corners(m, rect, track.corners);
      track.color = Multiply(s->backgroundColor, tint, alpha);
      track.picture = s->picture;
      out.push_back(track);
      if (s->Value() > 0) {
        ScreenRect fill = rect;
        // The fill grows from the left edge: a rectangle from -50 to 50 at value 0.25 ends at -25.
        fill.max.x = rect.min.x + (rect.max.x - rect.min.x) * s->Value();
        UiDrawItem item;
        Corners(m, fill, item.corners);
        item.color = Multiply(s->fillColor, tint, alpha);
        item.picture = s->picture;
        out.push_back(item);
      }
    }
    if (const Text* t = n.GetComponent<Text>(); ActiveEnabled(t) && !t->text.empty()) {
      UiDrawItem item;
      item.kind = UiDrawItem::Kind::Text;
      Corners(m, rect, item.corners);
      item.color = Multiply(t->color, {1, 1, 1, 1}, alpha);
      item.text = t;
      // The length of the transformed Y axis is the vertical scale, and it stays the same when the
      // element is turned.
      item.pixelsPerUnit = glm::length(Vec2(m[1]));
      item.canvasScale = canvasScale;
      if (item.color.a > 0) out.push_back(item);
    }
  }
  for (size_t i = 0; i < n.ChildCount(); ++i) CollectNode(*n.Child(i), alpha, canvasScale, out);
}

}  // namespace

void UiSystem::Register(Canvas* canvas) {
  // A canvas listed twice would be laid out and drawn twice.
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end())
    canvases_.push_back(canvas);
}

// The list holds plain pointers, so a canvas must be taken out before it is destroyed.
void UiSystem::Unregister(Canvas* canvas) {
  std::erase(canvases_, canvas);
}

void UiSystem::Clear() {
  canvases_.clear();
  modals_.clear();
  presses_.clear();
}

// The result is one shared list that the next call overwrites, so finish with it before anything
// sorts again.
const std::vector<Canvas*>& UiSystem::SortedCanvases() const {
  sortedCanvases_ = canvases_;
  StableSortInPlace(sortedCanvases_, [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  return sortedCanvases_;
}

void UiSystem::UpdateLayout(int screenWidth, int screenHeight) {
  for (Canvas* c : canvases_) {
    const float s = c->ScaleFactor(screenWidth, screenHeight);
    Node& n = c->node();
    n.SetRotation(Quat(1, 0, 0, 0));
    n.SetPosition(
        {static_cast<float>(screenWidth) * 0.5f, static_cast<float>(screenHeight) * 0.5f, 0});
    const Vec3 parentScale = n.Parent() ? n.Parent()->LossyScale() : Vec3(1);
    // Dividing by the parent's scale cancels it, leaving the canvas at s on screen: s = 2 under a
    // parent scaled 4 gives a local scale of 0.5.
    n.SetLocalScale({s / parentScale.x, s / parentScale.y, 1});
    LayoutSubtree(n);
  }
}

void UiSystem::CollectDrawList(std::vector<UiDrawItem>& out) const {
  const Button* focus = focusVisible_ ? focused_.Get() : nullptr;
  for (const Canvas* c : SortedCanvases()) {
    CollectNode(c->node(), 1.0f, c->node().LossyScale().y, out);
    // Added straight after the canvas that holds the button, so canvases drawn later still cover
    // the ring.
    if (focus && focus->node().IsDescendantOf(&c->node())) AppendFocusRing(out);
  }
}

UiHit UiSystem::HitTest(Vec2 screenPoint) const {
  UiHit hit;
  const std::vector<Canvas*>& sorted = SortedCanvases();
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    if (HitNode((*it)->node(), 1.0f, true, screenPoint, hit)) break;
  }
  if (!hit.node) return hit;
  for (Node* n = hit.node; n && !n->GetComponent<Canvas>(); n = n->Parent()) {
    if (TakesPresses(*n)) {
      hit.target = n;
      break;
    }
  }
  if (!hit.target) {
    // The node stays set although nobody takes the press, so a caller can tell a covered point
    // from an empty one.
    hit.interactable = false;
    return hit;
  }
  if (const Button* b = hit.target->GetComponent<Button>(); ActiveEnabled(b) && !b->interactable)
    hit.interactable = false;
  return hit;
}

void UiSystem::PressAt(int64_t pointer, Vec2 point) {
  const UiHit hit = HitTest(point);
  if (!hit.target || !hit.interactable) return;
  // Collected first: a handler may deactivate or destroy what it was pressed on.
  std::vector<Handle<Component>> handlers;
  for (size_t i = 0; i < hit.target->ComponentCount(); ++i) {
    Component* c = hit.target->ComponentAt(i);
    if (!ActiveEnabled(c)) continue;
    if (auto* b = dynamic_cast<Button*>(c)) {
      // A count rather than a flag: with two fingers on one button, lifting the first leaves it
      // held by the second.
      ++b->pressedBy_;
      presses_.push_back({pointer, Handle<Button>(b)});
    }
    if (dynamic_cast<PointerDownHandler*>(c)) handlers.emplace_back(c);
  }
  for (const Handle<Component>& h : handlers) {
    Component* c = h.Get();
    // Checked again because an earlier handler may have disabled or destroyed this one.
    if (ActiveEnabled(c)) dynamic_cast<PointerDownHandler*>(c)->OnPointerDown();
  }
}

void UiSystem::ReleaseAt(int64_t pointer, Vec2 point) {
  // Entries leave presses_ before any click is raised, so a click handler that changes the list
  // cannot disturb this loop.
  std::vector<Handle<Button>> released;
  for (auto it = presses_.begin(); it != presses_.end();) {
    if (it->pointer == pointer) {
      released.push_back(it->button);
      it = presses_.erase(it);
    } else {
      ++it;
    }
  }
  if (released.empty()) return;
  const UiHit hit = HitTest(point);
  for (const Handle<Button>& h : released) {
    Button* b = h.Get();
    if (!b) continue;
    // The hold ends even when no click follows, as when the pointer was dragged off the button
    // before release.
    --b->pressedBy_;
    if (hit.target == &b->node() && hit.interactable && ActiveEnabled(b)) b->onClick.Raise();
  }
}

void UiSystem::ProcessInput(InputState& input) {
  UpdateLayout(input.ScreenWidth(), input.ScreenHeight());
  ProcessKeys(input);
  // Press before release, so a click that starts and ends within one frame still counts.
  if (input.MouseButtonDown()) PressAt(kMousePointer, input.MousePosition());
  if (input.MouseButtonUp()) ReleaseAt(kMousePointer, input.MousePosition());
  for (int i = 0; i < input.TouchCount(); ++i) {
    const Touch t = input.GetTouch(i);
    switch (t.phase) {
      case TouchPhase::Began:
        PressAt(t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
        // Began and ended within one frame: a tap.
        if (std::find(touchesSeen_.begin(), touchesSeen_.end(), t.fingerId) == touchesSeen_.end()) {
          PressAt(t.fingerId, t.position);
        }
        ReleaseAt(t.fingerId, t.position);
        break;
      case TouchPhase::Canceled:
        // A cancelled touch lets go of its buttons without raising a click.
        for (auto it = presses_.begin(); it != presses_.end();) {
          if (it->pointer == t.fingerId) {
            if (Button* b = it->button.Get()) --b->pressedBy_;
            it = presses_.erase(it);
          } else {
            ++it;
          }
        }
        break;
      default:
        break;
    }
  }
  // Fingers still down, so an ending one is known to have begun on an earlier frame.
  touchesSeen_.clear();
  for (int i = 0; i < input.TouchCount(); ++i) {
    const Touch t = input.GetTouch(i);
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      touchesSeen_.push_back(t.fingerId);
  }
}

}  // namespace engine
