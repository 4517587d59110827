// GLSL sources of the renderer, shared by OpenGL ES 3.0 and desktop OpenGL 3.3 core.
#pragma once

namespace engine::sdl {

// Each source is prefixed at run time with the version line of the context (and, on ES, the
// default precisions), so one text serves a phone build and the desktop.

// Back faces are culled wherever this shader draws, so every fragment faces the eye. A face's
// diffuse and fill light only depend on its normal: they are lit once per vertex, leaving the
// shadow and the view-dependent highlight to each pixel.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uColor;
uniform vec3 uLightDir;      // direction the light travels
uniform vec3 uLightColor;    // colour x intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform float uShadowTexel;
out vec3 vView;    // towards the eye, not normalised
out vec2 vAlong;   // vView along the normal and along the light: linear over a flat face
out vec4 vFill;    // albedo x fill light (unlit: the albedo), and alpha
out vec4 vDirect;  // albedo x sunlight x n.l, and n.l
out vec3 vShadowCoord;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec4 albedo = aColor * uColor;
#ifdef UNLIT
  vFill = albedo;
  vDirect = vec4(0.0);
#else
  float ndl = max(dot(n, -uLightDir), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vFill = vec4(albedo.rgb * ambient, albedo.a);
  vDirect = vec4(albedo.rgb * uLightColor * ndl, ndl);
#endif
  vView = uCameraPos - world.xyz;
  vAlong = vec2(dot(n, vView), dot(uLightDir, vView));
  // The light's projection is orthographic (w is 1), so the shadow map coordinate and its
  // depth bias are linear across a face.
  vec3 p = (uLightViewProj * world).xyz * 0.5 + 0.5;
  float c = clamp(abs(dot(n, uLightDir)), 0.0, 1.0);
  // Slope-scaled bias keeps lit faces free of acne without detaching contact shadows.
  p.z -= uShadowTexel * (1.5 + 3.0 * sqrt(1.0 - c * c) / max(c, 0.2));
  vShadowCoord = p;
  gl_Position = uViewProj * world;
}
)";

// Compiled three times, with SHADOWS, with neither define, and with UNLIT: a software
// rasteriser runs both sides of a uniform branch, so the switches are made at compile time.
inline constexpr const char* kLitFragment = R"(
in vec3 vView;
in vec2 vAlong;
in vec4 vFill;
in vec4 vDirect;
in vec3 vShadowCoord;
uniform vec4 uEmission;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

#ifdef SHADOWS
float Shadow() {
  vec3 p = vShadowCoord;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // One lookup: the sampler compares and filters 2 x 2 texels.
  return texture(uShadowMap, p);
}
#endif

void main() {
#ifdef UNLIT
  fragColor = vec4(vFill.rgb + uEmission.rgb, vFill.a);
#else
  float ndl = vDirect.w;
#ifdef SHADOWS
  // A face turned away from the sun is in its own shade: no lookup needed.
  float sh = mix(1.0, ndl > 0.0 ? Shadow() : 0.0, uShadowStrength);
#else
  float sh = mix(1.0, ndl > 0.0 ? 1.0 : 0.0, uShadowStrength);
#endif
  // n.h for h = normalize(v - l) from the view vector's two projections: v and l are unit length,
  // so |v - l|^2 = 2 - 2 v.l, and -n.l is ndl wherever the face is lit (elsewhere ndl is 0).
  float r = inversesqrt(dot(vView, vView));
  float nh = (vAlong.x * r + ndl) * inversesqrt(max(2.0 - 2.0 * vAlong.y * r, 1e-6));
  // x^32 by squaring: a software rasteriser's pow is a long polynomial per pixel.
  float s2 = max(nh, 0.0);
  s2 *= s2;
  s2 *= s2;
  s2 *= s2;
  s2 *= s2;
  s2 *= s2;
  float highlight = s2 * 0.15 * ndl * sh;
  // Shadowed surfaces lose some fill light too, which is what makes contact shadows read.
  fragColor = vec4(vFill.rgb * mix(1.0, sh, 0.5) + vDirect.rgb * sh + vec3(highlight) + uEmission.rgb, vFill.a);
#endif
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

inline constexpr const char* kTrailVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kTrailFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;   // screen pixels, y up
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Pictures are signed distances in the quad's own pixel frame, so every size stays sharp.
// Compiled three times: TEXT (a label's texture), panels (rect, rounded, circle, ring) and, with
// ICONS, every picture; a software rasteriser would otherwise work out every shape per pixel.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform int uShape;        // 0 rect, 1 rounded, 2 circle, 3 ring, 4 star, 5 gear, 6 arrow, 7 lock, 8 check
uniform vec2 uSize;        // quad size in pixels
uniform float uRoundness;
uniform sampler2D uTexture;
out vec4 fragColor;

float Box(vec2 p, vec2 b) { vec2 d = abs(p) - b; return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0); }
float RoundBox(vec2 p, vec2 b, float r) { return Box(p, b - vec2(r)) - r; }
#ifdef ICONS
float Segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
float Star(vec2 p, float r, float inner) {
  // Five points, one straight up: fold into one wedge and measure to its edge.
  const float k = 3.14159265 / 5.0;
  float a = atan(p.x, p.y);
  float sector = mod(a + k, 2.0 * k) - k;
  vec2 q = length(p) * vec2(sin(abs(sector)), cos(sector));
  vec2 tip = vec2(0.0, r);
  vec2 valley = inner * r * vec2(sin(k), cos(k));
  vec2 e = valley - tip;
  vec2 w = q - tip;
  float t = clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
  float d = length(w - e * t);
  float side = e.x * w.y - e.y * w.x;
  return side < 0.0 ? -d : d;  // inside lies to the right of the tip-to-valley edge
}
float Triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
  vec2 e0 = b - a, e1 = c - b, e2 = a - c;
  vec2 v0 = p - a, v1 = p - b, v2 = p - c;
  vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                   vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
#endif

float Distance(vec2 p, vec2 h) {
  float m = min(h.x, h.y);
  if (uShape == 1) return RoundBox(p, h, uRoundness * m);
  if (uShape == 2) return length(p) - m;
  if (uShape == 3) return abs(length(p) - m * 0.82) - m * 0.16;
#ifdef ICONS
  if (uShape == 4) return Star(p, m, 0.45);
  if (uShape == 5) {
    float a = atan(p.y, p.x);
    float teeth = clamp(cos(a * 8.0) * 2.5, -1.0, 1.0) * 0.5 + 0.5;
    float d = length(p) - m * (0.74 + 0.24 * teeth);
    return max(d, -(length(p) - m * 0.3));
  }
  if (uShape == 6) {
    float shaft = Box(p - vec2(-h.x * 0.3, 0.0), vec2(h.x * 0.55, h.y * 0.2));
    float head = Triangle(p, vec2(h.x * 0.1, h.y * 0.75), vec2(h.x, 0.0), vec2(h.x * 0.1, -h.y * 0.75));
    return min(shaft, head);
  }
  if (uShape == 7) {
    float body = RoundBox(p - vec2(0.0, -h.y * 0.3), vec2(h.x * 0.8, h.y * 0.55), m * 0.12);
    vec2 s = p - vec2(0.0, h.y * 0.25);
    float shackle = abs(length(s) - h.x * 0.48) - m * 0.12;
    shackle = max(shackle, -s.y);
    return min(body, shackle);
  }
  if (uShape == 8) {
    float a = Segment(p, vec2(-h.x * 0.7, 0.0), vec2(-h.x * 0.2, -h.y * 0.55));
    float b = Segment(p, vec2(-h.x * 0.2, -h.y * 0.55), vec2(h.x * 0.75, h.y * 0.6));
    return min(a, b) - m * 0.14;
  }
#endif
  return Box(p, h);
}

void main() {
#ifdef TEXT
  // A label's texture holds its glyphs' coverage only: they are white.
  fragColor = vec4(uColor.rgb, uColor.a * texture(uTexture, vUv).r);
#else
  vec2 h = uSize * 0.5;
  vec2 p = (vUv - 0.5) * uSize;
  float d = Distance(p, h);
  float aa = max(fwidth(d), 1e-3);
  float coverage = uShape == 0 ? 1.0 : clamp(0.5 - d / aa, 0.0, 1.0);
  fragColor = vec4(uColor.rgb, uColor.a * coverage);
#endif
}
)";

// The kept interface layer onto the frame, texel for pixel: premultiplied, so one blend of the
// layer gives what drawing its elements one by one gave.
inline constexpr const char* kCopyFragment = R"(
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texelFetch(uTexture, ivec2(gl_FragCoord.xy), 0); }
)";

}  // namespace engine::sdl
