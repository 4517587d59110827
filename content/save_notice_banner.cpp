// The save notice strip: takes the next notice when idle and hides it again after a while.
#include "content/save_notice_banner.h"

#include "content/palette.h"
#include "content/ui_kit.h"
#include "engine/core/time.h"
#include "engine/i18n/translation.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "progress/save_notices.h"

namespace railslide {

void SaveNoticeBanner::OnUpdate() {
  if (!strip || !text) return;
  if (strip->ActiveSelf()) {
    // Real time: a paused game still lets the player read it.
    shownFor_ += engine::Time::unscaledDeltaTime();
    if (shownFor_ < kSecondsShown) {
      Place();
      return;
    }
    strip->SetActive(false);
  }
  if (auto next = SaveNotices::Take()) {
    text->text = next->argument.empty() ? engine::Tr(next->msgid)
                                        : engine::Format(engine::Tr(next->msgid), next->argument);
    shownFor_ = 0;
    strip->SetActive(true);
    Place();
  }
}

void SaveNoticeBanner::Place() {
  auto* rect = strip->GetComponent<engine::RectTransform>();
  const auto* holder = node().GetComponent<engine::RectTransform>();
  if (!rect || !holder) return;
  buttons_.clear();
  if (engine::Node* root = node().Parent()) root->GetComponentsInChildren(buttons_, false);
  const auto clear = [&](const engine::ScreenRect& r) {
    for (const engine::Button* b : buttons_) {
      if (!b->IsActiveAndEnabled() || !b->IsInteractable()) continue;
      const auto* br = b->node().GetComponent<engine::RectTransform>();
      if (!br) continue;
      const engine::ScreenRect o = br->GetScreenRect();
      if (r.min.x < o.max.x && o.min.x < r.max.x && r.min.y < o.max.y && o.min.y < r.max.y)
        return false;
    }
    return true;
  };
  constexpr float kMargin = 12, kStep = 8;
  const float height = holder->Size().y, size = rect->Size().y;
  for (float from = height - kMargin - size; from >= kMargin; from -= kStep) {
    rect->SetAnchoredPosition({0, from});
    if (clear(rect->GetScreenRect())) return;
  }
  rect->SetAnchoredPosition({0, kMargin});
}

SaveNoticeBanner* AddSaveNoticeBanner(engine::Node* canvas) {
  using namespace ui;
  Node* holder = Fill(canvas, "SaveNotice");
  auto* banner = holder->AddComponent<SaveNoticeBanner>();
  Node* strip = Rect(holder, "Strip", kBottom, {0, 12}, {500, 64});
  auto* shade = strip->AddComponent<engine::Image>();
  shade->picture = "rounded";
  shade->roundness = 0.25f;
  shade->color = {0.55f, 0.12f, 0.10f, 0.92f};
  shade->raycastTarget = false;  // taps go through to the buttons below
  banner->text = Label(strip, "NoticeText", "", 19, palette::kText, kCenter, {0, 0}, {480, 60});
  banner->text->wrap = true;
  banner->text->raycastTarget = false;
  banner->strip = strip;
  strip->SetActive(false);
  return banner;
}

}  // namespace railslide
