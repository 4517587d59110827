// Triangle meshes (position, normal, colour per vertex) and procedural builders for low-poly
// content.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/types.h"

namespace engine {

struct MeshVertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  RGBA color{};
};

// Indices come in threes. Winding: a triangle's front is the side from which its corners run
// counter-clockwise on screen; in our left-handed frame that means cross(b - a, c - a) points away
// from the front. Backends cull back faces, so the builders below keep to this rule.
class Mesh {
 public:
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;

  // Call after changing vertices or indices of a mesh that may already have been drawn, so the
  // backend uploads it again. Backends compare Version() with what they uploaded.
  uint32_t Version() const { return version_; }

  size_t TriangleCount() const { return indices.size() / 3; }
  // Axis-aligned bounds in the mesh's own space; zero-size at the origin for an empty mesh.
  void Bounds(Vec3& min, Vec3& max) const;

 private:
  uint32_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Composes a mesh from flat-shaded primitives. Colour and transform apply to the parts added after
// they are set, so one builder can make a whole multi-coloured prop:
//   MeshBuilder b; b.SetColor(wood).Box({0, 0.05f, 0}, {1, 0.1f, 1}).SetColor(steel).Cylinder(...);
class MeshBuilder {
 public:
  explicit MeshBuilder(std::string meshName = {});

  MeshBuilder& SetColor(RGBA color);
  // Transform for the parts added next (identity at the start). Normals follow it correctly, and
  // mirroring transforms keep the front faces in front.
  MeshBuilder& SetTransform(const Mat4& transform);

  // An axis-aligned box centred on `center`.
  MeshBuilder& Box(const Vec3& center, const Vec3& size);
  // A flat rectangle in the x-z plane facing +y (visible from above only).
  MeshBuilder& Plane(const Vec3& center, const Vec2& size);
  // A closed cylinder standing along y, centred on `center`; `segments` >= 3 facets round.
  MeshBuilder& Cylinder(const Vec3& center, float radius, float height, int segments);
  // A cone (or a truncated cone when topRadius > 0) standing along y, base at `baseCenter`.
  MeshBuilder& Cone(const Vec3& baseCenter, float baseRadius, float topRadius, float height,
                    int segments);
  // A UV sphere; rings >= 2, segments >= 3.
  MeshBuilder& Sphere(const Vec3& center, float radius, int rings, int segments);
  // A curved bar of rectangular section lying in the x-z plane: the arc of `radius` about `center`
  // from `fromDegrees` to `toDegrees` (0 is +z, 90 is +x, as turns about y), `width` across the arc
  // and `height` tall, standing on center.y. Turn rails are made of these.
  MeshBuilder& Arc(const Vec3& center, float radius, float width, float height, float fromDegrees,
                   float toDegrees, int segments);
  // One triangle or quad with the given outward normal; corners in any winding.
  MeshBuilder& Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal);
  MeshBuilder& Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal);
  // Appends another mesh (its colours kept) under the current transform.
  MeshBuilder& Append(const Mesh& other);

  MeshPtr Build() const;

 private:
  uint32_t AddVertex(const Vec3& localPosition, const Vec3& localNormal, const RGBA& color);
  void AddOriented(uint32_t a, uint32_t b, uint32_t c);

  Mesh mesh_;
  RGBA color_{};
  Mat4 transform_{1.0f};
  glm::mat3 normalMatrix_{1.0f};
};

}  // namespace engine
