// Log capture, the seeded random source, world-to-slot rounding and the strict JSON reader.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/types.h"

namespace engine {
namespace {

TEST(WorldToSlot, RoundsHalfToEven) {
  struct Case {
    WorldPoint w;
    GridPos expected;
  };
  // World z becomes the slot's y, and the world height is ignored, as the 7 shows. Ties go to the
  // even neighbour: 2.5 gives 2 but 3.5 gives 4, and -1.5 gives -2.
  const Case cases[] = {
      {{2.5f, 0, 3.5f}, {2, 4}},   {{-0.5f, 0, 1.49f}, {0, 1}}, {{-1.5f, 7, 0.5f}, {-2, 0}},
      {{2.49f, 0, 2.51f}, {2, 3}}, {{-0.7f, 0, 2.9f}, {-1, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorldToSlot(c.w), c.expected) << c.w.x << "," << c.w.z;
  }
}

// The keys of one object are told apart at every size of object; a key reused by a sibling or
// a nested object is no fault.
TEST(StrictJson, AKeyTwiceInOneObjectIsFoundAtAnySize) {
  const auto keys = [](int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i)
      text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    return text;
  };
  const struct {
    std::string text;
    std::string duplicate;  // "" when the text is good
  } cases[] = {
      {R"({"a": 1, "b": {"a": 2, "b": [{"a": 3}, {"a": 4}]}, "c": {"a": 5}})", ""},
      {R"({"a": 1, "b": 2, "a": 3})", "a"},
      {R"({"a": {"x": 1}, "b": {"x": 2, "y": 3, "x": 4}})", "x"},
      // The inner object closed: its keys are not the outer one's.
      {R"({"a": {"b": 1}, "b": 2})", ""},
      {R"([{"a": 1}, {"a": 2, "a": 3}])", "a"},
      {"{" + keys(0, 40) + "\"last\": 0}", ""},
      {"{" + keys(0, 40) + "\"k3\": 0}", "k3"},
      {"{" + keys(0, 40) + "\"k39\": 0}", "k39"},
      {"{" + keys(0, 16) + "\"k15\": 0}", "k15"},
      {"{\"big\": {" + keys(0, 30) + "\"end\": 0}, " + keys(0, 3) + "\"k1\": 0}", "k1"},
  };
  for (const auto& c : cases) {
    const JsonText<nlohmann::json> read = ParseJsonStrict<nlohmann::json>(c.text);
    EXPECT_EQ(read.duplicateKey, c.duplicate) << c.text;
    EXPECT_EQ(read.value.has_value(), c.duplicate.empty()) << c.text << ": " << read.error;
  }
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  Random::Seed(42);
  float a[8];
  for (float& v : a) v = Random::Value();
  Random::Seed(42);
  // Exact float equality is right here, since reseeding must replay the identical sequence.
  for (float v : a) EXPECT_EQ(Random::Value(), v);

  Random::Seed(7);
  bool seen[4] = {};
  for (int i = 0; i < 1000; ++i) {
    const int r = Random::Range(0, 4);
    // These two checks stop the test before r could index outside seen.
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 4);
    seen[r] = true;
    const float f = Random::Range(0.0f, 0.7f);
    ASSERT_GE(f, 0.0f);
    // The float range may return its upper bound, unlike the integer one.
    ASSERT_LE(f, 0.7f);
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // An empty integer range returns its lower bound.
  EXPECT_EQ(Random::Range(3, 3), 3);
}

TEST(Log, CaptureSeesLevelsAndRestoresSink) {
  {
    LogCapture capture;
    Log::Info("Init Levels Database");
    Log::Warning("Rewarded Ad is not ready");
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Init Levels Database"));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Rewarded Ad is not ready"), 1);
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "Init Levels Database"));
    {
      // The newest capture takes the messages until its scope ends, then the outer one receives
      // them again.
      LogCapture inner;
      Log::Error("x");
      EXPECT_EQ(inner.CountLevel(LogLevel::Error), 1);
    }
    Log::Error("y");
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1);  // "x" went to the inner capture only
  }
}

}  // namespace
}  // namespace engine
