// The chapters' looks.
#include "content/chapter_look.h"

#include <algorithm>
#include <array>
#include <vector>

#include "board/curve.h"
#include "board/scene/level_controller.h"
#include "content/content.h"
#include "content/meshes.h"
#include "engine/core/node.h"
#include "engine/i18n/translation.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "menu/level_selector.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

namespace railslide {

namespace {

// Sky, land, sunlight and fill light; the land stays dark against the board's pale floor in
// every look, so the board reads first whatever the palette.
constexpr std::array<ChapterLook, 7> kLooks{{
    {engine::TrNoop("Meadow"),
     {0.58f, 0.80f, 0.96f, 1},
     {0.55f, 0.74f, 0.42f, 1},
     {1, 0.97f, 0.9f, 1},
     1.0f,
     {0.45f, 0.5f, 0.6f, 1}},
    {engine::TrNoop("Autumn"),
     {0.93f, 0.78f, 0.58f, 1},
     {0.62f, 0.38f, 0.16f, 1},
     {1, 0.88f, 0.72f, 1},
     0.95f,
     {0.5f, 0.42f, 0.38f, 1}},
    {engine::TrNoop("Caverns"),
     {0.36f, 0.34f, 0.40f, 1},
     {0.30f, 0.27f, 0.26f, 1},
     {0.95f, 0.85f, 0.7f, 1},
     0.9f,
     {0.38f, 0.36f, 0.42f, 1}},
    {engine::TrNoop("Desert"),
     {0.98f, 0.86f, 0.62f, 1},
     {0.80f, 0.62f, 0.34f, 1},
     {1, 0.95f, 0.82f, 1},
     1.05f,
     {0.55f, 0.5f, 0.42f, 1}},
    {engine::TrNoop("Snow"),
     {0.80f, 0.88f, 0.96f, 1},
     {0.86f, 0.90f, 0.95f, 1},
     {0.92f, 0.95f, 1, 1},
     1.0f,
     {0.55f, 0.6f, 0.7f, 1}},
    {engine::TrNoop("Dusk"),
     {0.86f, 0.52f, 0.52f, 1},
     {0.36f, 0.30f, 0.42f, 1},
     {1, 0.72f, 0.55f, 1},
     0.85f,
     {0.45f, 0.36f, 0.48f, 1}},
    {engine::TrNoop("Night"),
     {0.08f, 0.10f, 0.22f, 1},
     {0.14f, 0.20f, 0.26f, 1},
     {0.7f, 0.78f, 1, 1},
     0.75f,
     {0.3f, 0.34f, 0.5f, 1}},
}};

}  // namespace

const ChapterLook& LookOfChapter(int32_t chapter) {
  const auto last = static_cast<int32_t>(kLooks.size());
  const int32_t i = chapter < 1 ? 1 : chapter > last ? last : chapter;
  return kLooks[static_cast<size_t>(i - 1)];
}

int32_t ChapterOfLevel(int32_t index) {
  return (index < 0 ? 0 : index) / kLevelsPerChapter + 1;
}

namespace {

int32_t ChapterOf(const Level* level) {
  const auto& levels = GameLevels().levels;
  if (levels.empty() || level < levels.data() || level >= levels.data() + levels.size()) return 1;
  return ChapterOfLevel(static_cast<int32_t>(level - levels.data()));
}

struct PropLook {
  std::vector<engine::MeshPtr> kinds;
  engine::MaterialPtr tint;
};

// Trees and bushes in the green chapters, rocks underground and in the sand, pines in the snow
// and the night; a tint carries the light of the chapter into them.
const PropLook& PropsOfChapter(int32_t chapter) {
  static const std::array<PropLook, 7> looks = [] {
    using engine::MakeMaterial;
    const auto tree = meshes::Tree();
    const auto rock = meshes::Rock();
    const auto pine = meshes::Pine();
    const auto bush = meshes::Bush();
    return std::array<PropLook, 7>{{
        {{tree, rock, pine, bush, tree, pine}, MakeMaterial("props-meadow", {1, 1, 1, 1})},
        {{tree, bush, tree, rock}, MakeMaterial("props-autumn", {1, 0.68f, 0.42f, 1})},
        {{rock, rock, bush}, MakeMaterial("props-caverns", {0.75f, 0.72f, 0.7f, 1})},
        {{rock, bush, rock}, MakeMaterial("props-desert", {1, 0.88f, 0.6f, 1})},
        {{pine, rock, pine}, MakeMaterial("props-snow", {0.88f, 0.94f, 1, 1})},
        {{tree, pine, bush}, MakeMaterial("props-dusk", {0.92f, 0.74f, 0.84f, 1})},
        {{pine, rock}, MakeMaterial("props-night", {0.6f, 0.66f, 0.92f, 1})},
    }};
  }();
  const auto last = static_cast<int32_t>(looks.size());
  return looks[static_cast<size_t>((chapter < 1 ? 1 : chapter > last ? last : chapter) - 1)];
}

// The props of the pools alive now (weak: a scene's end takes them), and the chapter they wear.
struct Wardrobe {
  std::vector<engine::Handle<ChapterProp>> props;
  int32_t chapter = 1;
};
Wardrobe& Props() {
  static Wardrobe wardrobe;
  return wardrobe;
}

}  // namespace

void ChapterProp::OnCreate() {
  auto& props = Props().props;
  std::erase_if(props, [](const engine::Handle<ChapterProp>& p) { return !p.Get(); });
  props.emplace_back(this);
}

void ChapterProp::OnEnable() {
  Wear(Props().chapter);
}

void ChapterProp::Wear(int32_t chapter) {
  const PropLook& look = PropsOfChapter(chapter);
  engine::Node* model = node().Find("Model");
  auto* renderer = model ? model->GetComponent<engine::MeshRenderer>() : nullptr;
  if (!renderer) return;
  renderer->mesh = look.kinds[static_cast<size_t>(kind) % look.kinds.size()];
  renderer->material = look.tint;
}

void ChapterSurroundings::OnUpdate() {
  const LevelController* controller = board.Get();
  if (!controller || controller->currentLevel == shown_) return;
  shown_ = controller->currentLevel;
  const int32_t chapter = ChapterOf(controller->currentLevel);
  if (chapter == chapter_) return;
  chapter_ = chapter;
  const ChapterLook& look = LookOfChapter(chapter);
  if (engine::Camera* c = camera.Get()) c->backgroundColor = look.sky;
  if (engine::Light* l = sun.Get()) {
    l->color = look.sun;
    l->intensity = look.sunIntensity;
    l->ambientColor = look.ambient;
  }
  if (land) land->color = look.land;
  Props().chapter = chapter;
  for (const auto& prop : Props().props) {
    if (ChapterProp* p = prop.Get()) p->Wear(chapter);
  }
}

}  // namespace railslide

namespace railslide {

std::string ChapterTitle(int32_t chapter, int32_t stars, int32_t possible, bool open) {
  const std::string name = engine::Tr(LookOfChapter(chapter).name);
  if (!open) return engine::Format(engine::Tr("%s: locked"), name);
  return name + " " + std::to_string(stars) + " / " + std::to_string(possible);
}

void ChapterHeader::OnUpdate() {
  const LevelSelector* s = selector.Get();
  if (!s || !title) return;
  const LevelData* record = s->saveScript ? s->saveScript->levelData.Get() : nullptr;
  const int32_t count = GameLevels().LevelsCount();
  const int32_t first = s->currentPage * s->levelsPerPage;
  const int32_t chapter = ChapterOfLevel(first);
  const int32_t begin = (chapter - 1) * kLevelsPerChapter;
  const int32_t end = std::min(count, begin + kLevelsPerChapter);
  int32_t stars = 0;
  for (int32_t i = begin; i < end; ++i) stars += record ? record->GetStars(i) : 0;
  const bool open = record && record->GetLevelOpen(begin) == 1;
  title->text = ChapterTitle(chapter, stars, 3 * std::max(0, end - begin), open || begin == 0);
  // A chapter not reached yet shows its look in the dark.
  const ChapterLook& look = LookOfChapter(chapter);
  const float light = open || begin == 0 ? 1.0f : 0.4f;
  const auto dim = [light](engine::RGBA c) {
    return engine::RGBA{c.r * light, c.g * light, c.b * light, c.a};
  };
  if (sky) sky->color = dim(look.sky);
  if (land) land->color = dim(look.land);
}

}  // namespace railslide
