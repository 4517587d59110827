// The service in use and its app key setting.
#include "engine/ads/ad_service.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/ads/local_ad_service.h"
#include "engine/core/services.h"

namespace engine {
namespace {
// Picks the ad service and the app key that callers get. Both choices sit in one record that is
// fetched from the current services on every lookup, so a replacement or a key override takes
// effect the next time someone asks.
struct AdServiceInUse {
  std::unique_ptr<AdService> replacement;
  std::string keyOverride;
};
AdServiceInUse& InUse() {
  return Services::Current().Get<AdServiceInUse>();
}
std::string& KeyOverride() {
  return InUse().keyOverride;
}
}  // namespace

const char* AdUnitId(AdUnit unit) {
  switch (unit) {
    case AdUnit::RewardedVideo:
      return "REWARDED_VIDEO";
    case AdUnit::OfferWall:
      return "OFFERWALL";
    case AdUnit::Banner:
      return "BANNER";
  }
  return "UNKNOWN";
}

AdService& AdService::Current() {
  AdServiceInUse& inUse = InUse();
  return inUse.replacement ? *inUse.replacement : LocalAdService::Get();
}

void AdService::Replace(std::unique_ptr<AdService> service) {
  // Assigning destroys the previous replacement, so a reference to it taken earlier from Current()
  // must not be used after this.
  InUse().replacement = std::move(service);
}

std::string AdSettings::AppKey(const std::string& authoredKey) {
  if (!KeyOverride().empty()) return KeyOverride();
  // An environment variable that is set but empty counts as unset.
  if (const char* env = std::getenv(kAdAppKeyEnv); env && *env) return env;
  return authoredKey;
}

void AdSettings::SetAppKey(const std::string& key) {
  KeyOverride() = key;
}

void AdSettings::Reset() {
  KeyOverride().clear();
}

}  // namespace engine
