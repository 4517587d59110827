// The run's queue of save notices.
#include "progress/save_notices.h"

#include <deque>
#include <set>

namespace railslide {
namespace {

struct Queue {
  std::set<std::string> posted;
  std::deque<std::string> waiting;
};

Queue& Notices() {
  static Queue q;
  return q;
}

}  // namespace

void SaveNotices::Post(const std::string& text) {
  if (Notices().posted.insert(text).second) Notices().waiting.push_back(text);
}

std::optional<std::string> SaveNotices::Take() {
  if (Notices().waiting.empty()) return std::nullopt;
  std::string text = std::move(Notices().waiting.front());
  Notices().waiting.pop_front();
  return text;
}

void SaveNotices::Reset() {
  Notices() = {};
}

}  // namespace railslide
