// Measuring and placing rows and columns.
#include "engine/ui/layout_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Without the backend's font: DejaVu Sans is about this wide per letter, capitals a little more.
class EstimateMeasurer final : public TextMeasurer {
 public:
  int LineWidth(const std::string& line, int px, bool bold) override {
    int letters = 0;
    for (const char c : line) letters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return static_cast<int>(std::ceil(letters * px * (bold ? 0.7 : 0.64)));
  }
  int LineSkip(int px, bool) override { return static_cast<int>(std::ceil(px * 1.17)); }
  int LineHeight(int px, bool) override { return static_cast<int>(std::ceil(px * 1.17)); }
};

TextMeasurer& Measurer() {
  static EstimateMeasurer estimate;
  Engine* engine = Engine::CurrentOrNull();
  TextMeasurer* m = engine ? engine->Ui().textMeasurer : nullptr;
  return m ? *m : estimate;
}

const Text* TextOf(const Node& n) {
  if (const Text* t = n.GetComponent<Text>()) return t;
  for (size_t i = 0; i < n.ChildCount(); ++i) {
    if (const Text* t = n.Child(i)->GetComponent<Text>()) return t;
  }
  return nullptr;
}

struct Placed {
  RectTransform* rect;
  Vec2 size;
  float grow;
  LayoutAlign align;
};

float& Main(Vec2& v, LayoutAxis axis) {
  return axis == LayoutAxis::Row ? v.x : v.y;
}
float& Cross(Vec2& v, LayoutAxis axis) {
  return axis == LayoutAxis::Row ? v.y : v.x;
}

}  // namespace

Vec2 MeasureText(const Text& text, float wrapWidth) {
  if (text.text.empty()) return {0, 0};
  // Measured at the label's size in units, so the answer holds at any canvas scale.
  const int px = std::max(1, static_cast<int>(std::lround(text.fontSize)));
  TextMeasurer& m = Measurer();
  if (text.wrap && wrapWidth > 0) {
    const TextLayout l =
        LayOutText(m, text.text, px, text.bold, true, static_cast<int>(wrapWidth), 1 << 20);
    return {static_cast<float>(l.width), static_cast<float>(l.height)};
  }
  int width = 0, lines = 0;
  size_t at = 0;
  // One buffer for every line measured, so a steady frame allocates nothing.
  static thread_local std::string line;
  while (true) {
    const size_t end = text.text.find('\n', at);
    line.assign(text.text, at, end == std::string::npos ? std::string::npos : end - at);
    width = std::max(width, line.empty() ? 0 : m.LineWidth(line, px, text.bold));
    ++lines;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return {static_cast<float>(width), static_cast<float>(m.LineSkip(px, text.bold) * (lines - 1) +
                                                        m.LineHeight(px, text.bold))};
}

Vec2 LayoutItem::Preferred() const {
  Vec2 size = minSize;
  if (const LayoutBox* box = node().GetComponent<LayoutBox>())
    size = glm::max(size, box->Preferred());
  if (fitText) {
    if (const Text* t = TextOf(node())) {
      const float wrapWidth = minSize.x - 2 * padding.x;
      const void* with = &Measurer();
      if (t->text != measuredText_ || t->fontSize != measuredFont_ || t->bold != measuredBold_ ||
          wrapWidth != measuredWrap_ || with != measuredWith_) {
        measured_ = MeasureText(*t, wrapWidth);
        measuredText_ = t->text;
        measuredFont_ = t->fontSize;
        measuredBold_ = t->bold;
        measuredWrap_ = wrapWidth;
        measuredWith_ = with;
      }
      size = glm::max(size, measured_ + 2.0f * padding);
    }
  }
  if (maxSize.x > 0) size.x = std::min(size.x, maxSize.x);
  if (maxSize.y > 0) size.y = std::min(size.y, maxSize.y);
  return size;
}

Vec2 LayoutPreferred(const Node& n) {
  if (const LayoutItem* item = n.GetComponent<LayoutItem>()) return item->Preferred();
  if (const LayoutBox* box = n.GetComponent<LayoutBox>()) return box->Preferred();
  if (const RectTransform* r = n.GetComponent<RectTransform>()) return r->Size();
  return {0, 0};
}

Vec2 LayoutBox::Preferred() const {
  Vec2 out{0, 0};
  if (axis == LayoutAxis::Stack) {
    for (size_t i = 0; i < node().ChildCount(); ++i) {
      const Node& child = *node().Child(i);
      if (child.ActiveSelf() && child.GetComponent<RectTransform>())
        out = glm::max(out, LayoutPreferred(child));
    }
    return out + 2.0f * padding;
  }
  int shown = 0;
  float longest = 0;
  for (size_t i = 0; i < node().ChildCount(); ++i) {
    const Node& child = *node().Child(i);
    if (!child.ActiveSelf() || !child.GetComponent<RectTransform>()) continue;
    Vec2 p = LayoutPreferred(child);
    longest = std::max(longest, Main(p, axis));
    Main(out, axis) += Main(p, axis);
    Cross(out, axis) = std::max(Cross(out, axis), Cross(p, axis));
    ++shown;
  }
  if (sameSize) Main(out, axis) = longest * static_cast<float>(shown);
  Main(out, axis) += spacing * static_cast<float>(std::max(0, shown - 1));
  return out + 2.0f * padding;
}

void LayoutBox::Arrange() {
  if (axis == LayoutAxis::Stack) {
    for (size_t i = 0; i < node().ChildCount(); ++i) {
      Node& child = *node().Child(i);
      RectTransform* r = child.GetComponent<RectTransform>();
      if (!child.ActiveSelf() || !r) continue;
      // A child that asks for its own size stands in the middle; the others fill the box.
      const LayoutItem* item = child.GetComponent<LayoutItem>();
      const Vec2 room = UiRectSize(node()) - 2.0f * padding;
      const Vec2 size = item && item->grow == 0 ? glm::min(item->Preferred(), room) : room;
      // Start hangs it from the top, End stands it on the bottom.
      float y = 0;
      if (item && item->alignSelf == LayoutAlign::Start) y = (room.y - size.y) * 0.5f;
      if (item && item->alignSelf == LayoutAlign::End) y = -(room.y - size.y) * 0.5f;
      r->Set({0.5f, 0.5f}, {0.5f, 0.5f}, r->Pivot(), Vec2(0, y) + (r->Pivot() - Vec2(0.5f)) * size,
             size);
    }
    return;
  }
  // Kept between passes, so a steady layout allocates nothing.
  static thread_local std::vector<Placed> items;
  items.clear();
  float total = 0, grows = 0;
  for (size_t i = 0; i < node().ChildCount(); ++i) {
    Node& child = *node().Child(i);
    if (!child.ActiveSelf()) continue;
    RectTransform* r = child.GetComponent<RectTransform>();
    if (!r) continue;
    const LayoutItem* item = child.GetComponent<LayoutItem>();
    Vec2 p = LayoutPreferred(child);
    items.push_back(
        {r, p, item ? item->grow : 0.0f, item && item->alignSelf ? *item->alignSelf : crossAlign});
    total += Main(p, axis);
    grows += items.back().grow;
  }
  if (items.empty()) return;
  if (sameSize) {
    float longest = 0;
    for (Placed& p : items) longest = std::max(longest, Main(p.size, axis));
    total = longest * static_cast<float>(items.size());
    for (Placed& p : items) Main(p.size, axis) = longest;
  }
  Vec2 inner = UiRectSize(node()) - 2.0f * padding;
  total += spacing * static_cast<float>(items.size() - 1);
  float spare = Main(inner, axis) - total;
  float lead = 0;
  if (spare > 0 && grows > 0) {
    for (Placed& p : items) Main(p.size, axis) += spare * p.grow / grows;
    spare = 0;
  }
  // Overflowing (spare < 0) is the root's to cure by stepping down; keep the order regardless.
  if (mainAlign == LayoutAlign::Center) lead = spare * 0.5f;
  if (mainAlign == LayoutAlign::End) lead = spare;

  // Along a row x grows to the right; down a column the first child is at the top.
  const float sign = axis == LayoutAxis::Row ? 1.0f : -1.0f;
  float at = -Main(inner, axis) * 0.5f + lead;
  for (Placed& p : items) {
    if (p.align == LayoutAlign::Stretch) Cross(p.size, axis) = Cross(inner, axis);
    const float room = Cross(inner, axis) - Cross(p.size, axis);
    float across = 0;
    if (p.align == LayoutAlign::Start) across = -room * 0.5f;
    if (p.align == LayoutAlign::End) across = room * 0.5f;
    // Start of a column's cross axis (x) is the left; of a row's (y) the top.
    Vec2 offset{0, 0};
    Main(offset, axis) = sign * (at + Main(p.size, axis) * 0.5f);
    Cross(offset, axis) = axis == LayoutAxis::Row ? -across : across;
    at += Main(p.size, axis) + spacing;
    const Vec2 pivot = p.rect->Pivot();
    // Anchored at the box's centre, so the offset from it is the anchored position.
    p.rect->Set({0.5f, 0.5f}, {0.5f, 0.5f}, pivot, offset + (pivot - Vec2(0.5f)) * p.size, p.size);
  }
}

void LayoutRoot::Arrange() {
  RectTransform* rect = node().GetComponent<RectTransform>();
  const Node* parent = node().Parent();
  if (!rect || !parent) return;
  const Vec2 room = glm::max(UiRectSize(*parent) - 2.0f * margin, Vec2(1));
  const Vec2 wanted = LayoutPreferred(node());
  // Steps of a tenth: a screen either fits at the size asked for or visibly one step smaller.
  float s = 1;
  while (s > smallest && (wanted.x * s > room.x + 0.01f || wanted.y * s > room.y + 0.01f))
    s = std::max(smallest, s - 0.1f);
  fitted_ = s;
  Vec2 size = room / s;
  if (maxWidth > 0) size.x = std::min(size.x, std::max(maxWidth, wanted.x));
  rect->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  node().SetLocalScale({s, s, 1});
}

}  // namespace engine
