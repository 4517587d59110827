// Each chapter's surroundings: the sky, the land around the board and the light, so a player
// feels the journey move on. The board's own colours stay the player's palette.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/types.h"
#include "engine/render/material.h"

namespace engine {
class Camera;
class Text;
class Light;
}  // namespace engine

namespace railslide {

class LevelController;

struct ChapterLook {
  const char* name;  // what the selector calls the chapter, untranslated
  engine::RGBA sky;
  engine::RGBA land;
  engine::RGBA sun;
  float sunIntensity;
  engine::RGBA ambient;
};

// From chapter 1; chapters past the last take the last look.
const ChapterLook& LookOfChapter(int32_t chapter);
// The chapter (from 1) of a campaign level index (from 0).
int32_t ChapterOfLevel(int32_t index);

// Follows the board: whenever another level is loaded, puts on its chapter's look. The daily
// puzzle and shared levels, which are no chapter's, take the first.
class ChapterSurroundings : public engine::Component {
 public:
  engine::Handle<LevelController> board;  // authored
  engine::Handle<engine::Camera> camera;  // authored
  engine::Handle<engine::Light> sun;      // authored
  engine::MaterialPtr land;               // authored: the meadow and the pieces around the board

  void OnUpdate() override;
  int32_t Chapter() const { return chapter_; }

 private:
  const void* shown_ = nullptr;
  int32_t chapter_ = 0;
};

}  // namespace railslide

namespace engine {
class Image;
}

namespace railslide {

class LevelSelector;

// Above the selector's page: the chapter the page belongs to, a picture of its look (its sky
// over its land) and the stars won of those it offers ("Meadow 54 / 60"), or that it is locked.
class ChapterHeader : public engine::Component {
 public:
  engine::Handle<LevelSelector> selector;  // authored
  engine::Text* title = nullptr;           // authored
  engine::Image* sky = nullptr;            // authored
  engine::Image* land = nullptr;           // authored

  void OnUpdate() override;
};

// On every prop: takes the kinds and tint of the chapter the surroundings put on.
class ChapterProp : public engine::Component {
 public:
  int32_t kind = 0;  // the prop's place among its pool's copies, so each chapter mixes its kinds
  void OnCreate() override;
  void OnEnable() override;
  void Wear(int32_t chapter);
};

// "Meadow 54 / 60", or "Autumn: locked", in the player's language.
std::string ChapterTitle(int32_t chapter, int32_t stars, int32_t possible, bool open);

}  // namespace railslide
