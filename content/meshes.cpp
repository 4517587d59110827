// The shapes are composed from boxes, cylinders, cones and arcs; colours are vertex colours, so
// most pieces share one white material and the board's faces take theirs from shared materials.
#include "content/meshes.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "content/palette.h"

namespace railslide::meshes {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Vec3;
namespace pal = palette;

namespace {

// The tracks and all three vehicles place their rails and wheels from this value, so changing it
// moves both together. The sleepers' 0.52 length is separate and has to stay wider than the gauge.
constexpr float kRailGauge = 0.17f;  // half distance between the two rails

// The matrices apply right to left: the pivot moves to the origin, the turn happens there, and the
// pivot moves back. A positive angle carries +z towards +x, so direction a becomes (sin a, 0, cos
// a), and 90 points along +x.
glm::mat4 TurnY(float degrees, const Vec3& pivot = Vec3(0)) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), pivot);
  m = glm::rotate(m, glm::radians(degrees), Vec3(0, 1, 0));
  return glm::translate(m, -pivot);
}

// Half a straight track from the centre to the edge in direction `toDegrees` (0 = +z).
void HalfStraight(MeshBuilder& b, float toDegrees) {
  b.SetTransform(TurnY(toDegrees));
  b.SetColor(pal::kSleeper);
  // Each sleeper is 0.09 deep, so the inner one spans z 0.035 to 0.125 and stays clear of its
  // mirror image when the opposite half is added.
  for (float z : {0.08f, 0.30f}) b.Box({0, 0.02f, z}, {0.52f, 0.04f, 0.09f});
  b.SetColor(pal::kRailSteel);
  // Rails run from z 0 to 0.5, so they meet the other half at the centre and the next cell at the
  // edge. Their underside, at 0.025, sinks into sleepers that are 0.04 high.
  for (float x : {-kRailGauge, kRailGauge}) b.Box({x, 0.05f, 0.25f}, {0.045f, 0.05f, 0.5f});
  // The transform stays in the builder between calls, so it is reset here to keep later pieces
  // from inheriting this turn.
  b.SetTransform(glm::mat4(1.0f));
}

void Straight(MeshBuilder& b, float degrees) {
  HalfStraight(b, degrees);
  HalfStraight(b, degrees + 180);
}

}  // namespace

MeshPtr GroundFace() {
  MeshBuilder b("ground-face");
  // A stepped top edge catches the light, so the tiles read as blocks from above.
  b.SetColor({1, 1, 1, 1}).Box({0, -0.13f, 0}, {0.93f, 0.18f, 0.93f});
  b.SetColor({1, 1, 1, 1}).Box({0, -0.02f, 0}, {0.87f, 0.04f, 0.87f});
  return b.Build();
}

MeshPtr MovableTile() {
  MeshBuilder b("movable-tile");
  // A lighter rim standing just proud of the face makes sliding tiles read as loose blocks.
  b.SetColor(pal::kTileRim);
  b.Box({0, 0.006f, 0.44f}, {0.93f, 0.012f, 0.05f})
      .Box({0, 0.006f, -0.44f}, {0.93f, 0.012f, 0.05f});
  // These bars are 0.83 long because the other two have their inner edges at z ±0.415, so the four
  // meet at the corners without overlapping.
  b.Box({0.44f, 0.006f, 0}, {0.05f, 0.012f, 0.83f})
      .Box({-0.44f, 0.006f, 0}, {0.05f, 0.012f, 0.83f});
  // The side block's top is -0.28 + 0.06 = -0.22, exactly the underside of the ground face, so the
  // two pieces stack without a gap.
  b.SetColor(pal::kTileSide).Box({0, -0.28f, 0}, {0.9f, 0.12f, 0.9f});
  return b.Build();
}

MeshPtr StaticTile() {
  MeshBuilder b("static-tile");
  // What a slot without a sliding tile shows when its face is gone: bare soil and pebbles.
  b.SetColor({0.42f, 0.32f, 0.24f, 1}).Box({0, -0.27f, 0}, {0.98f, 0.06f, 0.98f});
  // The pebbles are half sunk in soil whose top is at -0.24. The highest reaches -0.18, inside the
  // ground face's block, so they stay hidden while the face is there.
  b.SetColor(pal::kStoneDark)
      .Sphere({-0.22f, -0.23f, 0.18f}, 0.05f, 2, 5)
      .Sphere({0.2f, -0.235f, -0.15f}, 0.04f, 2, 5);
  b.SetColor(pal::kStone).Sphere({0.1f, -0.235f, 0.25f}, 0.035f, 2, 5);
  return b.Build();
}

MeshPtr SlotFloor() {
  MeshBuilder b("slot-floor");
  // The full width of 1.0 makes neighbouring floors meet, while the faces are only 0.93 wide. The
  // top lies at -0.25, just below the static tile's soil at -0.24, so the two surfaces do not
  // coincide.
  b.SetColor(pal::kSoil).Box({0, -0.3f, 0}, {1.0f, 0.1f, 1.0f});
  return b.Build();
}

MeshPtr SurroundGround() {
  MeshBuilder b("surround");
  // White: the land's colour is its material's, which each chapter sets.
  b.SetColor({1, 1, 1, 1}).Box({0, 0, 0}, {1, 1, 1});
  return b.Build();
}

MeshPtr RailStraight() {
  MeshBuilder b("rail-straight");
  Straight(b, 0);
  return b.Build();
}

MeshPtr RailTurn() {
  MeshBuilder b("rail-turn");
  // Quarter circle about the corner between the up and right edges.
  const Vec3 corner{0.5f, 0, 0.5f};
  b.SetColor(pal::kSleeper);
  for (float a : {195.0f, 225.0f, 255.0f}) {
    const float r = glm::radians(a);
    // The midpoint sits on the track's centre line, 0.5 from the corner. For 225 degrees it is
    // about (0.146, 0, 0.146).
    const Vec3 mid = corner + 0.5f * Vec3(std::sin(r), 0, std::cos(r));
    // The sleeper is long in z here, unlike in the straight pieces, because the turn carries +z
    // onto the radius, which lays it across the curve.
    b.SetTransform(TurnY(a, mid)).Box(mid + Vec3(0, 0.02f, 0), {0.09f, 0.04f, 0.52f});
  }
  b.SetTransform(glm::mat4(1.0f)).SetColor(pal::kRailSteel);
  // The radii are 0.33 and 0.67, so at the cell's edges the rails end 0.17 either side of the
  // middle, where a straight neighbour's rails begin. The quarter from 180 to 270 degrees faces
  // the cell's centre.
  b.Arc(corner + Vec3(0, 0.025f, 0), 0.5f - kRailGauge, 0.045f, 0.05f, 180, 270, 10);
  b.Arc(corner + Vec3(0, 0.025f, 0), 0.5f + kRailGauge, 0.045f, 0.05f, 180, 270, 12);
  return b.Build();
}

MeshPtr RailCross3() {
  MeshBuilder b("rail-cross3");
  Straight(b, 0);
  // Direction 90 is +x, the right-hand branch; the straight track already covers both ends of z.
  HalfStraight(b, 90);
  return b.Build();
}

MeshPtr RailCross4() {
  MeshBuilder b("rail-cross4");
  Straight(b, 0);
  Straight(b, 90);
  return b.Build();
}

MeshPtr MineMouth() {
  MeshBuilder b("mine-mouth");
  // A rocky mound with a timber portal; the dark opening faces -z.
  b.SetColor(pal::kStoneDark).Cone({0, 0, 0.15f}, 0.5f, 0.12f, 0.55f, 7);
  b.SetColor(pal::kStone).Box({0, 0.2f, 0.18f}, {0.8f, 0.4f, 0.5f});
  // The dark panel's front is at z -0.12 and the stone's at -0.07, so the panel is not buried in
  // the rock. Its edges at x ±0.21 touch the inner sides of the posts.
  b.SetColor(pal::kTunnel).Box({0, 0.17f, -0.1f}, {0.42f, 0.34f, 0.04f});
  b.SetColor(pal::kSleeper);
  b.Box({-0.25f, 0.19f, -0.1f}, {0.08f, 0.38f, 0.08f})
      .Box({0.25f, 0.19f, -0.1f}, {0.08f, 0.38f, 0.08f});
  b.Box({0, 0.41f, -0.1f}, {0.62f, 0.08f, 0.1f});
  return b.Build();
}

MeshPtr GoldBar() {
  MeshBuilder b("gold-bar");
  b.SetColor(pal::kGoldDark).Box({0, 0.06f, 0}, {0.34f, 0.08f, 0.18f});
  b.SetColor(pal::kGold).Box({0, 0.13f, 0}, {0.26f, 0.07f, 0.12f});
  return b.Build();
}

MeshPtr Tree() {
  MeshBuilder b("tree");
  b.SetColor(pal::kTrunk).Cylinder({0, 0.15f, 0}, 0.06f, 0.3f, 6);
  b.SetColor(pal::kLeaf).Sphere({0, 0.42f, 0}, 0.24f, 4, 7);
  b.SetColor(pal::kLeafLight).Sphere({0.1f, 0.55f, -0.05f}, 0.14f, 3, 6);
  return b.Build();
}

MeshPtr Pine() {
  MeshBuilder b("pine");
  b.SetColor(pal::kTrunk).Cylinder({0, 0.08f, 0}, 0.05f, 0.16f, 6);
  b.SetColor(pal::kLeaf).Cone({0, 0.14f, 0}, 0.26f, 0.0f, 0.36f, 7);
  // The cones overlap in height, so the pale upper tier grows out of the lower one; a top radius
  // of 0 brings each to a point.
  b.SetColor(pal::kLeafLight).Cone({0, 0.36f, 0}, 0.18f, 0.0f, 0.3f, 7);
  return b.Build();
}

MeshPtr Rock() {
  MeshBuilder b("rock");
  b.SetColor(pal::kStone).Sphere({0.05f, 0.08f, 0}, 0.17f, 3, 5);
  b.SetColor(pal::kStoneDark).Sphere({-0.15f, 0.05f, 0.1f}, 0.1f, 3, 5);
  return b.Build();
}

MeshPtr Bush() {
  MeshBuilder b("bush");
  b.SetColor(pal::kLeafLight)
      .Sphere({0, 0.1f, 0}, 0.17f, 3, 6)
      .Sphere({0.14f, 0.08f, 0.08f}, 0.11f, 3, 6);
  b.SetColor(pal::kFlower)
      .Sphere({-0.05f, 0.22f, -0.07f}, 0.045f, 2, 4)
      .Sphere({0.12f, 0.17f, 0.12f}, 0.04f, 2, 4);
  return b.Build();
}

MeshPtr MineCart() {
  MeshBuilder b("mine-cart");
  b.SetColor({0.25f, 0.25f, 0.3f, 1});
  for (float x : {-kRailGauge, kRailGauge}) {
    for (float z : {-0.14f, 0.14f}) {
      // The cylinder is first turned about z, which lays its upright axis along x as an axle, and
      // then moved to its wheel position. Swapping the two steps would swing the offset round as
      // well.
      b.SetTransform(glm::rotate(glm::translate(glm::mat4(1.0f), Vec3(x, 0.07f, z)),
                                 glm::radians(90.0f), Vec3(0, 0, 1)));
      b.Cylinder({0, 0, 0}, 0.065f, 0.05f, 8);
    }
  }
  b.SetTransform(glm::mat4(1.0f));
  b.SetColor({0.75f, 0.30f, 0.22f, 1}).Box({0, 0.2f, 0}, {0.42f, 0.2f, 0.46f});
  b.SetColor({0.55f, 0.2f, 0.15f, 1}).Box({0, 0.31f, 0}, {0.46f, 0.03f, 0.5f});
  // The load is a sphere reaching 0.45, of which only the part above the tub's rim at 0.325 shows
  // as a heap.
  b.SetColor(pal::kStoneDark).Sphere({0, 0.3f, 0}, 0.15f, 3, 6);
  return b.Build();
}

MeshPtr Locomotive() {
  MeshBuilder b("locomotive");
  b.SetColor({0.2f, 0.2f, 0.24f, 1});
  for (float x : {-kRailGauge, kRailGauge}) {
    for (float z : {-0.18f, 0.0f, 0.18f}) {
      b.SetTransform(glm::rotate(glm::translate(glm::mat4(1.0f), Vec3(x, 0.07f, z)),
                                 glm::radians(90.0f), Vec3(0, 0, 1)));
      b.Cylinder({0, 0, 0}, 0.07f, 0.05f, 8);
    }
  }
  b.SetTransform(glm::mat4(1.0f));
  b.SetColor({0.2f, 0.45f, 0.8f, 1}).Box({0, 0.12f, 0}, {0.36f, 0.06f, 0.6f});
  // Boiler along +z.
  b.SetTransform(glm::rotate(glm::translate(glm::mat4(1.0f), Vec3(0, 0.26f, 0.08f)),
                             glm::radians(90.0f), Vec3(1, 0, 0)));
  // The boiler runs from z -0.12 to 0.28, so its back end sinks 0.02 into the cab, whose front is
  // at -0.1.
  b.SetColor({0.15f, 0.35f, 0.7f, 1}).Cylinder({0, 0, 0}, 0.13f, 0.4f, 10);
  b.SetTransform(glm::mat4(1.0f));
  b.SetColor({0.85f, 0.2f, 0.2f, 1}).Box({0, 0.32f, -0.2f}, {0.34f, 0.28f, 0.2f});
  b.SetColor({0.95f, 0.95f, 0.9f, 1}).Box({0, 0.48f, -0.2f}, {0.38f, 0.04f, 0.24f});
  b.SetColor({0.15f, 0.15f, 0.18f, 1}).Cylinder({0, 0.44f, 0.2f}, 0.04f, 0.14f, 8);
  b.SetColor(pal::kGold).Sphere({0, 0.26f, 0.29f}, 0.05f, 2, 6);
  return b.Build();
}

MeshPtr RailBike() {
  MeshBuilder b("rail-bike");
  b.SetColor({0.15f, 0.15f, 0.18f, 1});
  // Both large wheels stand on the +x rail, in line under the frame; the smaller wheel added after
  // them runs on the other rail and keeps the bike level.
  for (float z : {-0.17f, 0.17f}) {
    b.SetTransform(glm::rotate(glm::translate(glm::mat4(1.0f), Vec3(kRailGauge, 0.1f, z)),
                               glm::radians(90.0f), Vec3(0, 0, 1)));
    b.Cylinder({0, 0, 0}, 0.09f, 0.03f, 10);
  }
  b.SetTransform(glm::rotate(glm::translate(glm::mat4(1.0f), Vec3(-kRailGauge, 0.05f, 0)),
                             glm::radians(90.0f), Vec3(0, 0, 1)));
  b.Cylinder({0, 0, 0}, 0.05f, 0.03f, 8);
  b.SetTransform(glm::mat4(1.0f));
  b.SetColor({0.2f, 0.75f, 0.45f, 1});
  b.Box({kRailGauge, 0.2f, 0}, {0.04f, 0.04f, 0.4f});
  // This crossbar reaches x ±0.18, joining the frame's side to the small wheel on the far rail.
  b.Box({0, 0.08f, 0}, {0.36f, 0.03f, 0.04f});
  b.Box({kRailGauge, 0.28f, -0.08f}, {0.04f, 0.16f, 0.04f});
  b.Box({kRailGauge, 0.3f, 0.15f}, {0.04f, 0.2f, 0.04f});
  b.SetColor({0.1f, 0.1f, 0.1f, 1}).Box({kRailGauge, 0.37f, -0.1f}, {0.1f, 0.03f, 0.14f});
  b.Box({kRailGauge, 0.41f, 0.15f}, {0.26f, 0.03f, 0.03f});
  return b.Build();
}

MeshPtr Marker() {
  MeshBuilder b("marker");
  b.SetColor({1, 1, 1, 1}).Cylinder({0, 0.01f, 0}, 0.12f, 0.02f, 10);
  return b.Build();
}

MeshPtr HintMarker() {
  MeshBuilder b("hint-marker");
  // Above the rails and props' feet, so it reads over whatever the tile carries.
  const float y = 0.32f;
  b.SetColor({1, 1, 1, 1});
  b.Box({0, y, 0.46f}, {0.96f, 0.05f, 0.08f}).Box({0, y, -0.46f}, {0.96f, 0.05f, 0.08f});
  b.Box({0.46f, y, 0}, {0.08f, 0.05f, 0.96f}).Box({-0.46f, y, 0}, {0.08f, 0.05f, 0.96f});
  // The shaft's underside meets the frame's top at 0.345, so the arrow lies above the frame and
  // stays visible where they cross.
  b.Box({0, y + 0.05f, -0.1f}, {0.14f, 0.05f, 0.5f});
  const Vec3 up{0, 1, 0};
  // The arrowhead is a single flat triangle with an upward normal, at height 0.40 to clear the
  // shaft's top at 0.395. Its base at z 0.14 tucks over the shaft's end at 0.15.
  b.Triangle({-0.26f, y + 0.08f, 0.14f}, {0.26f, y + 0.08f, 0.14f}, {0, y + 0.08f, 0.44f}, up);
  return b.Build();
}

MeshPtr PlusBadge() {
  MeshBuilder b("plus-badge");
  // The bars are centred on height 0, so half their 0.03 thickness lies below the origin and the
  // badge must be placed that much above a surface.
  b.SetColor({1, 1, 1, 1}).Box({0, 0, 0}, {0.34f, 0.03f, 0.08f});
  b.Box({0, 0, 0}, {0.08f, 0.03f, 0.34f});
  return b.Build();
}

}  // namespace railslide::meshes
