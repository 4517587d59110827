// The daily puzzle's share line and button.
#include "flow/daily_share.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/i18n/translation.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/daily_play.h"
#include "flow/moves_counter.h"
#include "progress/daily_record.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace railslide {

namespace {

std::string Count(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

#ifdef __EMSCRIPTEN__
// clang-format off
// The browser's clipboard, and the share sheet where the browser has one; either may be refused,
// and the game's own clipboard holds the line anyway.
EM_JS(void, railslide_share_text, (const char* text), {
  const line = UTF8ToString(text);
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(line).catch((e) => console.warn('railslide: clipboard closed: ' + e));
  }
  if (navigator.share) {
    navigator.share({text: line}).catch((e) => console.warn('railslide: no share sheet: ' + e));
  }
});
// clang-format on
#endif

}  // namespace

std::string DailyShareText(DailyDate date, int32_t moves, int32_t best, int32_t stars,
                           int32_t streak) {
  return "Railslide daily " + DailyDateText(date) + ": " + Count(moves, "move", "moves") +
         " (best " + std::to_string(best) + "), " + Count(stars, "star", "stars") + ", streak " +
         std::to_string(streak);
}

void DailyShare::OnEnable() {
  const bool daily = DailyPlay::Active();
  if (engine::Button* share = shareButton.Get()) share->node().SetActive(daily);
  // Side by side with SHARE, alone in the middle without it.
  if (engine::Button* beside = besideButton.Get()) {
    if (auto* rect = beside->node().GetComponent<engine::RectTransform>()) {
      const engine::Vec2 at = rect->AnchoredPosition();
      rect->SetAnchoredPosition({daily ? -112.0f : 0.0f, at.y});
      rect->SetSizeDelta({daily ? 204.0f : 260.0f, rect->Size().y});
    }
  }
}

void DailyShare::Share() {
  MovesCounter* counter = moves.Get();
  if (!DailyPlay::Active() || !counter) return;
  const DailyDate date = DailyPlay::Date();
  shared_ = DailyShareText(date, counter->MovesCount(), DailyPlay::Optimum(), counter->stars,
                           DailyStreak(DayNumber(date)));
  engine::Clipboard::Set(shared_);
#ifdef __EMSCRIPTEN__
  railslide_share_text(shared_.c_str());
#endif
  engine::Log::Info("Sharing: " + shared_);
  // Under the streak line, once however often it is pressed.
  if (engine::Text* text = feedback.Get()) {
    const std::string note = engine::Tr("Copied, ready to share");
    if (text->text.find(note) == std::string::npos) text->text += "\n" + note;
  }
}

}  // namespace railslide
