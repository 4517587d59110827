// Object templates of the game scene: board pieces for the six pools and the three vehicles.
#pragma once

#include <vector>

#include "engine/core/scene.h"
#include "engine/render/material.h"

namespace railslide::templates {

// The four shared materials of the board's faces; the colour controller fades them.
struct BoardMaterials {
  engine::MaterialPtr ground;         // the surround; stays in ground colour
  engine::MaterialPtr pathCell;       // sliding tiles' faces
  engine::MaterialPtr staticCell;     // fixed tiles' faces
  engine::MaterialPtr invisibleCell;  // the empty slot's face: only its alpha fades
};
BoardMaterials MakeBoardMaterials();

engine::Template Cell(const BoardMaterials& materials);
engine::Template Rails();
engine::Template Prop();
engine::Template Mine();
engine::Template GoldItem();

// Vehicles in vehicle-index order: mine cart, locomotive, rail bike. Each carries the rider.
std::vector<engine::Template> Vehicles();
// The vehicles as the shop shows them: models only, no rider.
std::vector<engine::Template> ShowroomVehicles();

}  // namespace railslide::templates
