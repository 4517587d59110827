// Procedural mesh building.
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Builds triangle meshes out of simple shapes. The shape methods work out corners and outward
// normals and pass them down to Triangle or Quad, which store vertices through AddVertex and fix
// the winding through AddOriented. Faces do not share vertices, so each keeps its own flat normal.
// Colour and transform are builder state, applied as vertices are added, so changing them leaves
// earlier parts alone.
constexpr float kPi = 3.14159265358979f;

float DegToRad(float d) {
  return d * kPi / 180.0f;
}

// Turn about y by `degrees`: 0 gives +z, 90 gives +x (a positive turn carries +z towards +x).
Vec3 Heading(float degrees) {
  return {std::sin(DegToRad(degrees)), 0, std::cos(DegToRad(degrees))};
}

}  // namespace

void Mesh::Bounds(Vec3& min, Vec3& max) const {
  if (vertices.empty()) {
    min = max = Vec3(0);
    return;
  }
  // Starts from a real vertex; starting from zero would stretch the box to the origin for a mesh
  // that lies away from it.
  min = max = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    min = glm::min(min, v.position);
    max = glm::max(max, v.position);
  }
}

MeshBuilder::MeshBuilder(std::string meshName) {
  mesh_.name = std::move(meshName);
}

MeshBuilder& MeshBuilder::SetColor(RGBA color) {
  color_ = color;
  return *this;
}

// Replaces the previous transform rather than combining with it. The matrix must be invertible,
// since the normal matrix needs its inverse.
MeshBuilder& MeshBuilder::SetTransform(const Mat4& transform) {
  transform_ = transform;
  // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 turns the
  // direction (1, 1, 0) into (0.5, 1, 0).
  normalMatrix_ = glm::transpose(glm::inverse(glm::mat3(transform)));
  return *this;
}

uint32_t MeshBuilder::AddVertex(const Vec3& localPosition, const Vec3& localNormal,
                                const RGBA& color) {
  MeshVertex v;
  v.position = Vec3(transform_ * glm::vec4(localPosition, 1.0f));
  const Vec3 n = normalMatrix_ * localNormal;
  // A zero normal cannot be normalised, so it falls back to straight up.
  v.normal = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
  v.color = color;
  mesh_.vertices.push_back(v);
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

// Orders the corners so the face points along its (transformed) normal: the cross product of the
// edges must point away from the front in a left-handed frame.
void MeshBuilder::AddOriented(uint32_t a, uint32_t b, uint32_t c) {
  const MeshVertex& va = mesh_.vertices[a];
  const Vec3 cross = glm::cross(mesh_.vertices[b].position - va.position,
                                mesh_.vertices[c].position - va.position);
  const Vec3 n = va.normal + mesh_.vertices[b].normal + mesh_.vertices[c].normal;
  // For a 1 x 1 Plane the first edges are (0, 0, 1) and (1, 0, 1), whose cross product is (0, 1,
  // 0). That agrees with the upward normal, so b and c are swapped. Positions are already
  // transformed here, which is why mirroring needs no extra case.
  if (glm::dot(cross, n) > 0) std::swap(b, c);
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

MeshBuilder& MeshBuilder::Triangle(const Vec3& a, const Vec3& b, const Vec3& c,
                                   const Vec3& normal) {
  const uint32_t ia = AddVertex(a, normal, color_), ib = AddVertex(b, normal, color_),
                 ic = AddVertex(c, normal, color_);
  AddOriented(ia, ib, ic);
  return *this;
}

// Splits along the a-c diagonal, so the corners must follow the outline in order, in either
// direction.
MeshBuilder& MeshBuilder::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                               const Vec3& normal) {
  const uint32_t ia = AddVertex(a, normal, color_), ib = AddVertex(b, normal, color_);
  const uint32_t ic = AddVertex(c, normal, color_), id = AddVertex(d, normal, color_);
  AddOriented(ia, ib, ic);
  AddOriented(ia, ic, id);
  return *this;
}

MeshBuilder& MeshBuilder::Box(const Vec3& center, const Vec3& size) {
  const Vec3 h = size * 0.5f;
  const Vec3 lo = center - h, hi = center + h;
  Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
  Quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0});
  Quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {0, 1, 0});
  Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
  Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
  Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1});
  return *this;
}

MeshBuilder& MeshBuilder::Plane(const Vec3& center, const Vec2& size) {
  // size.y is the extent along z.
  const float hx = size.x * 0.5f, hz = size.y * 0.5f;
  return Quad(center + Vec3(-hx, 0, -hz), center + Vec3(-hx, 0, hz), center + Vec3(hx, 0, hz),
              center + Vec3(hx, 0, -hz), {0, 1, 0});
}

MeshBuilder& MeshBuilder::Cone(const Vec3& baseCenter, float baseRadius, float topRadius,
                               float height, int segments) {
  // With two segments the opposite headings would cancel out in d0 + d1 below and leave no facet
  // normal.
  segments = std::max(3, segments);
  const Vec3 top = baseCenter + Vec3(0, height, 0);
  // How far the side normal tilts up: base radius 1, top 0 and height 2 give 0.5. Equal radii give
  // 0, a level normal. A zero height divides by 1 instead.
  const float slope = (baseRadius - topRadius) / (height != 0 ? height : 1.0f);
  for (int i = 0; i < segments; ++i) {
    const float a0 = 360.0f * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 360.0f * static_cast<float>(i + 1) / static_cast<float>(segments);
    const Vec3 d0 = Heading(a0), d1 = Heading(a1);
    const Vec3 mid = glm::normalize(d0 + d1);
    const Vec3 sideNormal = glm::normalize(mid + Vec3(0, slope, 0));
    // With a pointed top the side is a single triangle and there is no top cap to close.
    if (topRadius > 0) {
      Quad(baseCenter + d0 * baseRadius, baseCenter + d1 * baseRadius, top + d1 * topRadius,
           top + d0 * topRadius, sideNormal);
      Triangle(top, top + d0 * topRadius, top + d1 * topRadius, {0, 1, 0});
    } else {
      Triangle(baseCenter + d0 * baseRadius, baseCenter + d1 * baseRadius, top, sideNormal);
    }
    Triangle(baseCenter, baseCenter + d1 * baseRadius, baseCenter + d0 * baseRadius, {0, -1, 0});
  }
  return *this;
}

MeshBuilder& MeshBuilder::Cylinder(const Vec3& center, float radius, float height, int segments) {
  // Cone measures from the base, so the centre moves down by half the height.
  return Cone(center - Vec3(0, height * 0.5f, 0), radius, radius, height, segments);
}

MeshBuilder& MeshBuilder::Sphere(const Vec3& center, float radius, int rings, int segments) {
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  // Unit direction for a grid point: ring 0 is the +y pole and the last ring the -y pole. With 4
  // rings, ring 2 is the equator.
  auto point = [&](int ring, int seg) {
    const float polar = kPi * static_cast<float>(ring) / static_cast<float>(rings);
    const float az = 360.0f * static_cast<float>(seg) / static_cast<float>(segments);
    return Heading(az) * std::sin(polar) + Vec3(0, std::cos(polar), 0);
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const Vec3 p00 = point(r, s), p01 = point(r, s + 1), p10 = point(r + 1, s),
                 p11 = point(r + 1, s + 1);
      const Vec3 n = glm::normalize(p00 + p01 + p10 + p11);
      // At the poles two corners of the cell coincide, so one triangle covers it and a quad would
      // add an empty one.
      if (r == 0) {
        Triangle(center + p00 * radius, center + p10 * radius, center + p11 * radius, n);
      } else if (r == rings - 1) {
        Triangle(center + p00 * radius, center + p01 * radius, center + p10 * radius, n);
      } else {
        Quad(center + p00 * radius, center + p01 * radius, center + p11 * radius,
             center + p10 * radius, n);
      }
    }
  }
  return *this;
}

MeshBuilder& MeshBuilder::Arc(const Vec3& center, float radius, float width, float height,
                              float fromDegrees, float toDegrees, int segments) {
  segments = std::max(1, segments);
  // Radius 1 and width 0.2 give edges at 0.9 and 1.1.
  const float rIn = radius - width * 0.5f, rOut = radius + width * 0.5f;
  const Vec3 up(0, height, 0);
  for (int i = 0; i < segments; ++i) {
    const float t0 = static_cast<float>(i) / static_cast<float>(segments);
    const float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
    // Angles come from the index, not a running sum, so neighbouring segments meet at exactly the
    // same edge. From 0 to 90 in 3 segments the joints are at 30 and 60.
    const float a0 = fromDegrees + (toDegrees - fromDegrees) * t0,
                a1 = fromDegrees + (toDegrees - fromDegrees) * t1;
    const Vec3 d0 = Heading(a0), d1 = Heading(a1);
    const Vec3 i0 = center + d0 * rIn, i1 = center + d1 * rIn, o0 = center + d0 * rOut,
               o1 = center + d1 * rOut;
    // Points outward only while a segment spans less than 180 degrees; at 180 the two headings
    // cancel out.
    const Vec3 mid = glm::normalize(d0 + d1);
    Quad(i0 + up, i1 + up, o1 + up, o0 + up, {0, 1, 0});
    Quad(i0, o0, o1, i1, {0, -1, 0});
    Quad(o0, o1, o1 + up, o0 + up, mid);
    Quad(i0, i0 + up, i1 + up, i1, -mid);
    // Only the two ends of the bar need caps. The cross product points towards growing angles (+x
    // at heading 0), so its sign flips when the arc runs backwards; the start cap then faces
    // against the run and the end cap along it.
    if (i == 0) {
      const Vec3 n =
          glm::normalize(glm::cross(Vec3(0, 1, 0), d0)) * (toDegrees > fromDegrees ? 1.0f : -1.0f);
      Quad(i0, o0, o0 + up, i0 + up, -n);
    }
    if (i == segments - 1) {
      const Vec3 n =
          glm::normalize(glm::cross(Vec3(0, 1, 0), d1)) * (toDegrees > fromDegrees ? 1.0f : -1.0f);
      Quad(i1, o1, o1 + up, i1 + up, n);
    }
  }
  return *this;
}

MeshBuilder& MeshBuilder::Append(const Mesh& other) {
  // Shifts the other mesh's indices past the vertices already here: with 24 present, its index 2
  // becomes 26.
  const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
  for (const MeshVertex& v : other.vertices) AddVertex(v.position, v.normal, v.color);
  // The source triangles keep their own winding instead of going through AddOriented. A negative
  // determinant means the transform mirrors, which reverses that winding, so two corners are
  // swapped back.
  const bool mirrored = glm::determinant(glm::mat3(transform_)) < 0;
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    uint32_t a = base + other.indices[i], b = base + other.indices[i + 1],
             c = base + other.indices[i + 2];
    if (mirrored) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  return *this;
}

// Returns a copy, so the builder can go on adding parts without changing meshes already built.
MeshPtr MeshBuilder::Build() const {
  return std::make_shared<Mesh>(mesh_);
}

}  // namespace engine
