// The current service set and the order services go in.
#include "engine/core/services.h"

#include <cassert>

namespace engine {

Services::Services() : previous_(current_) {
  current_ = this;
}

Services::Services(Standby) : standby_(true) {}

Services::~Services() {
  // Newest first, as a service made later may lean on one made before it.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) slots_[*it].reset();
  if (standby_) return;
  assert(current_ == this && "service sets end in the reverse order they began");
  current_ = previous_;
}

Services& Services::Current() {
  if (current_) return *current_;
  static Services standby{Standby{}};
  return standby;
}

size_t Services::NextSlot() {
  static size_t next = 0;
  return next++;
}

}  // namespace engine
