// Procedural low-poly meshes of the board, its props and the vehicles.
#pragma once

#include "engine/render/mesh.h"

namespace railslide::meshes {

// Board slot pieces; one cell is one unit, the tile tops lie at height 0.
engine::MeshPtr GroundFace();  // the coloured top block of a slot (its material decides the colour)
engine::MeshPtr MovableTile();     // rim and sides of a sliding tile
engine::MeshPtr StaticTile();      // bare soil under a fixed tile's face: what an empty slot shows
engine::MeshPtr SlotFloor();       // soil under every slot: what an empty slot and the gaps show
engine::MeshPtr SurroundGround();  // one unit of the ground around the board (scaled per level)

// Rail pieces, open at turn 0 to: straight up and down; turn up and right; cross3 up, right and
// down; cross4 every side.
engine::MeshPtr RailStraight();
engine::MeshPtr RailTurn();
engine::MeshPtr RailCross3();
engine::MeshPtr RailCross4();

// A tunnel mouth whose opening faces -z.
engine::MeshPtr MineMouth();
engine::MeshPtr GoldBar();

// Props for fixed tiles.
engine::MeshPtr Tree();
engine::MeshPtr Pine();
engine::MeshPtr Rock();
engine::MeshPtr Bush();

// Vehicles facing +z, wheels on the rails at height 0.
engine::MeshPtr MineCart();
engine::MeshPtr Locomotive();
engine::MeshPtr RailBike();

// Interface-free 3-D star for the level banner's decoration.
engine::MeshPtr Marker();
// A flat plus sign, the tunnel mouths' mark in the colour-blind palette.
engine::MeshPtr PlusBadge();

// The hint: a frame round one slot with an arrow across it pointing to +z.
engine::MeshPtr HintMarker();

}  // namespace railslide::meshes
