// Money arithmetic that stops at the 32-bit limits instead of wrapping round.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace railslide {

// `money + amount`, held within the range the save file can store. Below zero is allowed.
inline int32_t AddMoney(int32_t money, int64_t amount) {
  const int64_t sum =
      static_cast<int64_t>(money) + std::clamp<int64_t>(amount, INT32_MIN * 2LL, INT32_MAX * 2LL);
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace railslide
