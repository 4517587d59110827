// Rectangle geometry of interface elements.
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/ui/canvas.h"

namespace engine {

// Converts between anchors, local positions and screen pixels. Sizes are not cached: each query
// climbs through the parents until it meets a Canvas, and plain nodes pass their parent's
// rectangle through. Every setter ends in KeepAnchoredPosition, which writes the local position
// and records the parent and reference point it was based on.
Vec2 UiRectSize(const Node& node) {
  if (const Canvas* c = node.GetComponent<Canvas>()) return c->Size();
  if (const RectTransform* r = node.GetComponent<RectTransform>()) return r->Size();
  if (const Node* p = node.Parent()) return UiRectSize(*p);
  return {540, 960};
}

Vec2 UiRectPivot(const Node& node) {
  if (const RectTransform* r = node.GetComponent<RectTransform>()) {
    // A Canvas node presents a centred pivot even if it also has a RectTransform.
    if (!node.GetComponent<Canvas>()) return r->Pivot();
  }
  return {0.5f, 0.5f};
}

Vec2 RectTransform::Size() const {
  const Node* p = node().Parent();
  const Vec2 parentSize = p ? UiRectSize(*p) : Vec2(0);
  // Anchors 0 to 1 in a parent 540 wide with a delta of -20 give 520; equal anchors leave just the
  // delta.
  return (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
}

Vec2 RectTransform::AnchorReference() const {
  const Node* p = node().Parent();
  if (!p) return {0, 0};
  const Vec2 pSize = UiRectSize(*p);
  // The parent's bottom-left corner relative to its pivot: 540 x 960 with a centred pivot gives
  // (-270, -480).
  const Vec2 pMin = -pSize * UiRectPivot(*p);
  const Vec2 aMin = pMin + anchorMin_ * pSize;
  const Vec2 aMax = pMin + anchorMax_ * pSize;
  return aMin + (aMax - aMin) * pivot_;
}

Vec2 RectTransform::AnchoredPosition() const {
  const Vec3 lp = node().LocalPosition();
  return Vec2(lp.x, lp.y) - AnchorReference();
}

void RectTransform::KeepAnchoredPosition(Vec2 anchoredPosition) {
  const Vec2 ref = AnchorReference();
  const Vec3 lp = node().LocalPosition();
  node().SetLocalPosition({ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, lp.z});
  laidOutParent_ = node().Parent();
  laidOutReference_ = ref;
  laidOut_ = true;
}

void RectTransform::Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                        Vec2 sizeDelta) {
  anchorMin_ = anchorMin;
  anchorMax_ = anchorMax;
  pivot_ = pivot;
  sizeDelta_ = sizeDelta;
  // Must come last: the reference point is computed from the anchors and pivot stored above.
  KeepAnchoredPosition(anchoredPosition);
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  KeepAnchoredPosition(position);
}

void RectTransform::SetSizeDelta(Vec2 sizeDelta) {
  // The reference point does not depend on sizeDelta_, so the pivot stays put and the rectangle
  // grows around it.
  const Vec2 kept = AnchoredPosition();
  sizeDelta_ = sizeDelta;
  KeepAnchoredPosition(kept);
}

ScreenRect RectTransform::LocalRect() const {
  const Vec2 size = Size();
  return {-size * pivot_, size * (Vec2(1) - pivot_)};
}

ScreenRect RectTransform::GetScreenRect() const {
  const ScreenRect local = LocalRect();
  const Mat4 m = node().LocalToWorld();
  // Starts inside out, so the first corner sets both bounds.
  ScreenRect out{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
  for (const Vec2 corner :
       {local.min, Vec2(local.max.x, local.min.y), local.max, Vec2(local.min.x, local.max.y)}) {
    const Vec2 p(m * glm::vec4(corner, 0, 1));
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
  const Mat4 m = node().LocalToWorld();
  // Only the x and y parts of the two axes are used, which allows testing in 2D; the inverse below
  // needs a non-zero determinant.
  const glm::mat2 linear{Vec2(m[0]), Vec2(m[1])};
  // A node scaled to zero (a hidden star) covers nothing.
  if (std::fabs(glm::determinant(linear)) < 1e-12f) return false;
  const Vec2 local = glm::inverse(linear) * (screenPoint - Vec2(m[3]));
  const ScreenRect r = LocalRect();
  return r.Contains(local);
}

}  // namespace engine
