// The level editor's screen: painting, making, testing and keeping a level.
#include "menu/level_editor.h"

#include <cstring>

#include "audio/music_manager.h"
#include "audio/music_synth.h"
#include "board/level_code.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/i18n/translation.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "flow/code_play.h"
#include "flow/my_levels.h"
#include "menu/game_menu.h"

namespace railslide {

using engine::GridPos;

namespace {

// Lets the player paint a board on a grid of slots, have a level made from it, and then test, keep
// or share the result. Clicks and keys both end in PaintSlot or one of the Next steps, which
// change the painting and call Changed. Changed throws away the made level and its code, so what
// is tested, kept or copied always matches the painting on screen. Make fills the two again, and
// Refresh redraws the slots and labels from the current state.
constexpr float kSlotSize = 52;
constexpr float kSlotStep = 56;

// The tracks a level may name: every track but the menu's.
std::vector<std::string> LevelTracks() {
  std::vector<std::string> tracks;
  for (const std::string& name : MusicTrackNames()) {
    if (name != "menu") tracks.push_back(name);
  }
  return tracks;
}

// Gives -1 for a name that is not among the level tracks. Both callers add 1, so an unknown track
// shows as MUSIC 0 and the next step from it is the first track.
int32_t TrackIndex(const std::string& name) {
  const std::vector<std::string> tracks = LevelTracks();
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i] == name) return static_cast<int32_t>(i);
  }
  return -1;
}

// Steps up by one and wraps from the largest side to the smallest, so one button reaches every
// size.
int32_t NextSide(int32_t side) {
  return side >= kEditorMaxSide ? kEditorMinSide : side + 1;
}

engine::RGBA ColourOf(char kind) {
  switch (kind) {
    case 'o':
      return {0.96f, 0.86f, 0.66f, 1};
    case '=':
      return {0.55f, 0.57f, 0.62f, 1};
    case '#':
      return {0.47f, 0.70f, 0.36f, 1};
    case 'G':
      return {1.00f, 0.80f, 0.20f, 1};
    case 'M':
      return {0.20f, 0.18f, 0.22f, 1};
    default:
      return {0.10f, 0.14f, 0.24f, 0.5f};
  }
}

// Any character without a case reads as the finish, so a brush added to kBrushes needs its own
// case here.
std::string BrushName(char brush) {
  switch (brush) {
    case 'o':
      return engine::Tr("plain tile");
    case '=':
      return engine::Tr("rail");
    case '#':
      return engine::Tr("fixed ground");
    case 'G':
      return engine::Tr("gold bar");
    case 'M':
      return engine::Tr("tunnel mouth");
    case '_':
      return engine::Tr("empty slot");
    case 'S':
      return engine::Tr("start");
    default:
      return engine::Tr("finish");
  }
}

std::string DifficultyName(EditorDifficulty d) {
  switch (d) {
    case EditorDifficulty::Easy:
      return engine::Tr("easy");
    case EditorDifficulty::Medium:
      return engine::Tr("medium");
    case EditorDifficulty::Hard:
      return engine::Tr("hard");
  }
  return engine::Tr("easy");
}

}  // namespace

// Slot indices run row by row with a fixed stride of kEditorMaxSide, whatever the painted size, so
// index kEditorMaxSide + 1 is column 1 of row 1. Refresh decodes them the same way.
void EditorSlot::OnClick() {
  if (editor) editor->PaintSlot({index % kEditorMaxSide, index / kEditorMaxSide});
}

void LevelEditor::Open() {
  if (mainScreen) mainScreen->SetActive(false);
  if (screen) screen->SetActive(true);
  Refresh();
}

void LevelEditor::Close() {
  if (screen) screen->SetActive(false);
  // The track heard while choosing gives way to the menu's again.
  GameMenu* menu = GameMenu::Instance();
  if (MusicManager* music = MusicManager::Instance(); music && menu)
    music->BlendToTrack(menu->menuMusic, false);
  if (mainScreen) mainScreen->SetActive(true);
}

// While the screen shows, the arrows, Space and Enter paint, as on a board in play; Tab brings the
// buttons' focus back. A screen opened over it takes the keys over and hands them back.
void LevelEditor::OnEnable() {
  engine::Engine::Current().Ui().arrowsForGame = [self = engine::Handle<LevelEditor>(this)] {
    return self && self->screen && self->screen->ActiveInHierarchy();
  };
}

void LevelEditor::OnDisable() {
  if (engine::Engine* e = engine::Engine::CurrentOrNull()) e->Ui().arrowsForGame = nullptr;
}

void LevelEditor::PaintSlot(GridPos slot) {
  // The grid has slots for the largest board, so one outside the painted size has no cell to
  // paint.
  if (slot.x >= painted.size.x || slot.y >= painted.size.y) return;
  cursor = slot;
  const char b = kBrushes[brush];
  // The ends are kept as columns only: the start belongs to the bottom row and the finish to the
  // top one, whichever row was clicked.
  if (b == 'S') {
    painted.startX = slot.x;
  } else if (b == 'F') {
    painted.finishX = slot.x;
  } else {
    painted.Paint(slot, b);
  }
  Changed();
}

void LevelEditor::Resize(GridPos size) {
  painted.Resize(size);
  // Shrinking may leave the cursor outside the board: at column 5 of a board cut to 5 wide, it
  // moves to column 4.
  cursor = {std::min(cursor.x, size.x - 1), std::min(cursor.y, size.y - 1)};
  Changed();
}

void LevelEditor::NextWidth() {
  Resize({NextSide(painted.size.x), painted.size.y});
}

void LevelEditor::NextHeight() {
  Resize({painted.size.x, NextSide(painted.size.y)});
}

// The chosen track plays, so the player hears what the level will sound like.
void LevelEditor::NextMusic() {
  const std::vector<std::string> tracks = LevelTracks();
  if (tracks.empty()) return;
  const int32_t at = TrackIndex(painted.music);
  painted.music = tracks[static_cast<size_t>(at + 1) % tracks.size()];
  if (MusicManager* music = MusicManager::Instance()) music->BlendToTrack(painted.music, false);
  Changed();
}

// The brush is no part of the level, so this only redraws and a made level survives it. The
// difficulty goes into the making, so its step calls Changed instead.
void LevelEditor::NextBrush() {
  brush = (brush + 1) % static_cast<int32_t>(std::strlen(kBrushes));
  Refresh();
}

void LevelEditor::NextDifficulty() {
  difficulty = static_cast<EditorDifficulty>((static_cast<int32_t>(difficulty) + 1) % 3);
  Changed();
}

void LevelEditor::Make() {
  // The seed moves on with each press, so making the same painting again does not repeat the last
  // seed.
  const MadeResult result = MakeLevel(painted, difficulty, seed++);
  made.reset();
  madeCode.clear();
  if (result.level) {
    const LevelCodeResult code = EncodeLevel(*result.level);
    // The level is held only when it also has a code, so made and madeCode are either both set or
    // both empty.
    if (code.code) {
      made = result.level;
      madeCode = *code.code;
      engine::Log::Info("Made a level: " + madeCode);
    }
    if (resultText) {
      resultText->text =
          code.code ? engine::Format(engine::Tr("Proven optimum: %d moves"), result.optimum) +
                          ", " + engine::Format(engine::Tr("move limit %d"), result.level->maxMoves)
                    : code.error;
    }
  } else if (resultText) {
    // The rule is the loader's own sentence: the designers' words, shown as they are.
    resultText->text = engine::Tr("Cannot be shared: ") + result.error;
  }
  // Changed would wipe the result just written, so only the display is redrawn here.
  Refresh();
}

void LevelEditor::Test() {
  // Opening the code gives an error text, empty on success; the game starts only then.
  if (madeCode.empty() || !CodePlay::Open(madeCode).empty()) return;
  if (GameMenu* menu = GameMenu::Instance()) menu->StartRoutine(menu->StartGameSequence());
}

void LevelEditor::Keep() {
  if (!made) return;
  const size_t count = MyLevels::Load().levels.size();
  // The name counts on from the levels already kept: with 4 stored, the next is "My level 5".
  const std::string error =
      MyLevels::Add(engine::Format(engine::Tr("My level %d"), static_cast<int>(count) + 1), *made);
  if (resultText) resultText->text = error.empty() ? engine::Tr("Kept in my levels") : error;
}

void LevelEditor::Copy() {
  if (madeCode.empty()) return;
  // A link copied just before may still be waiting for its outcome; dropping it keeps that late
  // message from replacing this one.
  linkPending_ = false;
  if (resultText) resultText->text = CodeShare::CopyCode(madeCode);
}

void LevelEditor::CopyLink() {
  if (madeCode.empty()) return;
  // The outcome may come later, so OnUpdate asks for it each frame until there is one and then
  // replaces this first text.
  linkPending_ = true;
  if (resultText) resultText->text = CodeShare::CopyLink(madeCode);
}

void LevelEditor::OnUpdate() {
  using engine::Input;
  using engine::Key;
  if (!screen || !screen->ActiveInHierarchy()) return;
  if (linkPending_) {
    if (auto outcome = CodeShare::LinkOutcome()) {
      linkPending_ = false;
      if (resultText) resultText->text = *outcome;
    }
  }
  const GridPos before = cursor;
  if (Input::GetKeyDown(Key::Left)) cursor.x = std::max(cursor.x - 1, 0);
  if (Input::GetKeyDown(Key::Right)) cursor.x = std::min(cursor.x + 1, painted.size.x - 1);
  if (Input::GetKeyDown(Key::Up)) cursor.y = std::min(cursor.y + 1, painted.size.y - 1);
  if (Input::GetKeyDown(Key::Down)) cursor.y = std::max(cursor.y - 1, 0);
  // The arrows are read first, so an arrow and Space in the same frame paint the slot moved to.
  if (Input::GetKeyDown(Key::Space)) PaintSlot(cursor);
  if (Input::GetKeyDown(Key::Enter)) Make();
  if (Input::GetKeyDown(Key::Escape)) Close();
  // A typed brush letter picks that brush: the level file's own characters, s and f for the ends;
  // w, h and t step the width, the height and the track as their buttons do.
  for (const char c : Input::typedText()) {
    if (c == 'w' || c == 'W') NextWidth();
    if (c == 'h' || c == 'H') NextHeight();
    if (c == 't' || c == 'T') NextMusic();
    const char upper = c == 's' ? 'S' : c == 'f' ? 'F' : c == 'g' ? 'G' : c == 'm' ? 'M' : c;
    // strchr also finds the closing null of kBrushes, so a null character has to be ruled out or
    // it would set the brush past the last one.
    if (const char* at = std::strchr(kBrushes, upper); at && upper != '\0') {
      brush = static_cast<int32_t>(at - kBrushes);
      Refresh();
    }
  }
  if (cursor != before) Refresh();
}

// Clearing linkPending_ matters too: the outcome of a link to the discarded level would otherwise
// appear over the emptied text.
void LevelEditor::Changed() {
  linkPending_ = false;
  made.reset();
  madeCode.clear();
  if (resultText) resultText->text = "";
  Refresh();
}

void LevelEditor::Refresh() {
  const GridPos size = painted.size;
  for (EditorSlot* slot : slots) {
    const GridPos p{slot->index % kEditorMaxSide, slot->index / kEditorMaxSide};
    const bool shown = p.x < size.x && p.y < size.y;
    slot->node().SetActive(shown);
    if (!shown) continue;
    // Offsets are measured from the middle of the board, which keeps it centred at any size. With
    // 5 columns, column 0 sits at (0 - 2) * 56 = -112 and column 4 at 112; with 4 columns the ends
    // are at -84 and 84.
    const engine::Vec2 offset{
        (static_cast<float>(p.x) - (static_cast<float>(size.x) - 1) / 2) * kSlotStep,
        (static_cast<float>(p.y) - (static_cast<float>(size.y) - 1) / 2) * kSlotStep};
    if (auto* rect = slot->node().GetComponent<engine::RectTransform>()) {
      rect->Pin({0.5f, 0.5f}, offset, {kSlotSize, kSlotSize});
    }
    const char kind = painted.At(p);
    if (slot->image) slot->image->color = ColourOf(kind);
    std::string mark;
    if (p.y == 0 && p.x == painted.startX) mark += engine::Tr("S");
    if (p.y == size.y - 1 && p.x == painted.finishX) mark += engine::Tr("F");
    // The cursor's brackets go round whatever the slot already shows, so on the start it reads
    // "[S]" and on an unmarked slot "[]".
    if (p == cursor) mark = "[" + mark + "]";
    if (slot->label) slot->label->text = mark;
  }
  if (widthText) widthText->text = engine::Format(engine::Tr("WIDTH %d"), size.x);
  if (heightText) heightText->text = engine::Format(engine::Tr("HEIGHT %d"), size.y);
  if (musicText)
    musicText->text = engine::Format(engine::Tr("MUSIC %d"), TrackIndex(painted.music) + 1);
  if (brushText) brushText->text = BrushName(kBrushes[brush]);
  if (difficultyText) difficultyText->text = DifficultyName(difficulty);
  if (madeButtons) madeButtons->SetActive(made.has_value());
}

}  // namespace railslide
