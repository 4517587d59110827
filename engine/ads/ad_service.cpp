// The service in use and its app key setting.
#include "engine/ads/ad_service.h"

#include <cstdlib>

#include "engine/ads/local_ad_service.h"

namespace engine {
namespace {
std::string& KeyOverride() {
  static std::string key;
  return key;
}
}  // namespace

const char* AdUnitId(AdUnit unit) {
  switch (unit) {
    case AdUnit::RewardedVideo: return "REWARDED_VIDEO";
    case AdUnit::OfferWall: return "OFFERWALL";
    case AdUnit::Banner: return "BANNER";
  }
  return "UNKNOWN";
}

AdService& AdService::Current() { return LocalAdService::Get(); }

std::string AdSettings::AppKey(const std::string& authoredKey) {
  if (!KeyOverride().empty()) return KeyOverride();
  if (const char* env = std::getenv(kAdAppKeyEnv); env && *env) return env;
  return authoredKey;
}

void AdSettings::SetAppKey(const std::string& key) { KeyOverride() = key; }

void AdSettings::Reset() { KeyOverride().clear(); }

}  // namespace engine
