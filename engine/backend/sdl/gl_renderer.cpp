// The OpenGL renderer: lit meshes with a soft shadow map, trails, and procedural interface
// pictures.
#include "engine/backend/sdl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/backend/sdl/gl_shaders.h"
#include "engine/backend/sdl/text_rasterizer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine::sdl {
namespace {

// Side of the square shadow map in texels. Init allocates the texture with it, DrawShadowMap uses
// it as the viewport, and Render hands 1/1024 to the lit shaders as the size of one texel, so a
// change here reaches all three together.
constexpr int kShadowSize = 1024;

// Returns a shader the caller owns, or 0 with the driver's log in error. A shader that fails is
// deleted here, so the caller has nothing to free. The log is cut to fit 2048 bytes, terminator
// included.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
  const GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Both stages get the same header in front of their source, so it has to begin with the #version
// line and may end with a #define that selects a variant. On failure this returns 0 with error
// filled in and the stages already built deleted.
GLuint Link(const std::string& header, const char* vs, const char* fs, std::string& error) {
  const GLuint v = Compile(GL_VERTEX_SHADER, header + vs, error);
  if (!v) return 0;
  const GLuint f = Compile(GL_FRAGMENT_SHADER, header + fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it: GL frees it along with the program, so from here
  // the program id is the one thing left to own.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The number goes to the interface shader as uShape, and its order matters too: DrawInterface
// sends values up to kLastPanelShape to the panel variant and higher ones to the icon variant. A
// name that matches nothing gives 0, the plain rectangle.
int ShapeId(std::string_view picture) {
  if (picture == "rounded") return 1;
  if (picture == "circle") return 2;
  if (picture == "ring") return 3;
  if (picture == "star") return 4;
  if (picture == "gear") return 5;
  if (picture == "arrow") return 6;
  if (picture == "lock") return 7;
  if (picture == "check") return 8;
  return 0;
}

// Shapes up to this one (rect, rounded, circle, ring) are drawn by the panel variant.
constexpr int kLastPanelShape = 3;

void SetColor(GLint loc, const RGBA& c) {
  glUniform4f(loc, c.r, c.g, c.b, c.a);
}
void SetVec3(GLint loc, const Vec3& v) {
  glUniform3f(loc, v.x, v.y, v.z);
}
// Alpha is dropped and nothing is clamped: a channel of 0.8 with k = 2 becomes 1.6, which is how a
// light's intensity can brighten past 1.
Vec3 Rgb(const RGBA& c, float k = 1) {
  return {c.r * k, c.g * k, c.b * k};
}

// FNV-1a over the raw bytes of what a frame draws: cheap next to drawing, and a frame that
// hashes the same as the last one drawn looks the same.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  // Hashes the object's own bytes, so it suits plain values. A std::string passed directly would
  // land here and hash its internal pointer instead of its letters, which is why Signature wraps
  // label text in a string_view first.
  template <typename T>
  void Add(const T& value) {
    Bytes(&value, sizeof value);
  }
  void Add(std::string_view text) {
    // The length goes in ahead of the characters so neighbouring strings cannot run together: "ab"
    // then "c" hashes differently from "a" then "bc".
    Add(text.size());
    Bytes(text.data(), text.size());
  }
};

// The light's colours and shade, which every lit pixel depends on.
void HashLight(Hasher& h, const Light& light) {
  h.Add(light.color);
  h.Add(light.intensity);
  h.Add(light.ambientColor);
  h.Add(light.groundAmbientColor);
  h.Add(light.shadowStrength);
}

struct GpuMesh {
  std::weak_ptr<Mesh> source;
  uint32_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  Vec3 lo{0}, hi{0};  // bounds in the mesh's own space, found once per upload
  // Tells uploads apart: a new mesh may take a freed one's address and version number.
  uint64_t upload = 0;
};

// The lit shader's compiled variants.
enum class LitKind { Shadowed, Plain, Unlit };
constexpr int kLitKinds = 3;
constexpr const char* kLitDefines[kLitKinds] = {"#define SHADOWS\n", "", "#define UNLIT\n"};

// The interface shader's compiled variants: labels with the cheap panel shapes, every picture.
enum class UiKind { Panel, Icon };
constexpr int kUiKinds = 2;

// An offscreen framebuffer with colour and depth renderbuffers.
struct ColorDepthTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  // Size of the current storage. Both are 0 after a failed Prepare, so the next call with a real
  // size tries again instead of taking the early return.
  int w = 0, h = 0;
  bool Prepare(int width, int height);
  void Release();
};

// Matches the attribute setup of trailVao in Init: position at location 0 and colour at location
// 2, with location 1 left disabled because ribbons carry no normals.
struct TrailVertex {
  Vec3 position;
  RGBA color;
};

// Age drives width and colour through the trail's WidthAt and ColorAt. The live head is given age
// 0.
struct TrailPoint {
  Vec3 pos;
  float age;
};

struct UiVertex {
  Vec2 position;
  Vec2 uv;
};

// A rectangle of pixels, [x0, x1) x [y0, y1), y up as GL counts.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  void Add(const PixelRect& o) {
    if (o.Empty()) return;
    if (Empty()) {
      *this = o;
      return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
  }
  bool Overlaps(const PixelRect& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  PixelRect Clipped(int w, int h) const {
    PixelRect r{std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)};
    return r.Empty() ? PixelRect{} : r;
  }
};

// The pixels around points given in normalised device coordinates, with a margin; the whole
// target when a point lies behind the eye.
struct ScreenBounds {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  bool behind = false;
  void Add(const glm::vec4& clip) {
    if (clip.w <= 1e-4f) {
      behind = true;
      return;
    }
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  PixelRect Pixels(int w, int h, int margin) const {
    if (behind) return {0, 0, w, h};
    if (x0 > x1) return {};
    const auto px = [](float ndc, int size) {
      return (ndc * 0.5f + 0.5f) * static_cast<float>(size);
    };
    const PixelRect r{static_cast<int>(std::floor(px(x0, w))) - margin,
                      static_cast<int>(std::floor(px(y0, h))) - margin,
                      static_cast<int>(std::ceil(px(x1, w))) + margin,
                      static_cast<int>(std::ceil(px(y1, h))) + margin};
    return r.Clipped(w, h);
  }
};

// What one mesh renderer looked like when the kept scene was last drawn, and where.
struct DrawnMesh {
  uint64_t look = 0;    // everything that decides its pixels
  uint64_t shadow = 0;  // everything that decides its shadow
  PixelRect onScreen;   // its pixels and those of its shadow, in the kept scene
  PixelRect inShadowMap;
  uint64_t frame = 0;
};

// A rasterised label together with the inputs it was made from. TextureFor compares those inputs
// with the label's present state and rasterises again when one differs, so any new input to the
// rasteriser has to be stored and compared here as well.
struct TextTexture {
  Handle<Text> owner;
  std::string text;
  int pixelSize = 0;
  bool bold = false;
  bool wrap = false;
  int boxWidth = 0, boxHeight = 0;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  GLuint texture = 0;
  int width = 0, height = 0;
  // Value of Impl::frame when the label was last asked for; CollectGarbage measures idleness from
  // it.
  uint64_t lastUsed = 0;
};

}  // namespace

struct GlRenderer::Impl {
  explicit Impl(TextRasterizer& t) : text(t) {}
  TextRasterizer& text;

  GLuint depth = 0, trail = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint whiteTex = 0;  // one white texel: the coverage of a panel drawn with the label's program
  GLuint trailVao = 0, trailVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Text*, TextTexture> texts;
  std::vector<uint8_t> coverage;  // a label's alpha, on its way to its texture
  std::vector<TrailVertex> trailVertices;
  std::vector<TrailPoint> trailPoints;
  std::vector<UiDrawItem> uiItems;
  uint64_t frame = 0;
  uint64_t rasterizations = 0;
  uint64_t uploads = 0;
  bool uiCollected = false;  // uiItems already hold this frame's interface
  uint64_t drawnSignature = 0, pendingSignature = 0;
  bool drawnAny = false, hasPending = false;
  bool offscreen = false;
  ColorDepthTarget window;  // the frame drawn offscreen first (screenshots)
  // The frame's target holds the last frame composed (the kept scene and the interface over it),
  // so a frame whose interface held still copies in only the part of the scene that changed.
  bool windowKept = false;
  bool composed = false;
  int composedW = 0, composedH = 0;
  // Each interface item as last composed, in draw-list order: what decides its pixels, and where.
  std::vector<uint64_t> itemHashes, composedHashes;
  std::vector<PixelRect> composedRects;
  std::vector<PixelRect> damage;  // the target's pixels this frame composes again
  std::vector<WindowRect> changedRects;

  void PrepareFrameBuffer(int width, int height);

  struct Uniforms {
    GLint model, normalMatrix, viewProj, lightViewProj, color, emission, lightDir, lightColor,
        ambientSky, ambientGround, cameraPos, shadowStrength, shadowTexel, shadowMap;
  };
  struct LitProgram {
    GLuint id = 0;
    Uniforms u{};
    uint64_t frameSet = 0;  // the frame whose light and camera its uniforms hold
  };
  std::array<LitProgram, kLitKinds> lit{};
  // Every lit scene with a shadow caster draws with the shadowed variant; the plain one serves
  // only scenes without casters and the unlit one only the hint's marker, so those two are made
  // when first drawn with.
  bool litFailed[kLitKinds] = {};
  LitProgram* Lit(LitKind kind);
  bool MakeLit(LitKind kind, std::string& error);
  // The light and camera of the frame being drawn, set on a lit program as it is bound.
  struct LitFrame {
    Mat4 viewProj{1.0f}, lightViewProj{1.0f};
    Vec3 lightDir{0}, lightColor{1}, ambientSky{0}, ambientGround{0}, cameraPos{0};
    float shadowStrength = 0.5f;
  } litFrame;
  void SetLitFrame(LitProgram& p);
  // This frame's meshes in drawing order, kept between frames so a frame allocates nothing.
  struct DrawItem {
    const MeshRenderer* r;
    const GpuMesh* g;
    LitKind kind;
    float distance;
  };
  std::vector<DrawItem> drawItems;
  // The 3-D scene, kept between frames so a frame redraws only the pixels that changed, at a
  // fraction of the window's pixels when scaled (for slow software GL), copied under the
  // interface.
  float renderScale = 1;
  ColorDepthTarget scene;
  bool PrepareSceneBuffer(int width, int height);
  bool partial = true;        // false: every frame redraws every pixel (to compare against)
  bool sceneRefused = false;  // the driver would not make the scene's buffer
  bool sceneKept = false;     // scene holds the last frame's 3-D scene
  uint64_t sceneWhole = 0;    // what decides every pixel at once: size, camera, light, trails
  bool shadowKept = false;    // shadowTex holds the map of lastLightViewProj
  Mat4 lastLightViewProj{1.0f};
  std::unordered_map<const MeshRenderer*, DrawnMesh> drawn;
  // While only part of the scene or the shadow map is redrawn, meshes wholly outside it are not
  // sent: a software rasteriser spends more on a draw call than on a few pixels.
  bool clipScene = false, clipShadow = false;
  PixelRect sceneClip, shadowClip;
  bool Outside(const MeshRenderer* r, bool inMap) const {
    if (!(inMap ? clipShadow : clipScene)) return false;
    const auto it = drawn.find(r);
    if (it == drawn.end()) return false;
    return inMap ? !it->second.inShadowMap.Overlaps(shadowClip)
                 : !it->second.onScreen.Overlaps(sceneClip);
  }
  // The pixels of the kept scene to draw again this frame, and the shadow map's texels.
  PixelRect SceneChanges(const RenderWorld& world, const Camera& cam, const Mat4& viewProj,
                         const Mat4& lightViewProj, const Vec3& lightDir, bool shadows, int w,
                         int h, PixelRect& shadowChanges);
  // The interface, drawn into its own texture once it holds still and copied from there.
  struct UiLayer {
    GLuint fbo = 0, texture = 0;
    int w = 0, h = 0;
  } uiLayer;
  uint64_t uiSignature = 0, uiLastSeen = 0, uiKept = 0;
  bool uiLayerValid = false;
  std::vector<PixelRect> uiRects;  // where the kept layer has pixels, none overlapping
  GLuint copyProgram = 0;
  GLint copyScreen = -1, copySource = -1, copyTexture = -1;
  bool PrepareUiLayer(int width, int height);
  // rects: gathers where items drew; clip: only items that reach these pixels are drawn.
  void DrawInterfaceItems(int width, int height, std::vector<PixelRect>* rects,
                          const PixelRect* clip = nullptr);
  bool ItemQuad(const UiDrawItem& item, UiVertex (&quad)[4], TextTexture*& tex);
  // Each interface item's pixels, in draw-list order, into itemRects.
  void ItemRects(int width, int height);
  std::vector<PixelRect> itemRects;
  void CopyUiLayer(int width, int height);
  GLint depthModel = -1, depthLightViewProj = -1;
  GLint trailViewProj = -1;
  struct UiProgram {
    GLuint id = 0;
    GLint screen = -1, color = -1, shape = -1, size = -1, roundness = -1, texture = -1;
  };
  std::array<UiProgram, kUiKinds> ui{};

  // Programs no frame needs in order to be drawn (ribbons, the interface layer's copy): false
  // (logged once) when one does not build, and what it draws is left out.
  std::string header;
  bool linkFailed = false;
  bool LinkSpare(GLuint& program, const char* vs, const char* fs) {
    if (program || linkFailed) return program != 0;
    std::string error;
    program = Link(header, vs, fs, error);
    if (!program) {
      Log::Error("renderer: " + error);
      linkFailed = true;
    }
    return program != 0;
  }
  // The same, made when first drawn with; the compiler is let go again afterwards.
  bool LinkLater(GLuint& program, const char* vs, const char* fs) {
    if (program || linkFailed) return program != 0;
    const bool made = LinkSpare(program, vs, fs);
    glReleaseShaderCompiler();
    return made;
  }
  GpuMesh* Upload(const MeshPtr& mesh);
  void CollectGarbage();
  bool LightMatrix(const RenderWorld& world, const Vec3& lightDir, Mat4& out);
  void DrawShadowMap(const RenderWorld& world, const Mat4& lightViewProj, GLuint target,
                     const PixelRect& texels);
  void DrawMeshes(const RenderWorld& world, const Camera& cam, bool transparent, bool shadows);
  void DrawScene(const RenderWorld& world, const Camera& cam, const Light* light,
                 const Vec3& lightDir, const Mat4& viewProj, const Mat4& lightViewProj,
                 bool shadows);
  void DrawTrails(const RenderWorld& world, const Camera& cam, const Mat4& viewProj);
  // The ribbon's points from tail to head into trailPoints; false when it has too few to draw.
  bool CollectTrail(const TrailRenderer& t);
  void CollectInterface(Engine& engine, int width, int height);
  uint64_t Signature(Engine& engine, int width, int height);
  // clip: only these pixels of the frame are drawn again (the layer itself is always whole).
  void DrawInterface(Engine& engine, int width, int height, GLuint target);
  TextTexture* TextureFor(const UiDrawItem& item, int boxWidth, int boxHeight);
};

GlRenderer::GlRenderer(TextRasterizer& text) : impl_(std::make_unique<Impl>(text)) {}

GlRenderer::~GlRenderer() {
  Impl& m = *impl_;
  for (auto& [key, g] : m.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [key, t] : m.texts) glDeleteTextures(1, &t.texture);
  for (const Impl::LitProgram& p : m.lit) glDeleteProgram(p.id);
  glDeleteProgram(m.depth);
  glDeleteProgram(m.trail);
  for (const Impl::UiProgram& p : m.ui) glDeleteProgram(p.id);
  glDeleteFramebuffers(1, &m.shadowFbo);
  glDeleteTextures(1, &m.shadowTex);
  glDeleteTextures(1, &m.whiteTex);
  glDeleteVertexArrays(1, &m.trailVao);
  glDeleteBuffers(1, &m.trailVbo);
  glDeleteVertexArrays(1, &m.uiVao);
  glDeleteBuffers(1, &m.uiVbo);
  m.window.Release();
  m.scene.Release();
  glDeleteFramebuffers(1, &m.uiLayer.fbo);
  glDeleteTextures(1, &m.uiLayer.texture);
  glDeleteProgram(m.copyProgram);
}

void GlRenderer::SetOffscreen(bool offscreen) {
  impl_->offscreen = offscreen;
}

// A colour and depth target of this size, made or resized; false when the driver refuses it.
bool ColorDepthTarget::Prepare(int width, int height) {
  // Called every frame that uses the target, so an unchanged size must cost nothing. On a new size
  // the same GL names are kept and just their storage is replaced.
  if (fbo && w == width && h == height) return true;
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Leaves the window's framebuffer bound whatever was bound before, so callers have to bind their
  // own target after Prepare.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  w = complete ? width : 0;
  h = complete ? height : 0;
  return complete;
}

void ColorDepthTarget::Release() {
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &color);
  glDeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
  w = h = 0;
}

// Failure turns offscreen off for good, not just for this frame. Render therefore reads the flag
// again after this call when it picks its target.
void GlRenderer::Impl::PrepareFrameBuffer(int width, int height) {
  if (!window.Prepare(width, height)) {
    Log::Warning("renderer: offscreen framebuffer incomplete; drawing to the window");
    offscreen = false;
  }
}

bool GlRenderer::Impl::PrepareSceneBuffer(int width, int height) {
  if (sceneRefused) return false;
  if (scene.Prepare(width, height)) return true;
  Log::Warning(
      "renderer: scene framebuffer incomplete; drawing the scene at full size, all of it every "
      "frame");
  renderScale = 1;
  sceneRefused = true;
  return false;
}

void GlRenderer::SetRenderScale(float scale) {
  // Applies to width and height alike, so 0.5 shades a quarter of the pixels. A request of 0.1 is
  // raised to 0.25.
  impl_->renderScale = std::clamp(scale, 0.25f, 1.0f);
}

void GlRenderer::SetPartialRedraw(bool partial) {
  impl_->partial = partial;
}

// Counts calls to the rasteriser, failed ones included, and not labels served from the cache. A
// number that climbs while the labels stand still means the cache key keeps changing.
uint64_t GlRenderer::TextRasterizations() const {
  return impl_->rasterizations;
}

bool GlRenderer::Init(bool es, std::string& error) {
  Impl& m = *impl_;
  const std::string header =
      es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
         : "#version 330 core\n";
  m.header = header;
  if (!m.MakeLit(LitKind::Shadowed, error)) return false;
  // A level's first frames draw the hint's marker unlit and then the rider's ribbon. Made later,
  // each program loaded the compiler's built-ins again (megabytes) on top of a loaded scene, a
  // peak the heap keeps as its size; made here, the built-ins are loaded for them already.
  if (std::string unlitError; !m.MakeLit(LitKind::Unlit, unlitError)) {
    Log::Error("renderer: " + unlitError);
    m.litFailed[static_cast<size_t>(LitKind::Unlit)] = true;
  }
  m.LinkSpare(m.trail, kTrailVertex, kTrailFragment);
  m.depth = Link(header, kDepthVertex, kDepthFragment, error);
  if (!m.depth) return false;
  m.depthModel = glGetUniformLocation(m.depth, "uModel");
  m.depthLightViewProj = glGetUniformLocation(m.depth, "uLightViewProj");
  const char* uiDefines[kUiKinds] = {"", "#define ICONS\n"};
  for (int k = 0; k < kUiKinds; ++k) {
    Impl::UiProgram& p = m.ui[static_cast<size_t>(k)];
    p.id = Link(header + uiDefines[k], kUiVertex, kUiFragment, error);
    if (!p.id) return false;
    p.screen = glGetUniformLocation(p.id, "uScreen");
    p.color = glGetUniformLocation(p.id, "uColor");
    p.shape = glGetUniformLocation(p.id, "uShape");
    p.size = glGetUniformLocation(p.id, "uSize");
    p.roundness = glGetUniformLocation(p.id, "uRoundness");
    p.texture = glGetUniformLocation(p.id, "uTexture");
  }

  glGenTextures(1, &m.whiteTex);
  glBindTexture(GL_TEXTURE_2D, m.whiteTex);
  const uint8_t white = 255;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &m.shadowTex);
  glBindTexture(GL_TEXTURE_2D, m.shadowTex);
  // 16 bits resolve far finer than the shadow's bias, at half the memory of a 24-bit map
  // (which a software rasteriser keeps in 32).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &m.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.shadowTex, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "shadow framebuffer incomplete";
    return false;
  }

  glGenVertexArrays(1, &m.trailVao);
  glGenBuffers(1, &m.trailVbo);
  glBindVertexArray(m.trailVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.trailVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<void*>(offsetof(TrailVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<void*>(offsetof(TrailVertex, color)));

  glGenVertexArrays(1, &m.uiVao);
  glGenBuffers(1, &m.uiVbo);
  glBindVertexArray(m.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
  glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(UiVertex), nullptr, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glBindVertexArray(0);
  // The compiler's built-in functions are megabytes a driver may keep until told: they are
  // wanted again only for a program made later, which loads them anew.
  glReleaseShaderCompiler();
  return true;
}

bool GlRenderer::Impl::MakeLit(LitKind kind, std::string& error) {
  LitProgram& p = lit[static_cast<size_t>(kind)];
  p.id = Link(header + kLitDefines[static_cast<size_t>(kind)], kLitVertex, kLitFragment, error);
  if (!p.id) return false;
  auto L = [&](const char* name) { return glGetUniformLocation(p.id, name); };
  p.u = {L("uModel"),       L("uNormalMatrix"),  L("uViewProj"),  L("uLightViewProj"),
         L("uColor"),       L("uEmission"),      L("uLightDir"),  L("uLightColor"),
         L("uAmbientSky"),  L("uAmbientGround"), L("uCameraPos"), L("uShadowStrength"),
         L("uShadowTexel"), L("uShadowMap")};
  p.frameSet = 0;
  return true;
}

// nullptr (logged once) when the variant does not build: its meshes are left out.
GlRenderer::Impl::LitProgram* GlRenderer::Impl::Lit(LitKind kind) {
  const auto k = static_cast<size_t>(kind);
  if (!lit[k].id && !litFailed[k]) {
    std::string error;
    if (!MakeLit(kind, error)) {
      Log::Error("renderer: " + error);
      litFailed[k] = true;
    }
    glReleaseShaderCompiler();
  }
  return lit[k].id ? &lit[k] : nullptr;
}

void GlRenderer::Impl::SetLitFrame(LitProgram& p) {
  if (p.frameSet == frame) return;
  p.frameSet = frame;
  const LitFrame& f = litFrame;
  glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glUniformMatrix4fv(p.u.lightViewProj, 1, GL_FALSE, glm::value_ptr(f.lightViewProj));
  SetVec3(p.u.lightDir, f.lightDir);
  SetVec3(p.u.lightColor, f.lightColor);
  SetVec3(p.u.ambientSky, f.ambientSky);
  SetVec3(p.u.ambientGround, f.ambientGround);
  SetVec3(p.u.cameraPos, f.cameraPos);
  glUniform1f(p.u.shadowStrength, f.shadowStrength);
  glUniform1f(p.u.shadowTexel, 1.0f / static_cast<float>(kShadowSize));
  glUniform1i(p.u.shadowMap, 0);
}

GpuMesh* GlRenderer::Impl::Upload(const MeshPtr& mesh) {
  GpuMesh& g = meshes[mesh.get()];
  const bool stale = g.source.expired() || g.source.lock() != mesh;
  if (!stale && g.version == mesh->Version()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.source = mesh;
  g.version = mesh->Version();
  g.upload = ++uploads;
  g.count = static_cast<GLsizei>(mesh->indices.size());
  mesh->Bounds(g.lo, g.hi);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(MeshVertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glBindVertexArray(0);
  return &g;
}

// Deletes GL objects whose owners are gone. Render calls it before drawing, because erasing an
// entry invalidates the GpuMesh and TextTexture pointers handed out by Upload and TextureFor.
void GlRenderer::Impl::CollectGarbage() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  // Labels not drawn for a while (destroyed, or hidden) give their textures back.
  for (auto it = texts.begin(); it != texts.end();) {
    // Sweeps come every 120 frames, so removal lags the limit: a label last drawn in frame 100 is
    // 260 frames idle at frame 360 and stays, then goes at frame 480. If it is shown again later,
    // TextureFor simply rasterises it anew.
    if (!it->second.owner || frame - it->second.lastUsed > 300) {
      glDeleteTextures(1, &it->second.texture);
      it = texts.erase(it);
    } else {
      ++it;
    }
  }
}

// An orthographic view along the light that holds every shadow caster, and deep enough towards
// the far side to reach every receiver.
bool GlRenderer::Impl::LightMatrix(const RenderWorld& world, const Vec3& lightDir, Mat4& out) {
  // The up vector must not be parallel to the light or the view matrix degenerates, so a light
  // pointing nearly straight up or down takes Z as up instead.
  const Vec3 up = std::fabs(lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // Placed at the origin because only direction matters here; the box below supplies the position.
  // In this left-handed view z grows along the light, away from its source.
  const Mat4 view = glm::lookAtLH(Vec3(0), lightDir, up);
  Vec3 casterMin(INFINITY), casterMax(-INFINITY);
  float receiverFar = -INFINITY;
  bool any = false;
  for (const MeshRenderer* r : world.MeshRenderers()) {
    if (!r->mesh || !r->material || r->mesh->vertices.empty()) continue;
    const GpuMesh* g = Upload(r->mesh);
    const Vec3 lo = g->lo, hi = g->hi;
    const Mat4 toLight = view * r->node().LocalToWorld();
    for (int i = 0; i < 8; ++i) {
      // The bits of i choose low or high per axis: i = 5 is binary 101 and gives hi.x, lo.y, hi.z.
      // All eight corners are needed because a rotated box can reach its extremes at any of them.
      const Vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
      const Vec3 p(toLight * glm::vec4(corner, 1));
      receiverFar = std::max(receiverFar, p.z);
      if (r->castShadows && r->material->blend == BlendMode::Opaque) {
        casterMin = glm::min(casterMin, p);
        casterMax = glm::max(casterMax, p);
        any = true;
      }
    }
  }
  // Without casters the box would still hold infinities. Returning false makes Render skip the
  // shadow pass and use the unshadowed variant, and out is left untouched.
  if (!any) return false;
  // Keeps casters off the map's edge, where clamped lookups would smear their depth outwards, and
  // gives flat casters some depth. Casters 10 units across make a box of 10.5, so the margin is
  // about 24 of the 1024 texels.
  const float pad = 0.25f;
  const Mat4 proj =
      glm::orthoLH_NO(casterMin.x - pad, casterMax.x + pad, casterMin.y - pad, casterMax.y + pad,
                      casterMin.z - pad, std::max(receiverFar, casterMax.z) + pad);
  out = proj * view;
  return true;
}

void GlRenderer::Impl::DrawShadowMap(const RenderWorld& world, const Mat4& lightViewProj,
                                     GLuint target, const PixelRect& texels) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, kShadowSize, kShadowSize);
  const bool whole =
      texels.x0 == 0 && texels.y0 == 0 && texels.x1 == kShadowSize && texels.y1 == kShadowSize;
  if (!whole) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(texels.x0, texels.y0, texels.x1 - texels.x0, texels.y1 - texels.y0);
  }
  clipShadow = !whole && partial;
  shadowClip = texels;
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // planes and open props cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Units count steps of the depth format: 3 steps of a 24-bit map, in 16-bit steps.
  glPolygonOffset(1.5f, 3.0f / 256.0f);
  glUseProgram(depth);
  glUniformMatrix4fv(depthLightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  for (const MeshRenderer* r : world.MeshRenderers()) {
    if (!r->mesh || !r->material || !r->castShadows || r->material->blend != BlendMode::Opaque)
      continue;
    if (Outside(r, true)) continue;
    const GpuMesh* g = Upload(r->mesh);
    const Mat4 model = r->node().LocalToWorld();
    glUniformMatrix4fv(depthModel, 1, GL_FALSE, glm::value_ptr(model));
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  clipShadow = false;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void GlRenderer::Impl::DrawMeshes(const RenderWorld& world, const Camera& cam, bool transparent,
                                  bool shadows) {
  drawItems.clear();
  const Vec3 eye = cam.node().Position();
  for (const MeshRenderer* r : world.MeshRenderers()) {
    if (!r->mesh || !r->material || r->mesh->indices.empty()) continue;
    if ((r->material->blend == BlendMode::Transparent) != transparent) continue;
    if (Outside(r, false)) continue;
    const LitKind kind = r->material->unlit ? LitKind::Unlit
                         : shadows          ? LitKind::Shadowed
                                            : LitKind::Plain;
    drawItems.push_back({r, Upload(r->mesh), kind, glm::distance(eye, r->node().Position())});
  }
  if (transparent) {
    // Far to near, so nearer glass blends over farther glass.
    std::stable_sort(drawItems.begin(), drawItems.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
  } else {
    // By shader, then near to far: the depth test then rejects hidden fragments before shading.
    std::stable_sort(drawItems.begin(), drawItems.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.kind != b.kind ? a.kind < b.kind : a.distance < b.distance;
    });
  }
  LitProgram* bound = nullptr;
  for (const DrawItem& it : drawItems) {
    if (bound != &lit[static_cast<size_t>(it.kind)]) {
      LitProgram* p = Lit(it.kind);
      if (!p) continue;
      glUseProgram(p->id);
      SetLitFrame(*p);
      bound = p;
    }
    const LitProgram& p = *bound;
    const Mat4 model = it.r->node().LocalToWorld();
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(p.u.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(p.u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    SetColor(p.u.color, it.r->EffectiveColor());
    SetColor(p.u.emission, it.r->EffectiveEmission());
    glBindVertexArray(it.g->vao);
    glDrawElements(GL_TRIANGLES, it.g->count, GL_UNSIGNED_INT, nullptr);
  }
}

// Used by both Signature and DrawTrails, so the hash covers the very points that get drawn.
bool GlRenderer::Impl::CollectTrail(const TrailRenderer& t) {
  trailPoints.clear();
  for (const TrailRenderer::Point& p : t.Points()) trailPoints.push_back({p.position, t.AgeOf(p)});
  if (t.HasHead() &&
      (trailPoints.empty() || glm::distance(trailPoints.back().pos, t.Head()) > 1e-4f)) {
    trailPoints.push_back({t.Head(), 0});
  }
  return trailPoints.size() >= 2;
}

// Ribbons face the camera: each point is widened across its direction of travel as seen from the
// eye.
void GlRenderer::Impl::DrawTrails(const RenderWorld& world, const Camera& cam,
                                  const Mat4& viewProj) {
  const Vec3 eye = cam.node().Position();
  bool ready = false;
  for (const TrailRenderer* t : world.Trails()) {
    trailVertices.clear();
    if (!CollectTrail(*t)) continue;
    if (!ready) {
      if (!LinkLater(trail, kTrailVertex, kTrailFragment)) return;
      trailViewProj = glGetUniformLocation(trail, "uViewProj");
      glUseProgram(trail);
      glUniformMatrix4fv(trailViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
      glBindVertexArray(trailVao);
      glBindBuffer(GL_ARRAY_BUFFER, trailVbo);
      ready = true;
    }
    const std::vector<TrailPoint>& pts = trailPoints;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Vec3 prev = pts[i > 0 ? i - 1 : i].pos, next = pts[i + 1 < pts.size() ? i + 1 : i].pos;
      Vec3 dir = next - prev;
      if (glm::length(dir) < 1e-6f) dir = Vec3(1, 0, 0);
      Vec3 side = glm::cross(glm::normalize(dir), eye - pts[i].pos);
      if (glm::length(side) < 1e-6f) side = Vec3(1, 0, 0);
      side = glm::normalize(side) * (t->WidthAt(pts[i].age) * 0.5f);
      const RGBA c = t->ColorAt(pts[i].age);
      trailVertices.push_back({pts[i].pos - side, c});
      trailVertices.push_back({pts[i].pos + side, c});
    }
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(trailVertices.size() * sizeof(TrailVertex)),
                 trailVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(trailVertices.size()));
  }
}

TextTexture* GlRenderer::Impl::TextureFor(const UiDrawItem& item, int boxWidth, int boxHeight) {
  const Text& t = *item.text;
  // Rasterised at the canvas's scale: a label popping in or punched by a scale tween is drawn
  // scaled instead of rasterised again every frame.
  const int px = std::max(1, static_cast<int>(std::lround(t.fontSize * item.canvasScale)));
  TextTexture& tex = texts[&t];
  const bool same = tex.owner.Get() == &t && tex.text == t.text && tex.pixelSize == px &&
                    tex.bold == t.bold && tex.wrap == t.wrap && tex.boxWidth == boxWidth &&
                    tex.boxHeight == boxHeight && tex.alignment == t.alignment;
  tex.lastUsed = frame;
  if (same) return tex.texture ? &tex : nullptr;
  tex.owner = Handle<Text>(const_cast<Text*>(&t));
  tex.text = t.text;
  tex.pixelSize = px;
  tex.bold = t.bold;
  tex.wrap = t.wrap;
  tex.boxWidth = boxWidth;
  tex.boxHeight = boxHeight;
  tex.alignment = t.alignment;
  RasterText raster;
  ++rasterizations;
  if (!text.Rasterize(t.text, px, t.bold, t.wrap, boxWidth, boxHeight, t.alignment, raster)) {
    tex.width = tex.height = 0;
    return nullptr;
  }
  if (!tex.texture) glGenTextures(1, &tex.texture);
  glBindTexture(GL_TEXTURE_2D, tex.texture);
  // The glyphs are white: their coverage is all a label's texture needs, a quarter of the memory.
  coverage.resize(raster.rgba.size() / 4);
  for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = raster.rgba[4 * i + 3];
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, raster.width, raster.height, 0, GL_RED, GL_UNSIGNED_BYTE,
               coverage.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  tex.width = raster.width;
  tex.height = raster.height;
  return &tex;
}

// Layout and collection run once per frame, by whichever of Signature and DrawInterface comes
// first. DrawInterface clears the flag after use and Changed clears it before measuring.
void GlRenderer::Impl::CollectInterface(Engine& engine, int width, int height) {
  if (uiCollected) return;
  engine.Ui().UpdateLayout(width, height);
  uiItems.clear();
  engine.Ui().CollectDrawList(uiItems);
  uiCollected = true;
}

uint64_t GlRenderer::Impl::Signature(Engine& engine, int width, int height) {
  CollectInterface(engine, width, height);
  Hasher h;
  h.Add(width);
  h.Add(height);
  const RenderWorld& world = engine.Render();
  if (const Camera* cam = world.MainCamera()) {
    h.Add(cam->ViewMatrix());
    h.Add(cam->fieldOfView);
    h.Add(cam->lensShift);
    h.Add(cam->nearClipPlane);
    h.Add(cam->farClipPlane);
    h.Add(cam->backgroundColor);
  }
  if (const Light* light = world.MainLight()) {
    h.Add(light->Direction());
    h.Add(light->shadows);
    HashLight(h, *light);
  }
  for (const MeshRenderer* r : world.MeshRenderers()) {
    h.Add(r->mesh.get());
    h.Add(r->mesh ? r->mesh->Version() : 0u);
    h.Add(r->material.get());
    if (r->material) {
      h.Add(r->material->blend);
      h.Add(r->material->unlit);
    }
    h.Add(r->castShadows);
    h.Add(r->node().LocalToWorld());
    h.Add(r->EffectiveColor());
    h.Add(r->EffectiveEmission());
  }
  // What a ribbon looks like, not how old its points are: a stopped rider's last point keeps
  // ageing without changing a pixel.
  for (const TrailRenderer* t : world.Trails()) {
    if (!CollectTrail(*t)) continue;
    for (const TrailPoint& p : trailPoints) {
      h.Add(p.pos);
      h.Add(t->ColorAt(p.age));
      h.Add(t->WidthAt(p.age));
    }
  }
  Hasher uiHash;
  uiHash.Add(width);
  uiHash.Add(height);
  itemHashes.clear();
  for (const UiDrawItem& item : uiItems) {
    Hasher itemHash;
    itemHash.Add(item.kind);
    itemHash.Add(item.corners);
    itemHash.Add(item.color);
    itemHash.Add(item.picture);
    itemHash.Add(item.roundness);
    itemHash.Add(item.pixelsPerUnit);
    itemHash.Add(item.canvasScale);
    if (item.text) {
      itemHash.Add(std::string_view(item.text->text));
      itemHash.Add(item.text->fontSize);
      itemHash.Add(item.text->bold);
      itemHash.Add(item.text->wrap);
      itemHash.Add(item.text->alignment);
    }
    itemHashes.push_back(itemHash.h);
    uiHash.Add(itemHash.h);
  }
  uiSignature = uiHash.h;
  h.Add(uiHash.h);
  return h.h;
}

// Lets the caller skip Render when the picture would be the same. The hash and the interface list
// are kept for the Render that follows, so pass both the same size; items added or moved between
// the two calls are missing from that frame.
bool GlRenderer::Changed(Engine& engine, int width, int height) {
  Impl& m = *impl_;
  m.uiCollected = false;
  m.pendingSignature = m.Signature(engine, width, height);
  m.hasPending = true;
  return !m.drawnAny || m.pendingSignature != m.drawnSignature;
}

bool GlRenderer::Impl::PrepareUiLayer(int width, int height) {
  if (uiLayer.fbo && uiLayer.w == width && uiLayer.h == height) return true;
  if (!uiLayer.fbo) {
    glGenFramebuffers(1, &uiLayer.fbo);
    glGenTextures(1, &uiLayer.texture);
  }
  glBindTexture(GL_TEXTURE_2D, uiLayer.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, uiLayer.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uiLayer.texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  uiLayer.w = complete ? width : 0;
  uiLayer.h = complete ? height : 0;
  if (!complete) {
    Log::Warning("renderer: interface layer framebuffer incomplete; drawing it every frame");
    partial = false;
  }
  return complete;
}

// Rectangles that overlap are joined until none do, so the layer is blended once per pixel.
void JoinOverlapping(std::vector<PixelRect>& rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (!rects[i].Overlaps(rects[j])) continue;
        rects[i].Add(rects[j]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        break;
      }
    }
  }
}

void GlRenderer::Impl::CopyUiLayer(int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!LinkLater(copyProgram, kUiVertex, kCopyFragment)) return;
  copyScreen = glGetUniformLocation(copyProgram, "uScreen");
  copyTexture = glGetUniformLocation(copyProgram, "uTexture");
  glUseProgram(copyProgram);
  glUniform2f(copyScreen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(copyTexture, 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, uiLayer.texture);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  for (const PixelRect& r : uiRects) {
    const auto x0 = static_cast<float>(r.x0), y0 = static_cast<float>(r.y0),
               x1 = static_cast<float>(r.x1), y1 = static_cast<float>(r.y1);
    const UiVertex strip[4] = {
        {{x0, y0}, {0, 0}}, {{x1, y0}, {1, 0}}, {{x0, y1}, {0, 1}}, {{x1, y1}, {1, 1}}};
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof strip, strip);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::Impl::DrawInterface(Engine& engine, int width, int height, GLuint target) {
  CollectInterface(engine, width, height);
  uiCollected = false;
  const uint64_t seenBefore = uiLastSeen;
  uiLastSeen = uiSignature;
  if (uiItems.empty()) return;
  bool kept = partial && uiLayerValid && uiKept == uiSignature;
  // An interface that looks as it did last frame is likely to hold still: keep it in the layer.
  // One that changes every frame (a fade, a counter) is drawn straight to the frame instead.
  if (!kept && partial && uiSignature == seenBefore && PrepareUiLayer(width, height)) {
    glBindFramebuffer(GL_FRAMEBUFFER, uiLayer.fbo);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    uiRects.clear();
    DrawInterfaceItems(width, height, &uiRects);
    JoinOverlapping(uiRects);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    uiKept = uiSignature;
    uiLayerValid = true;
    kept = true;
  }
  if (!kept) {
    DrawInterfaceItems(width, height, nullptr);
    return;
  }
  CopyUiLayer(width, height);
  // Labels shown from the layer are still in use: their textures must outlive the clean-up.
  for (const UiDrawItem& item : uiItems) {
    if (!item.text) continue;
    if (auto it = texts.find(item.text); it != texts.end()) it->second.lastUsed = frame;
  }
}

// Where an interface item's quad lies (corners as a loop), and its label's texture; false for an
// item that draws nothing.
bool GlRenderer::Impl::ItemQuad(const UiDrawItem& item, UiVertex (&quad)[4], TextTexture*& tex) {
  const Vec2 c0 = item.corners[0], ax = item.corners[1] - c0, ay = item.corners[3] - c0;
  const float w = glm::length(ax), h = glm::length(ay);
  tex = nullptr;
  if (w < 0.5f || h < 0.5f) return false;
  if (item.kind != UiDrawItem::Kind::Text) {
    quad[0] = {item.corners[0], {0, 0}};
    quad[1] = {item.corners[1], {1, 0}};
    quad[2] = {item.corners[2], {1, 1}};
    quad[3] = {item.corners[3], {0, 1}};
    return true;
  }
  const float nodeScale = item.canvasScale > 0 ? item.pixelsPerUnit / item.canvasScale : 1.0f;
  // The rectangle in the raster's pixels: the text is laid out (wrapped, shrunk) to fit it.
  const float boxWidth = nodeScale > 0 ? w / nodeScale : w,
              boxHeight = nodeScale > 0 ? h / nodeScale : h;
  tex = TextureFor(item, static_cast<int>(std::lround(boxWidth)),
                   static_cast<int>(std::lround(boxHeight)));
  if (!tex || tex->width == 0) return false;
  // Placed by alignment inside the rectangle, in the rectangle's own (possibly turned) frame.
  const float tw = static_cast<float>(tex->width) * nodeScale,
              th = static_cast<float>(tex->height) * nodeScale;
  const int a = static_cast<int>(item.text->alignment);
  const float fx = static_cast<float>(a % 3) * 0.5f;         // 0 left, 0.5 centre, 1 right
  const float fy = 1.0f - static_cast<float>(a / 3) * 0.5f;  // 1 upper, 0.5 middle, 0 lower
  const Vec2 ux = ax / w, uy = ay / h;
  // Whole-pixel offsets keep glyphs crisp at full size.
  const Vec2 origin = c0 + ux * std::round((w - tw) * fx) + uy * std::round((h - th) * fy);
  quad[0] = {origin, {0, 1}};
  quad[1] = {origin + ux * tw, {1, 1}};
  quad[2] = {origin + ux * tw + uy * th, {1, 0}};
  quad[3] = {origin + uy * th, {0, 0}};
  return true;
}

namespace {

// The pixels a quad touches, with a pixel of margin for its filtered edges.
PixelRect QuadPixels(const UiVertex (&quad)[4], int width, int height) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const UiVertex& v : quad) {
    x0 = std::min(x0, v.position.x);
    y0 = std::min(y0, v.position.y);
    x1 = std::max(x1, v.position.x);
    y1 = std::max(y1, v.position.y);
  }
  return PixelRect{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                   static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1}
      .Clipped(width, height);
}

}  // namespace

void GlRenderer::Impl::ItemRects(int width, int height) {
  itemRects.clear();
  for (const UiDrawItem& item : uiItems) {
    UiVertex quad[4];
    TextTexture* tex = nullptr;
    itemRects.push_back(ItemQuad(item, quad, tex) ? QuadPixels(quad, width, height) : PixelRect{});
  }
}

void GlRenderer::Impl::DrawInterfaceItems(int width, int height, std::vector<PixelRect>* rects,
                                          const PixelRect* clip) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const UiProgram& p : ui) {
    glUseProgram(p.id);
    glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(p.texture, 1);
  }
  const UiProgram* bound = nullptr;
  auto use = [&](UiKind kind) -> const UiProgram& {
    const UiProgram& p = ui[static_cast<size_t>(kind)];
    if (bound != &p) {
      glUseProgram(p.id);
      bound = &p;
    }
    return p;
  };
  glActiveTexture(GL_TEXTURE1);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  for (const UiDrawItem& item : uiItems) {
    UiVertex quad[4];
    TextTexture* tex = nullptr;
    if (!ItemQuad(item, quad, tex)) continue;
    const PixelRect r = QuadPixels(quad, width, height);
    if (clip && !r.Overlaps(*clip)) continue;
    const UiProgram* p = nullptr;
    if (tex) {
      // A label is a plain rectangle whose coverage comes from its glyphs.
      glBindTexture(GL_TEXTURE_2D, tex->texture);
      p = &use(UiKind::Panel);
      glUniform1i(p->shape, 0);
    } else {
      const int shape = ShapeId(item.picture);
      p = &use(shape <= kLastPanelShape ? UiKind::Panel : UiKind::Icon);
      if (shape <= kLastPanelShape) glBindTexture(GL_TEXTURE_2D, whiteTex);
      glUniform1i(p->shape, shape);
      glUniform2f(p->size, glm::length(item.corners[1] - item.corners[0]),
                  glm::length(item.corners[3] - item.corners[0]));
      glUniform1f(p->roundness, item.roundness);
    }
    SetColor(p->color, item.color);
    if (rects && !r.Empty()) rects->push_back(r);
    // Corners come as a loop; a strip wants 0, 1, 3, 2.
    const UiVertex strip[4] = {quad[0], quad[1], quad[3], quad[2]};
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof strip, strip);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glActiveTexture(GL_TEXTURE0);
}

PixelRect GlRenderer::Impl::SceneChanges(const RenderWorld& world, const Camera& cam,
                                         const Mat4& viewProj, const Mat4& lightViewProj,
                                         const Vec3& lightDir, bool shadows, int w, int h,
                                         PixelRect& shadowChanges) {
  const Light* light = world.MainLight();
  Hasher whole;
  whole.Add(w);
  whole.Add(h);
  whole.Add(viewProj);
  whole.Add(cam.node().Position());
  whole.Add(cam.backgroundColor);
  whole.Add(shadows);
  whole.Add(lightViewProj);
  whole.Add(lightDir);
  if (light) HashLight(whole, *light);
  // Ribbons are few and thin but long: one that changed redraws the scene.
  for (const TrailRenderer* t : world.Trails()) {
    if (!CollectTrail(*t)) continue;
    for (const TrailPoint& p : trailPoints) {
      whole.Add(p.pos);
      whole.Add(t->ColorAt(p.age));
      whole.Add(t->WidthAt(p.age));
    }
  }
  const bool same = partial && sceneKept && whole.h == sceneWhole;
  sceneWhole = whole.h;

  // Shadows fall down along the light onto the lowest receiver at most: a caster's shadow lies
  // inside its bounds swept that far.
  float floorY = INFINITY;
  for (const MeshRenderer* r : world.MeshRenderers()) {
    if (!r->mesh || !r->material || r->mesh->vertices.empty()) continue;
    const GpuMesh* g = Upload(r->mesh);
    const Mat4 m = r->node().LocalToWorld();
    for (int i = 0; i < 8; ++i) {
      const Vec3 c((i & 1) ? g->hi.x : g->lo.x, (i & 2) ? g->hi.y : g->lo.y,
                   (i & 4) ? g->hi.z : g->lo.z);
      floorY = std::min(floorY, (m * glm::vec4(c, 1)).y);
    }
  }
  const bool sweepable = lightDir.y < -0.1f;
  // A few shadow-map texels, in world units (the light's projection is orthographic).
  const float texelsPerUnit =
      std::max(
          glm::length(glm::vec3(lightViewProj[0][0], lightViewProj[1][0], lightViewProj[2][0])),
          glm::length(glm::vec3(lightViewProj[0][1], lightViewProj[1][1], lightViewProj[2][1]))) *
      0.5f * static_cast<float>(kShadowSize);
  const float shadowReach = texelsPerUnit > 0 ? 3.0f / texelsPerUnit : 0.0f;
  PixelRect changes;
  shadowChanges = {};
  for (const MeshRenderer* r : world.MeshRenderers()) {
    if (!r->mesh || !r->material || r->mesh->vertices.empty()) continue;
    const GpuMesh* g = Upload(r->mesh);
    const Mat4 model = r->node().LocalToWorld();
    const bool caster = shadows && r->castShadows && r->material->blend == BlendMode::Opaque;
    Hasher look, shade;
    look.Add(g->upload);
    look.Add(r->material.get());
    look.Add(r->material->blend);
    look.Add(r->material->unlit);
    look.Add(caster);
    look.Add(model);
    look.Add(r->EffectiveColor());
    look.Add(r->EffectiveEmission());
    if (caster) {
      shade.Add(g->upload);
      shade.Add(model);
    }
    const uint64_t shadowHash = caster ? shade.h : 0;
    DrawnMesh& d = drawn[r];
    const bool fresh = d.frame == 0;
    // A new view or light moves every mesh's place on screen and in the map.
    if (!same || fresh || d.look != look.h || d.shadow != shadowHash) {
      Vec3 lo(INFINITY), hi(-INFINITY);
      for (int i = 0; i < 8; ++i) {
        const Vec3 c((i & 1) ? g->hi.x : g->lo.x, (i & 2) ? g->hi.y : g->lo.y,
                     (i & 4) ? g->hi.z : g->lo.z);
        const Vec3 p(model * glm::vec4(c, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      // A receiver's shadow lookup filters the texels around it: a caster darkens pixels a few
      // texels past its own outline.
      if (caster) {
        lo -= Vec3(shadowReach);
        hi += Vec3(shadowReach);
      }
      ScreenBounds screen, map;
      for (int i = 0; i < 8; ++i) {
        const glm::vec4 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1);
        screen.Add(viewProj * p);
        if (!caster) continue;
        map.Add(lightViewProj * p);
        if (!sweepable) {
          screen.behind = true;
          continue;
        }
        const float t = (floorY - p.y) / lightDir.y;
        screen.Add(viewProj * (p + glm::vec4(lightDir * t, 0)));
      }
      // Margins: a pixel's shadow lookup filters neighbouring texels, and the bias shifts it.
      const PixelRect onScreen = screen.Pixels(w, h, 2);
      const PixelRect inMap = caster ? map.Pixels(kShadowSize, kShadowSize, 3) : PixelRect{};
      if (!fresh) changes.Add(d.onScreen);
      changes.Add(onScreen);
      if (d.shadow != shadowHash || fresh) {
        shadowChanges.Add(d.inShadowMap);
        shadowChanges.Add(inMap);
      }
      d.look = look.h;
      d.shadow = shadowHash;
      d.onScreen = onScreen;
      d.inShadowMap = inMap;
    }
    d.frame = frame;
  }
  for (auto it = drawn.begin(); it != drawn.end();) {
    if (it->second.frame == frame) {
      ++it;
      continue;
    }
    changes.Add(it->second.onScreen);
    shadowChanges.Add(it->second.inShadowMap);
    it = drawn.erase(it);
  }
  if (!same) {
    shadowChanges = {0, 0, kShadowSize, kShadowSize};
    return {0, 0, w, h};
  }
  return changes;
}

void GlRenderer::Impl::DrawScene(const RenderWorld& world, const Camera& cam, const Light* light,
                                 const Vec3& lightDir, const Mat4& viewProj,
                                 const Mat4& lightViewProj, bool shadows) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);

  litFrame = {viewProj,
              lightViewProj,
              lightDir,
              light ? Rgb(light->color, light->intensity) : Vec3(1),
              light ? Rgb(light->ambientColor) : Vec3(0.45f, 0.5f, 0.6f),
              light ? Rgb(light->groundAmbientColor) : Vec3(0.3f),
              cam.node().Position(),
              light ? light->shadowStrength : 0.5f};
  // A frame may draw the scene twice (a scaled copy, then the rest): each pass sets them anew.
  for (LitProgram& p : lit) p.frameSet = 0;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex);

  DrawMeshes(world, cam, false, shadows);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawMeshes(world, cam, true, shadows);
  glDisable(GL_CULL_FACE);
  DrawTrails(world, cam, viewProj);
  glDepthMask(GL_TRUE);
}

bool GlRenderer::Render(Engine& engine, int width, int height) {
  Impl& m = *impl_;
  if (!m.hasPending) {
    m.uiCollected = false;
    m.pendingSignature = m.Signature(engine, width, height);
  }
  m.drawnSignature = m.pendingSignature;
  m.hasPending = false;
  m.drawnAny = true;
  ++m.frame;
  if (m.frame % 120 == 0) m.CollectGarbage();
  const RenderWorld& world = engine.Render();
  const Camera* cam = world.MainCamera();

  if (m.offscreen) m.PrepareFrameBuffer(width, height);
  const GLuint target = m.offscreen ? m.window.fbo : 0;
  // On slow software GL the 3-D scene may be drawn smaller and scaled up; the interface is not.
  const int sceneW =
      std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * m.renderScale)));
  const int sceneH =
      std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * m.renderScale)));
  const bool viewScaled = sceneW < width || sceneH < height;
  // Where the frame's target keeps its pixels, the scene is drawn straight into it, and a frame
  // redraws only what changed there: the scene's changed pixels and those under interface items
  // that changed, the scene first, then the items. Otherwise the scene is kept in a buffer of its
  // own, copied under the interface: so a scaled scene is scaled up, and a swapped window gets
  // the unchanged pixels back. Not the first frame's: it shows sooner without the buffer and
  // the copy's shader to make.
  const bool targetKept = m.offscreen || m.windowKept;
  const bool direct = cam && !viewScaled && m.partial && targetKept;
  if (direct && m.scene.fbo) m.scene.Release();
  const bool kept = cam && !direct && (viewScaled || (m.partial && m.frame > 1)) &&
                    m.PrepareSceneBuffer(sceneW, sceneH);
  // The scene's pixels are known from one frame to the next: only what changed is drawn.
  const bool tracked = kept || direct;
  if (!tracked) m.sceneKept = false;
  const GLuint sceneTarget = kept ? m.scene.fbo : target;
  const int viewW = kept ? sceneW : width, viewH = kept ? sceneH : height;
  bool whole = !(tracked && m.partial && targetKept && m.composed && m.composedW == width &&
                 m.composedH == height);
  m.damage.clear();

  if (cam) {
    const Light* light = world.MainLight();
    const Vec3 lightDir = light ? light->Direction() : glm::normalize(Vec3(0.3f, -1, 0.5f));
    Mat4 lightViewProj(1.0f);
    const bool shadows =
        (!light || light->shadows) && m.LightMatrix(world, lightDir, lightViewProj);
    const Mat4 viewProj =
        cam->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(std::max(height, 1))) *
        cam->ViewMatrix();
    PixelRect shadowTexels{0, 0, kShadowSize, kShadowSize};
    PixelRect changes{0, 0, viewW, viewH};
    if (tracked) {
      changes = m.SceneChanges(world, *cam, viewProj, lightViewProj, lightDir, shadows, viewW,
                               viewH, shadowTexels);
    }
    if (!m.shadowKept || !tracked || !m.partial) shadowTexels = {0, 0, kShadowSize, kShadowSize};
    if (shadows && !shadowTexels.Empty()) {
      m.DrawShadowMap(world, lightViewProj, sceneTarget, shadowTexels);
      // The first frame's first lit mesh would otherwise make a software rasteriser send the
      // window's clear off as a pass of its own and wait for it and the map (about 5 ms,
      // measured); the map alone is done about a millisecond after its last draw.
      if (m.frame == 1) glFinish();
    }
    m.shadowKept = shadows;
    // The scene's pixels in these rectangles are cleared and drawn again.
    const auto drawScene = [&](const PixelRect& r) {
      glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
      glViewport(0, 0, viewW, viewH);
      const bool part = r.x0 > 0 || r.y0 > 0 || r.x1 < viewW || r.y1 < viewH;
      if (part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      }
      m.clipScene = part && tracked;
      m.sceneClip = r;
      const RGBA bg = cam->backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, 1);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      m.DrawScene(world, *cam, light, lightDir, viewProj, lightViewProj, shadows);
      glDisable(GL_SCISSOR_TEST);
      m.clipScene = false;
    };
    if (!direct && !changes.Empty()) drawScene(changes);
    if (!whole) {
      m.ItemRects(width, height);
      if (m.itemHashes.size() != m.composedHashes.size()) {
        whole = true;
      } else {
        for (size_t i = 0; i < m.itemHashes.size(); ++i) {
          if (m.itemHashes[i] == m.composedHashes[i]) continue;
          m.damage.push_back(m.composedRects[i]);
          m.damage.push_back(m.itemRects[i]);
        }
      }
    }
    if (!whole && !changes.Empty()) {
      // In the target's pixels, widened by the scale-up filter's reach.
      const auto toWindow = [](int v, int from, int to) {
        return static_cast<int>(static_cast<int64_t>(v) * to / from);
      };
      const int margin = viewScaled ? 2 : 0;
      m.damage.push_back(PixelRect{toWindow(changes.x0, viewW, width) - margin,
                                   toWindow(changes.y0, viewH, height) - margin,
                                   toWindow(changes.x1, viewW, width) + margin + 1,
                                   toWindow(changes.y1, viewH, height) + margin + 1}
                             .Clipped(width, height));
    }
    std::erase_if(m.damage, [](const PixelRect& r) { return r.Empty(); });
    JoinOverlapping(m.damage);
    if (direct) {
      if (whole) {
        drawScene({0, 0, width, height});
      } else {
        for (const PixelRect& r : m.damage) drawScene(r);
      }
      m.sceneKept = true;
    }
    if (kept) {
      m.sceneKept = true;
      glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scene.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
      const GLenum filter = sceneW == width && sceneH == height ? GL_NEAREST : GL_LINEAR;
      if (whole) {
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
      }
      // The scissor clips a whole copy: the pixels copied are those the whole copy gives.
      glEnable(GL_SCISSOR_TEST);
      for (const PixelRect& r : whole ? std::vector<PixelRect>{} : m.damage) {
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
      }
      glDisable(GL_SCISSOR_TEST);
    }
  } else {
    whole = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  if (!cam) {
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  m.changedRects.clear();
  if (!targetKept) {
    m.DrawInterface(engine, width, height, target);
  } else {
    // A kept target needs no interface layer: only the items over the changed pixels are drawn.
    m.CollectInterface(engine, width, height);
    if (whole) {
      m.DrawInterfaceItems(width, height, nullptr);
      m.ItemRects(width, height);
    }
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : whole ? std::vector<PixelRect>{} : m.damage) {
      glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      m.DrawInterfaceItems(width, height, nullptr, &r);
      m.changedRects.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
    }
    glDisable(GL_SCISSOR_TEST);
    m.uiCollected = false;
    m.uiLastSeen = m.uiSignature;
    m.composedHashes = m.itemHashes;
    m.composedRects = m.itemRects;
  }
  glBindVertexArray(0);
  m.composed = targetKept;
  m.composedW = width;
  m.composedH = height;
  if (m.offscreen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.window.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // The window itself is copied whole from the offscreen frame.
  return whole || m.offscreen;
}

const std::vector<WindowRect>& GlRenderer::ChangedRects() const {
  return impl_->changedRects;
}

void GlRenderer::SetWindowKept(bool kept) {
  impl_->windowKept = kept;
  impl_->composed = false;
}

void GlRenderer::InvalidateWindow() {
  impl_->composed = false;
}

// Gives tightly packed RGB rows, top row first. The size should be that of the last rendered
// frame, as pixels beyond the framebuffer are undefined. When not offscreen it reads whichever
// framebuffer is bound for reading, which is the window's after Render.
void GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgb) const {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Rows are written without padding, matching the width * 4 stride used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (impl_->offscreen) glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->window.fbo);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // GL rows run bottom to top; images run top to bottom.
  for (int y = 0; y < height; ++y) {
    // With a height of 3, output row 0 is read from GL row 2, row 1 from row 1, and row 2 from row
    // 0.
    const uint8_t* src =
        rgba.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
}

}  // namespace engine::sdl
