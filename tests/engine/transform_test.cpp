// Euler angle convention, world and local placement, and re-parenting.
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace engine {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, LeftHandedYUpConvention) {
  // A positive turn about y carries +z towards +x (clockwise seen from above).
  ExpectNear(EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(EulerToQuat({0, 270, 0}) * Vec3(0, 0, 1), {-1, 0, 0});
  // A positive pitch tips the view (+z) downwards.
  ExpectNear(EulerToQuat({60, 0, 0}) * Vec3(0, 0, 1), {0, -std::sin(glm::radians(60.0f)), 0.5f});
}

TEST(Euler, ReadBackIsNormalised) {
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {
      {{60, 0, 0}, {60, 0, 0}},   {{0, 90, 0}, {0, 90, 0}},     {{0, -90, 0}, {0, 270, 0}},
      {{-30, 0, 0}, {330, 0, 0}}, {{20, 45, 10}, {20, 45, 10}}, {{0, 450, 0}, {0, 90, 0}},
  };
  for (const Case& c : cases) ExpectNear(QuatToEuler(EulerToQuat(c.in)), c.out, 1e-3f);
}

TEST(Transform, ReparentKeepsWorldPlacementOrLocal) {
  Engine engine;
  Scene& s = engine.ActiveScene();
  Node* parent = s.CreateNode("parent");
  parent->SetPosition({10, 0, 5});
  parent->SetEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  Node* child = s.CreateNode("child");
  child->SetPosition({1, 2, 3});
  child->SetEulerAngles({0, 30, 0});

  child->SetParent(parent, true);
  ExpectNear(child->Position(), {1, 2, 3});
  ExpectNear(child->EulerAngles(), {0, 30, 0}, 1e-3f);
  ExpectNear(child->LossyScale(), {1, 1, 1});
  EXPECT_EQ(parent->ChildCount(), 1u);
  EXPECT_EQ(s.RootCount(), 1u);

  child->SetParent(nullptr, true);
  ExpectNear(child->Position(), {1, 2, 3});
  EXPECT_EQ(s.RootCount(), 2u);

  child->SetLocalPosition({0, 0, 1});
  child->SetParent(parent, false);
  // Local (0,0,1) under a parent turned 90 and scaled 2 lands 2 units to +x of it.
  ExpectNear(child->Position(), {12, 0, 5});
}

}  // namespace
}  // namespace engine
