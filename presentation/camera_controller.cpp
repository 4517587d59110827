// Camera framing: the height-to-width factor at creation and the glide to each new board.
#include "presentation/camera_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "board/board_model.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/framework/player_options.h"
#include "engine/framework/tween.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"

namespace railslide {
namespace {

using engine::Vec2;
using engine::Vec3;

// A pose at the camera's fixed tilt, to try places without moving the node.
struct View {
  engine::Quat rotation;
  float tanHalf;  // tan of half the vertical field of view
  Vec2 screen;    // pixels

  float Aspect() const { return screen.x / screen.y; }
  // Pixel of a world point seen from `eye`; z is the depth along the view axis.
  Vec3 Project(Vec3 eye, Vec3 world) const {
    const Vec3 local = glm::inverse(rotation) * (world - eye);
    const float halfHeight = tanHalf * local.z;
    if (local.z <= 1e-3f) return {0, 0, local.z};
    return {(local.x / (halfHeight * Aspect()) + 1.0f) * 0.5f * screen.x,
            (local.y / halfHeight + 1.0f) * 0.5f * screen.y, local.z};
  }
  // The ground point (y = 0) under a pixel, seen from `eye`.
  Vec3 Ground(Vec3 eye, Vec2 pixel) const {
    const Vec3 local{(2.0f * pixel.x / screen.x - 1.0f) * tanHalf * Aspect(),
                     (2.0f * pixel.y / screen.y - 1.0f) * tanHalf, 1.0f};
    const Vec3 dir = rotation * local;
    if (dir.y >= -1e-4f) return eye;  // above the horizon: no ground there
    return eye + dir * (-eye.y / dir.y);
  }
};

// The board's outer edges at the floor and at the tiles' tops.
constexpr float kTileTop = 0.3f;
// Space kept between the board and the area's edges, as a share of the area's shorter side.
constexpr float kAreaPadShare = 0.02f;

// The rider waits on the station under the start and leaves over the finish: both stay in view.
// A vehicle is longer than its slot and stands taller than a tile.
constexpr float kRiderTop = 0.9f;
constexpr float kRiderHalfLength = 1.3f;

// The board's box and the two stations' boxes, kept on the stack: framing runs in play.
struct Corners {
  std::array<Vec3, 24> points{};
  size_t count = 0;
  const Vec3* begin() const { return points.data(); }
  const Vec3* end() const { return points.data() + count; }
};

void AddBox(Corners& out, Vec3 min, Vec3 max) {
  for (int i = 0; i < 8 && out.count < out.points.size(); ++i) {
    out.points[out.count++] = {(i & 1) ? max.x : min.x, (i & 4) ? max.y : min.y,
                               (i & 2) ? max.z : min.z};
  }
}

// The board's box, and each station's slot when the built board is the one being framed.
Corners BoardCorners(const BoardModel* model, engine::WorldPoint centre, engine::GridPos size) {
  const float hx = static_cast<float>(size.x) * 0.5f, hz = static_cast<float>(size.y) * 0.5f;
  Corners out;
  AddBox(out, {centre.x - hx, 0, centre.z - hz}, {centre.x + hx, kTileTop, centre.z + hz});
  if (!model || model->Size() != size) return out;
  for (const engine::GridPos slot : {engine::GridPos{model->Start().x, model->Start().y - 1},
                                     engine::GridPos{model->Finish().x, model->Finish().y + 1}}) {
    const Vec3 c{static_cast<float>(slot.x), 0, static_cast<float>(slot.y)};
    AddBox(out, c - Vec3(0.5f, 0, kRiderHalfLength), c + Vec3(0.5f, kRiderTop, kRiderHalfLength));
  }
  return out;
}

// The start and finish of the built board when it is the one of this size, else none.
std::array<engine::GridPos, 2> Stations(const BoardModel* model, engine::GridPos size) {
  if (!model || model->Size() != size) return {engine::GridPos{-1, -1}, engine::GridPos{-1, -1}};
  return {model->Start(), model->Finish()};
}

// Screen bounds of the corners from `eye`; false when one lies behind the camera.
bool Bounds(const View& v, Vec3 eye, const Corners& corners, engine::ScreenRect& out) {
  out = {{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
  for (const Vec3& c : corners) {
    const Vec3 p = v.Project(eye, c);
    if (p.z <= 1e-3f) return false;
    out.min = glm::min(out.min, Vec2(p));
    out.max = glm::max(out.max, Vec2(p));
  }
  return true;
}

bool Inside(const engine::ScreenRect& inner, const engine::ScreenRect& outer) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
         inner.max.y <= outer.max.y;
}

}  // namespace

void CameraController::OnCreate() {
  instance = this;
  cameraRef = node().GetComponent<engine::Camera>();
  engine::Engine::Current().Ui().boardOnScreen = [] { return BoardOnScreen(); };
  screenVersion_ = engine::Engine::Current().Input().ScreenVersion();
  MeasureScreen();
}

void CameraController::MeasureScreen() {
  if (!cameraRef) return;
  const float h = node().Position().y;
  const engine::InputState& input = engine::Engine::Current().Input();
  const engine::Vec3 p0 = cameraRef->ScreenToWorldPoint({0, 0, h});
  const engine::Vec3 p1 = cameraRef->ScreenToWorldPoint(
      {static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight()), h});
  const float relation = h / (p1.x - p0.x);
  // A screen of no width (or a camera at height 0) gives no usable factor; keep the last one.
  if (std::isfinite(relation) && relation != 0) heightToWidthRelation = relation;
}

void CameraController::Init(engine::WorldPoint levelCenter, engine::GridPos levelSize,
                            bool smothTransition) {
  CameraController* self = instance.Get();
  if (!self) return;
  engine::Node& camera = self->node();
  const float pitch = camera.EulerAngles().x;
  // Only a camera tilted down sees the board; at no tilt the view never meets the ground.
  if (!(pitch > 0.0f && pitch < 180.0f)) {
    engine::Log::Warning("CameraController: the camera is not tilted down (pitch " +
                         std::to_string(pitch) + "), so it cannot frame the board");
    return;
  }
  const engine::WorldPoint target = self->FramingTarget(levelCenter, levelSize);
  self->lastArea_ = self->BoardArea();
  const float d = glm::distance(camera.Position(), target);
  self->framed_ = true;
  self->framedStations_ = Stations(self->Model(), levelSize);
  self->lastCenter_ = levelCenter;
  self->lastSize_ = levelSize;
  if (d == 0) return;
  if (smothTransition && !engine::PlayerOptions::ReducedMotion()) {
    self->glide_ = engine::Tweens::Move(camera, target, d * self->oneUnitMoveTime);
  } else {
    camera.SetPosition(target);
  }
}

engine::ScreenRect CameraController::BoardArea() const {
  const engine::InputState& input = engine::Engine::Current().Input();
  const engine::ScreenRect screen{
      {0, 0}, {static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight())}};
  if (!boardArea) return screen;
  engine::ScreenRect area = boardArea();
  area.min = glm::max(area.min, screen.min);
  area.max = glm::min(area.max, screen.max);
  // An area squeezed to nothing (a tiny window) would leave no framing at all.
  if (area.Size().x < 1 || area.Size().y < 1) return screen;
  return area;
}

engine::WorldPoint CameraController::FramingTarget(engine::WorldPoint levelCenter,
                                                   engine::GridPos levelSize) const {
  const engine::Node& camera = node();
  const int32_t m = std::max(levelSize.x, levelSize.y);
  const float H = (static_cast<float>(m) + 1.5f) * heightToWidthRelation;
  const float k = std::tan((90.0f - camera.EulerAngles().x) * 0.017453292f);
  const engine::WorldPoint classic{levelCenter.x, H, levelCenter.z - (H * k - 1.1f)};
  if (!cameraRef) return classic;

  const engine::InputState& input = engine::Engine::Current().Input();
  const View view{camera.Rotation(),
                  std::tan(glm::radians(cameraRef->fieldOfView) * 0.5f),
                  {static_cast<float>(std::max(1, input.ScreenWidth())),
                   static_cast<float>(std::max(1, input.ScreenHeight()))}};
  engine::ScreenRect area = BoardArea();
  const float pad = kAreaPadShare * std::min(area.Size().x, area.Size().y);
  area.min += Vec2(pad);
  area.max -= Vec2(pad);
  const Corners corners = BoardCorners(Model(), levelCenter, levelSize);
  engine::ScreenRect seen;
  if (Bounds(view, classic, corners, seen) && Inside(seen, area)) return classic;

  // A wide window (or a tall bar of the display) cuts the board off from the classic place. Rise
  // until the board fits, each time sliding sideways so that it sits in the middle of the area.
  const auto centredAt = [&](float height) {
    Vec3 eye{levelCenter.x, height, levelCenter.z + 1.1f - height * k};
    for (int i = 0; i < 6; ++i) {
      engine::ScreenRect b;
      if (!Bounds(view, eye, corners, b)) break;
      Vec3 shift = view.Ground(eye, b.Center()) - view.Ground(eye, area.Center());
      shift.y = 0;
      eye += shift;
    }
    return eye;
  };
  float lo = 0.5f, hi = cameraRef->farClipPlane * 0.5f;
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (lo + hi);
    engine::ScreenRect b;
    if (Bounds(view, centredAt(mid), corners, b) && Inside(b, area)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return centredAt(hi);
}

void CameraController::OnUpdate() {
  if (settling_ > 0) --settling_;
  // A desktop window can be resized, and the display can move its bars: measure the new screen
  // and frame the board again at once.
  const uint32_t version = engine::Engine::Current().Input().ScreenVersion();
  const engine::ScreenRect area = BoardArea();
  const bool areaMoved = framed_ && (area.min != lastArea_.min || area.max != lastArea_.max);
  // The board is framed as it is dealt, before the rules' model knows its stations.
  const bool stationsKnown = framed_ && Stations(Model(), lastSize_) != framedStations_;
  if (version == screenVersion_ && !areaMoved && !stationsKnown) return;
  const bool resized = version != screenVersion_;
  if (resized) MeasureScreen();
  screenVersion_ = version;
  // The display re-lays itself over the frames after a resize; those moves are the resize's too.
  if (resized) settling_ = kSettleFrames;
  if (!framed_) return;
  engine::Tweens::Cancel(glide_);
  // A new window is framed at once; the display giving the board more room (a tip gone as play
  // begins) glides there.
  Init(lastCenter_, lastSize_, settling_ == 0);
}

std::optional<engine::ScreenRect> CameraController::BoardOnScreen() {
  const CameraController* self = instance.Get();
  const BoardModel* model = self && self->boardModel ? self->boardModel() : nullptr;
  // A solved board fades out under the closing's banner and window.
  if (!self || !self->cameraRef || !model || (self->boardSolved && self->boardSolved()))
    return std::nullopt;
  const engine::GridPos size = model->Size();
  const engine::WorldPoint centre{static_cast<float>(size.x) * 0.5f - 0.5f, 0,
                                  static_cast<float>(size.y) * 0.5f - 0.5f};
  engine::ScreenRect out{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
  for (const Vec3& c : BoardCorners(model, centre, size)) {
    const Vec2 p(self->cameraRef->WorldToScreenPoint(c));
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

}  // namespace railslide
