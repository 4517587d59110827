// Templates are factories: each copy is built afresh with its renderers, clips and volumes.
#include "content/templates.h"
#include "content/chapter_look.h"

#include "content/animations.h"
#include "content/meshes.h"
#include "content/palette.h"
#include "content/player_palette.h"
#include "engine/framework/animator.h"
#include "engine/framework/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "presentation/cell_behaviour.h"
#include "presentation/environment_behaviour.h"
#include "presentation/gold_item_behaviour.h"
#include "presentation/mine_behaviour.h"
#include "presentation/rails_behaviour.h"
#include "rider/player_controller.h"

namespace railslide::templates {

using engine::MaterialPtr;
using engine::MeshPtr;
using engine::Node;
namespace pal = palette;

namespace {

// One white material for every vertex-coloured piece.
MaterialPtr Plain() {
  // Shared by the pieces that name no material of their own, so changing its colour would tint
  // them all at once.
  static MaterialPtr m = engine::MakeMaterial("plain", {1, 1, 1, 1});
  return m;
}

// Adds a child node that draws the mesh and returns its renderer, from which callers reach the
// node to place, scale or switch it. The material is shared, not made per piece, which is what
// lets ApplyPlayerPalette recolour pieces that already exist.
engine::MeshRenderer* Show(Node& parent, const char* name, const MeshPtr& mesh,
                           MaterialPtr material = Plain()) {
  Node* n = parent.CreateChild(name);
  auto* r = n->AddComponent<engine::MeshRenderer>();
  r->mesh = mesh;
  r->material = std::move(material);
  return r;
}

struct RailMeshes {
  MeshPtr straight = meshes::RailStraight();
  MeshPtr turn = meshes::RailTurn();
  MeshPtr cross3 = meshes::RailCross3();
  MeshPtr cross4 = meshes::RailCross4();
};
// Built on the first call and kept, so cells, pooled rails and the mine's track draw the same four
// meshes.
const RailMeshes& Rail() {
  static const RailMeshes m;
  return m;
}

// The rails object: four graphics, at most one on, popping up when activated.
void BuildRails(Node& root) {
  // The behaviour holds plain pointers to the four graphics, which are children of the same root.
  // They start switched off, so a fresh rails object shows no track until one is turned on.
  auto* rails = root.AddComponent<RailsBehaviour>();
  animations::AddAppearHideStates(*root.AddComponent<engine::Animator>());
  rails->cross3Ref = &Show(root, "Cross3", Rail().cross3)->node();
  rails->cross4Ref = &Show(root, "Cross4", Rail().cross4)->node();
  rails->straightRef = &Show(root, "Straight", Rail().straight)->node();
  rails->turnRef = &Show(root, "Turn", Rail().turn)->node();
  for (Node* g : {rails->cross3Ref, rails->cross4Ref, rails->straightRef, rails->turnRef})
    g->SetActive(false);
}

}  // namespace

// Each call makes a new set of materials, all starting in ground colour. They are separate objects
// so that path, static and empty faces can fade apart from one another and from the surround.
BoardMaterials MakeBoardMaterials() {
  BoardMaterials m;
  m.ground = engine::MakeMaterial("ground", pal::kGround);
  m.pathCell = engine::MakeMaterial("path-cell", pal::kGround);
  m.staticCell = engine::MakeMaterial("static-cell", pal::kGround);
  // Transparent blending is needed here because this face fades through its alpha.
  m.invisibleCell =
      engine::MakeMaterial("invisible-cell", pal::kGround, engine::BlendMode::Transparent);
  return m;
}

engine::Template Cell(const BoardMaterials& materials) {
  // The materials are captured by value, so the template can go on making cells after the caller's
  // struct is gone, and its cells share the one set.
  return engine::Template("Cell", [materials](Node& root) {
    static const MeshPtr face = meshes::GroundFace();
    static const MeshPtr movable = meshes::MovableTile();
    static const MeshPtr fixed = meshes::StaticTile();
    static const MeshPtr floor = meshes::SlotFloor();
    auto* cell = root.AddComponent<CellBehaviour>();
    auto* animator = root.AddComponent<engine::Animator>();
    // The animator reports the end of a slide to this cell, so the cell component has to exist
    // before the states are added.
    animations::AddCellStates(*animator, engine::CallOn(cell, &CellBehaviour::OnMovementComplete));
    cell->meshRenderer = Show(root, "GroundFace", face, materials.pathCell);
    cell->TileMovableObject = &Show(root, "TileMovableObject", movable)->node();
    cell->TileStaticObject = &Show(root, "TileStaticObject", fixed)->node();
    // Uses the palette's shared floor material, so a change of setting reaches the floors of cells
    // already built.
    Show(root, "Floor", floor, PlayerPaletteMaterials().slotFloor);
    Node* railsNode = root.CreateChild("Rails");
    // The same builder as the Rails template, so a cell's own rails and the pooled ones have the
    // same children and states.
    BuildRails(*railsNode);
    cell->railsBehaviourRef = railsNode->GetComponent<RailsBehaviour>();
    // Fixed tiles take the static colour, sliding ones the path colour, the empty slot fades out.
    cell->groundMaterial = materials.staticCell;
    cell->pathMaterial = materials.pathCell;
    cell->invisibleMaterial = materials.invisibleCell;
  });
}

engine::Template Rails() {
  return engine::Template("RailsBehaviour", BuildRails);
}

engine::Template Prop() {
  return engine::Template("Prop", [](Node& root) {
    static const MeshPtr kinds[] = {meshes::Tree(), meshes::Rock(), meshes::Pine(),
                                    meshes::Bush(), meshes::Tree(), meshes::Pine()};
    static size_t made = 0;  // copies cycle through the kinds, the same way on every run
    root.AddComponent<EnvironmentBehaviour>();
    animations::AddAppearHideStates(*root.AddComponent<engine::Animator>());
    root.AddComponent<ChapterProp>()->kind = static_cast<int32_t>(made);
    Show(root, "Model", kinds[made++ % std::size(kinds)]);
  });
}

engine::Template Mine() {
  return engine::Template("Mine", [](Node& root) {
    static const MeshPtr mouth = meshes::MineMouth();
    root.AddComponent<MineBehaviour>();
    animations::AddAppearHideStates(*root.AddComponent<engine::Animator>());
    Show(root, "Model", mouth, PlayerPaletteMaterials().mouth);
    static const MeshPtr plus = meshes::PlusBadge();
    // Always built, even in the usual palette, where its material has alpha 0. Switching the
    // setting then only changes the material and needs no rebuilt mines.
    Show(root, "Mark", plus, PlayerPaletteMaterials().mouthMark)
        ->node()
        .SetLocalPosition({0, 0.02f, -0.3f});
    // The track leading into the mouth, so the tunnel reads as part of the line.
    Node& track = Show(root, "Track", Rail().straight)->node();
    // Halved along z only, so the track keeps its full width and height.
    track.SetLocalScale({1, 1, 0.5f});
    track.SetLocalPosition({0, 0, -0.25f});
  });
}

engine::Template GoldItem() {
  return engine::Template("GoldItem", [](Node& root) {
    static const MeshPtr bar = meshes::GoldBar();
    root.AddComponent<GoldItemBehaviour>();
    animations::AddGoldStates(*root.AddComponent<engine::Animator>());
    // The volume belongs to the root, beside the behaviour, and its centre is raised by 0.1; the
    // rider's volume is set up the same way with radius 0.2.
    auto* volume = root.AddComponent<engine::Collider>();
    volume->radius = 0.3f;
    volume->center = {0, 0.1f, 0};
    Show(root, "Model", bar, PlayerPaletteMaterials().goldBar)
        ->node()
        .SetLocalPosition({0, 0.05f, 0});
    static const MeshPtr disc = meshes::Marker();
    // Like the mine's mark, it is present in both palettes and shown by its material's alpha. It
    // sits above the bar, which is placed at 0.05.
    Node& mark = Show(root, "Mark", disc, PlayerPaletteMaterials().goldMark)->node();
    mark.SetLocalPosition({0, 0.22f, 0});
    mark.SetLocalScale({0.9f, 1, 0.9f});
  });
}

namespace {

// The mesh is kept as a function pointer, so filling the table builds no geometry; BuildModel
// calls the functions when the first model is needed.
struct VehicleLook {
  const char* name;
  MeshPtr (*mesh)();
  engine::RGBA trail;
  float speed;
};

// The position in this table is the vehicle index, shared by Vehicles and ShowroomVehicles. A new
// row also needs an entry in BuildModel's array, which is written out by hand, or its index would
// read past the end.
const VehicleLook kVehicles[] = {
    {"MineCart", meshes::MineCart, {1.0f, 0.75f, 0.3f, 0.9f}, 3.2f},
    {"Locomotive", meshes::Locomotive, {0.55f, 0.85f, 1.0f, 0.9f}, 3.6f},
    {"RailBike", meshes::RailBike, {0.6f, 1.0f, 0.55f, 0.9f}, 4.0f},
};

void BuildModel(Node& root, size_t index) {
  // The first call builds all three meshes; later models, in the game or the shop, reuse them.
  static const MeshPtr models[] = {kVehicles[0].mesh(), kVehicles[1].mesh(), kVehicles[2].mesh()};
  Show(root, "Model", models[index]);
}

}  // namespace

std::vector<engine::Template> Vehicles() {
  std::vector<engine::Template> out;
  for (size_t i = 0; i < std::size(kVehicles); ++i) {
    const VehicleLook& look = kVehicles[i];
    // Captures copies of the row and the index, because the factory runs after this loop has
    // finished.
    out.emplace_back(look.name, [look, i](Node& root) {
      root.tag = "Player";
      auto* rider = root.AddComponent<PlayerController>();
      rider->movementSpeed = look.speed;
      animations::AddRiderStates(*root.AddComponent<engine::Animator>());
      auto* volume = root.AddComponent<engine::Collider>();
      volume->radius = 0.2f;
      volume->center = {0, 0.15f, 0};
      BuildModel(root, i);
      // A child node carries the trail, so that it can start behind and above the vehicle's
      // origin.
      Node* tail = root.CreateChild("Trail");
      tail->SetLocalPosition({0, 0.12f, -0.25f});
      auto* trail = tail->AddComponent<engine::TrailRenderer>();
      trail->time = 0.9f;
      trail->startWidth = 0.22f;
      trail->endWidth = 0.02f;
      trail->startColor = look.trail;
      // Same hue with alpha 0, so the tail thins out without shifting towards another colour.
      trail->endColor = {look.trail.r, look.trail.g, look.trail.b, 0};
    });
  }
  return out;
}

std::vector<engine::Template> ShowroomVehicles() {
  std::vector<engine::Template> out;
  for (size_t i = 0; i < std::size(kVehicles); ++i) {
    // Only the model is built: no rider, tag, volume or trail. The names and order match Vehicles,
    // so one index picks the same vehicle in both lists.
    out.emplace_back(kVehicles[i].name, [i](Node& root) { BuildModel(root, i); });
  }
  return out;
}

}  // namespace railslide::templates
