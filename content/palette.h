// The game's colours, in one place so the board, props and interface agree.
#pragma once

#include "engine/core/types.h"

namespace railslide::palette {

using engine::RGBA;

// Board fade: every face starts in ground colour, sliding tiles go to path, fixed ones to static.
inline constexpr RGBA kGround{0.80f, 0.72f, 0.55f, 1};
// ApplyPlayerPalette uses kPath and kStatic only while the colour-blind setting is off; with it
// on, kClearPath and kClearStatic take their place. The route colour in force is therefore the
// fade's pathColor, not this constant.
inline constexpr RGBA kPath{0.96f, 0.86f, 0.66f, 1};
inline constexpr RGBA kStatic{0.47f, 0.70f, 0.36f, 1};

inline constexpr RGBA kTileSide{0.70f, 0.52f, 0.34f, 1};
inline constexpr RGBA kTileRim{0.86f, 0.70f, 0.48f, 1};
inline constexpr RGBA kSoil{0.36f, 0.27f, 0.20f, 1};
inline constexpr RGBA kGrassSide{0.36f, 0.55f, 0.28f, 1};
inline constexpr RGBA kSurround{0.55f, 0.74f, 0.42f, 1};

inline constexpr RGBA kRailSteel{0.55f, 0.57f, 0.62f, 1};
inline constexpr RGBA kSleeper{0.50f, 0.34f, 0.22f, 1};
inline constexpr RGBA kGold{1.00f, 0.80f, 0.20f, 1};
inline constexpr RGBA kGoldDark{0.85f, 0.60f, 0.10f, 1};
inline constexpr RGBA kStone{0.62f, 0.62f, 0.66f, 1};
inline constexpr RGBA kStoneDark{0.45f, 0.45f, 0.50f, 1};
inline constexpr RGBA kTunnel{0.08f, 0.07f, 0.09f, 1};
inline constexpr RGBA kTrunk{0.45f, 0.30f, 0.18f, 1};
inline constexpr RGBA kLeaf{0.26f, 0.58f, 0.30f, 1};
inline constexpr RGBA kLeafLight{0.42f, 0.72f, 0.34f, 1};
inline constexpr RGBA kFlower{0.95f, 0.45f, 0.55f, 1};

inline constexpr RGBA kSky{0.58f, 0.80f, 0.96f, 1};

// Interface.
inline constexpr RGBA kPanel{0.10f, 0.14f, 0.24f, 0.85f};
// For a panel that opens over another: nothing of the one below reads through it.
inline constexpr RGBA kPanelSolid{0.10f, 0.14f, 0.24f, 1};
// Opaque, unlike kPanel, whose alpha of 0.85 lets a little of what lies behind show through.
inline constexpr RGBA kPanelLight{0.98f, 0.96f, 0.90f, 1};
inline constexpr RGBA kButton{0.98f, 0.62f, 0.18f, 1};
inline constexpr RGBA kButtonBlue{0.25f, 0.55f, 0.95f, 1};
inline constexpr RGBA kButtonGreen{0.30f, 0.75f, 0.40f, 1};
// White is also the tint IconButton gives its pictures, so a change here recolours icons as well
// as button captions and the save notice.
inline constexpr RGBA kText{1, 1, 1, 1};
inline constexpr RGBA kTextDark{0.15f, 0.15f, 0.22f, 1};
inline constexpr RGBA kStar{1.0f, 0.82f, 0.15f, 1};
// Alpha is 0.6, so an empty star also takes on some of the colour behind it.
inline constexpr RGBA kStarEmpty{0.35f, 0.35f, 0.42f, 0.6f};

}  // namespace railslide::palette
