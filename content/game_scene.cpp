// The game scene "Main": camera, light, grounds, pools, board, flow, display, rider spawner.
#include <cmath>

#include "audio/music_manager.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "content/chapter_look.h"
#include "content/content.h"
#include "content/hud.h"
#include "content/hud_layout.h"
#include "content/meshes.h"
#include "content/palette.h"
#include "content/player_palette.h"
#include "content/progress_defaults.h"
#include "content/teaching.h"
#include "content/templates.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/settings_panel.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "flow/game_controller.h"
#include "flow/hint_controller.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "menu/train_manager.h"
#include "presentation/board_bed.h"
#include "presentation/camera_controller.h"
#include "presentation/colors_controller.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

using engine::Node;
namespace pal = palette;

namespace {

// The mesh is built once and shared by every ground piece, across scene loads too. Size and place
// are set on the node, which leaves the mesh alone; the material is the caller's, so several
// pieces can share one.
Node* Ground(engine::Scene& scene, const char* name, const engine::MaterialPtr& material) {
  static const engine::MeshPtr mesh = meshes::SurroundGround();
  Node* n = scene.CreateNode(name);
  auto* r = n->AddComponent<engine::MeshRenderer>();
  r->mesh = mesh;
  r->material = material;
  return n;
}

// Pools first: the board and the tiles look them up when they are created.
void BuildPools(engine::Scene& scene, const templates::BoardMaterials& materials) {
  Node* pools = scene.CreateNode("Pools");
  pools->AddComponent<engine::ObjectPool>("Cell", templates::Cell(materials), 30);
  pools->AddComponent<engine::ObjectPool>("MovableEnvironment", templates::Prop(), 16);
  pools->AddComponent<engine::ObjectPool>("StaticCellEnvironment", templates::Prop(), 0);
  pools->AddComponent<engine::ObjectPool>("RailsBehaviour", templates::Rails(), 24);
  pools->AddComponent<engine::ObjectPool>("GoldItem", templates::GoldItem(), 4);
  pools->AddComponent<engine::ObjectPool>("MineObject", templates::Mine(), 2);
}

CameraController* BuildCameraAndSun(engine::Scene& scene) {
  Node* camera = scene.CreateNode("Camera");
  camera->SetPosition({1, 8, -3});
  camera->SetEulerAngles({58, 0, 0});
  auto* cam = camera->AddComponent<engine::Camera>();
  cam->fieldOfView = 50;
  cam->backgroundColor = pal::kSky;
  auto* framing = camera->AddComponent<CameraController>();
  framing->oneUnitMoveTime = 0.06f;

  Node* sun = scene.CreateNode("Sun");
  sun->SetEulerAngles({55, 35, 0});
  sun->AddComponent<engine::Light>();
  return framing;
}

void BuildColours(engine::Scene& scene, const templates::BoardMaterials& materials) {
  Node* colours = scene.CreateNode("Colours");
  auto* fade = colours->AddComponent<ColorsController>();
  fade->groundColor = pal::kGround;
  fade->pathColor = pal::kPath;
  fade->staticColor = pal::kStatic;
  fade->groundMaterial = materials.ground;
  fade->pathCellMaterial = materials.pathCell;
  fade->staticCellMaterial = materials.staticCell;
  fade->invisibleCellMaterial = materials.invisibleCell;
  // The player's palette, now and whenever the setting changes.
  ApplyPlayerPalette(fade);
  engine::SettingsPanel::onPaletteChanged = [] {
    ApplyPlayerPalette(ColorsController::instance.Get());
  };
}

SaveScript* BuildProgress(engine::Scene& scene) {
  Node* progress = scene.CreateNode(kProgressNode);
  auto* record = progress->AddComponent<LevelData>();
  AuthorProgress(*record);
  auto* saver = progress->AddComponent<SaveScript>();
  saver->levelData = record;
  return saver;
}

Node* BuildHintMarker(engine::Scene& scene) {
  static const engine::MaterialPtr glow = [] {
    engine::MaterialPtr m = engine::MakeMaterial("hint", pal::kStar);
    m->unlit = true;
    return m;
  }();
  Node* marker = scene.CreateNode("HintMarker");
  auto* markerRenderer = marker->AddComponent<engine::MeshRenderer>();
  markerRenderer->mesh = meshes::HintMarker();
  markerRenderer->material = glow;
  marker->SetActive(false);
  return marker;
}

}  // namespace

void BuildGameScene(engine::Scene& scene) {
  const templates::BoardMaterials materials = templates::MakeBoardMaterials();
  BuildPools(scene, materials);
  CameraController* framing = BuildCameraAndSun(scene);
  BuildColours(scene, materials);

  // The land around the board: the four pieces follow each board, the meadow stays put.
  static const engine::MaterialPtr grass = engine::MakeMaterial("meadow", pal::kSurround);
  Node* meadow = Ground(scene, "Meadow", grass);
  meadow->SetLocalScale({80, 1, 80});
  meadow->SetPosition({2, -1.0f, 6});  // top face below the slots' floors
  static const engine::MaterialPtr soil = engine::MakeMaterial("board-bed", pal::kSoil);
  auto* bed = Ground(scene, "BoardBed", soil)->AddComponent<BoardBed>();

  SaveScript* saver = BuildProgress(scene);

  // The level in play: the board, the display and the flow follow it.
  auto* session = scene.CreateNode("Session")->AddComponent<PlaySession>();
  auto* flow = scene.CreateNode("GameFlow")->AddComponent<GameController>();
  flow->session = session;
  const GameHud hud = BuildGameHud(scene, flow, session);
  flow->moves = hud.moves;
  flow->ui = hud.ui;
  // The board keeps clear of the display's bars, whichever shape the window has.
  framing->boardArea = [layout = engine::Handle<HudLayout>(hud.layout)] {
    const HudLayout* l = layout.Get();
    return l ? l->BoardArea() : engine::ScreenRect{};
  };

  auto* board = scene.CreateNode("Board")->AddComponent<LevelController>();
  board->topGroundTransform = Ground(scene, "TopGround", grass);
  board->bottomGroundTransform = Ground(scene, "BottomGround", grass);
  board->rightGroundTransform = Ground(scene, "RightGround", grass);
  board->leftGroundTransform = Ground(scene, "LeftGround", grass);
  board->session = session;
  // The camera frames the board with its stations, and lets the closing's ride leave the frame.
  framing->boardModel = [b = engine::Handle<LevelController>(board)] {
    const LevelController* l = b.Get();
    return l ? l->Model() : nullptr;
  };
  framing->boardSolved = [b = engine::Handle<LevelController>(board)] {
    const LevelController* l = b.Get();
    return l && l->Solved();
  };
  board->bed = bed;
  flow->board = board;
  WireBoard(hud, board);
  hud.hints->marker = BuildHintMarker(scene);
  // Each chapter its own sky, land, light and props.
  auto* looks = scene.CreateNode("Surroundings")->AddComponent<ChapterSurroundings>();
  looks->board = board;
  looks->camera = framing->node().GetComponent<engine::Camera>();
  looks->sun = scene.Find("Sun")->GetComponent<engine::Light>();
  looks->land = grass;

  // The first levels show what to do before they say it.
  auto* teaching = scene.CreateNode("Teaching")->AddComponent<Teaching>();
  teaching->board = board;
  teaching->overlay = hud.ui->menuPanel;
  teaching->swipeMarker = scene.CreateNode("SwipeMarker");
  auto* swipeRenderer = teaching->swipeMarker->AddComponent<engine::MeshRenderer>();
  swipeRenderer->mesh = meshes::HintMarker();
  swipeRenderer->material = hud.hints->marker->GetComponent<engine::MeshRenderer>()->material;
  teaching->swipeMarker->SetActive(false);
  static const engine::MaterialPtr plain = engine::MakeMaterial("teaching-cart", {1, 1, 1, 1});
  teaching->tourMarker = scene.CreateNode("TourMarker");
  auto* cartRenderer = teaching->tourMarker->AddComponent<engine::MeshRenderer>();
  cartRenderer->mesh = meshes::MineCart();
  cartRenderer->material = plain;
  teaching->tourMarker->SetActive(false);

  Node* spawner = scene.CreateNode("Vehicles");
  auto* trains = spawner->AddComponent<TrainManager>();
  trains->spawnPos = scene.CreateNode("SpawnPoint");
  trains->spawnPos->SetPosition({1, 0, -6});
  trains->trainsPref = templates::Vehicles();
  trains->saveScript = saver;

  // The first scene that has one keeps it across loads; a second removes itself.
  scene.CreateNode("Music")->AddComponent<MusicManager>();
}

}  // namespace railslide
