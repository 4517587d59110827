// The run's queue of save notices.
#include "progress/save_notices.h"

#include <deque>
#include <set>
#include <utility>

namespace railslide {
namespace {

// Keeps one queue for the whole process: a notice leaves the waiting line when taken, but its pair
// stays in the posted set, so a repeat is dropped until Reset.
struct Queue {
  std::set<std::pair<std::string, std::string>> posted;
  std::deque<SaveNotice> waiting;
};

Queue& Notices() {
  static Queue q;
  return q;
}

}  // namespace

void SaveNotices::Post(const std::string& msgid, const std::string& argument) {
  // The same msgid with a different argument is a new pair and queues again.
  if (Notices().posted.emplace(msgid, argument).second)
    Notices().waiting.push_back({msgid, argument});
}

std::optional<SaveNotice> SaveNotices::Take() {
  if (Notices().waiting.empty()) return std::nullopt;
  SaveNotice next = std::move(Notices().waiting.front());
  Notices().waiting.pop_front();
  return next;
}

void SaveNotices::Reset() {
  Notices() = {};
}

}  // namespace railslide
