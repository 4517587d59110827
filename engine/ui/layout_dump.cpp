// Walks the canvases as the draw list does and writes down each drawn element's rectangle.
#include "engine/ui/layout_dump.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_down_handler.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

bool On(const Component* c) {
  return c && c->IsActiveAndEnabled();
}

bool Interactive(const Node& n) {
  for (size_t i = 0; i < n.ComponentCount(); ++i) {
    const Component* c = n.ComponentAt(i);
    if (!On(c)) continue;
    if (const auto* b = dynamic_cast<const Button*>(c)) return b->IsInteractable();
    if (dynamic_cast<const PointerDownHandler*>(c)) return true;
  }
  return false;
}

struct Walk {
  int height;
  LayoutSnapshot& out;
  std::map<const Node*, std::string> shown;

  void Visit(const Node& n, float alpha, const std::string& path, const std::string& parent) {
    if (!n.ActiveInHierarchy()) return;
    if (const AlphaGroup* g = n.GetComponent<AlphaGroup>(); g && g->Enabled())
      alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;
    std::string holder = parent;
    if (const HeldBy* held = n.GetComponent<HeldBy>(); held && held->holder) {
      if (const auto it = shown.find(held->holder); it != shown.end()) holder = it->second;
    }
    const auto* rect = n.GetComponent<RectTransform>();
    if (rect && !n.GetComponent<Canvas>()) {
      const Image* image = n.GetComponent<Image>();
      const Text* text = n.GetComponent<Text>();
      const bool drawsText = On(text) && !text->text.empty() && text->color.a > 0;
      const bool drawsImage = On(image) && image->color.a > 0;
      const bool interactive = Interactive(n);
      const ScreenRect r = rect->GetScreenRect();
      const Vec2 size = r.Size();
      if ((drawsText || drawsImage || On(n.GetComponent<Slider>()) || interactive) &&
          size.x >= 0.5f && size.y >= 0.5f) {
        LayoutElement e;
        e.id = path;
        if (drawsText) e.text = text->text;
        e.rect = {r.min.x, static_cast<float>(height) - r.max.y, size.x, size.y};
        e.parent = holder;
        e.interactive = interactive;
        shown[&n] = path;
        out.elements.push_back(std::move(e));
        holder = path;
      }
    }
    for (size_t i = 0; i < n.ChildCount(); ++i) {
      const Node& child = *n.Child(i);
      // Siblings of one name (the stars of a row) are told apart by their place among them.
      int before = 0, same = 0;
      for (size_t k = 0; k < n.ChildCount(); ++k) {
        if (n.Child(k)->name != child.name) continue;
        ++same;
        if (k < i) ++before;
      }
      std::string id = path + "/" + child.name;
      if (same > 1) id += "#" + std::to_string(before + 1);
      Visit(child, alpha, id, holder);
    }
  }
};

float Overlap(float a0, float a1, float b0, float b1) {
  return std::min(a1, b1) - std::max(a0, b0);
}

// Less than half a pixel of shared edge is rounding, not an overlap.
bool Overlaps(const PixelRect& a, const PixelRect& b) {
  return Overlap(a.x, a.Right(), b.x, b.Right()) > 0.5f &&
         Overlap(a.y, a.Bottom(), b.y, b.Bottom()) > 0.5f;
}

std::string Describe(const LayoutElement& e) {
  char at[96];
  std::snprintf(at, sizeof at, " at [%.0f, %.0f, %.0f, %.0f]", e.rect.x, e.rect.y, e.rect.w,
                e.rect.h);
  return e.id + (e.text ? " \"" + *e.text + "\"" : std::string()) + at;
}

}  // namespace

LayoutSnapshot SnapshotLayout(UiSystem& ui, int width, int height) {
  ui.UpdateLayout(width, height);
  LayoutSnapshot out;
  out.width = width;
  out.height = height;
  out.scale = ui.InterfaceScale();
  if (ui.boardOnScreen) {
    if (const std::optional<ScreenRect> b = ui.boardOnScreen()) {
      out.board =
          PixelRect{b->min.x, static_cast<float>(height) - b->max.y, b->Size().x, b->Size().y};
    }
  }
  Walk walk{height, out, {}};
  for (const Canvas* c : ui.SortedCanvases()) walk.Visit(c->node(), 1.0f, c->node().name, "");
  return out;
}

std::string LayoutJson(const LayoutSnapshot& s) {
  using nlohmann::json;
  const auto rect = [](const PixelRect& r) { return json::array({r.x, r.y, r.w, r.h}); };
  json elements = json::array();
  for (const LayoutElement& e : s.elements) {
    elements.push_back({{"id", e.id},
                        {"text", e.text ? json(*e.text) : json(nullptr)},
                        {"rect", rect(e.rect)},
                        {"parent", e.parent.empty() ? json(nullptr) : json(e.parent)},
                        {"interactive", e.interactive}});
  }
  const json out = {{"window", {s.width, s.height}},
                    {"scale", s.scale},
                    {"board", s.board ? rect(*s.board) : json(nullptr)},
                    {"elements", elements}};
  // Replaced, not thrown: a label never holds broken UTF-8 on purpose, and the dump must finish.
  return out.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<std::string> FindLayoutFault(const LayoutSnapshot& s, bool boardClear) {
  const std::vector<LayoutElement>& all = s.elements;
  std::map<std::string, const LayoutElement*> byId;
  for (const LayoutElement& e : all) byId[e.id] = &e;
  const auto holds = [&](const LayoutElement& outer, const LayoutElement& inner) {
    for (const LayoutElement* p = &inner; p && !p->parent.empty();) {
      if (p->parent == outer.id) return true;
      const auto it = byId.find(p->parent);
      p = it == byId.end() ? nullptr : it->second;
    }
    return false;
  };
  const auto isLayer = [&](const LayoutElement& e) {
    return !e.text && e.rect.x <= 0.5f && e.rect.y <= 0.5f &&
           e.rect.Right() >= static_cast<float>(s.width) - 0.5f &&
           e.rect.Bottom() >= static_cast<float>(s.height) - 0.5f;
  };
  // Only what stands on the topmost backdrop (and the backdrop's own children) is compared.
  size_t first = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (isLayer(all[i]) && !all[i].interactive) first = i;
  }
  const bool modal = first > 0 || (!all.empty() && isLayer(all[0]) && !all[0].interactive);
  for (size_t i = first; i < all.size(); ++i) {
    const LayoutElement& a = all[i];
    const PixelRect& r = a.rect;
    // A layer may reach past the window: it is there to cover all of it.
    if (isLayer(a)) continue;
    if (r.x < -0.5f || r.y < -0.5f || r.Right() > static_cast<float>(s.width) + 0.5f ||
        r.Bottom() > static_cast<float>(s.height) + 0.5f) {
      return Describe(a) + " lies outside the window " + std::to_string(s.width) + "x" +
             std::to_string(s.height);
    }
    if (boardClear && !modal && s.board && Overlaps(r, *s.board)) {
      char b[96];
      std::snprintf(b, sizeof b, "[%.0f, %.0f, %.0f, %.0f]", s.board->x, s.board->y, s.board->w,
                    s.board->h);
      return Describe(a) + " covers the board at " + b;
    }
    for (size_t j = first; j < i; ++j) {
      const LayoutElement& o = all[j];
      if (isLayer(o) || holds(o, a) || holds(a, o)) continue;
      if (Overlaps(o.rect, r)) return Describe(o) + " overlaps " + Describe(a);
    }
  }
  return std::nullopt;
}

}  // namespace engine
