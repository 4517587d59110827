// Code levels in play and their stars file, {"version": 1, "stars": {"CODE": n}}.
#include "flow/code_play.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "board/level_code.h"
#include "engine/core/data_folder.h"
#include "engine/core/files.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/i18n/translation.h"
#include "engine/input/input.h"
#include "flow/versioned_json_file.h"

namespace railslide {

namespace {

// Keeps the one level opened from a code, the best stars earned on each code, and the links that
// share a code. Open decodes a code and fills this state, which Active, CurrentLevel and Code read
// until Close resets it. Stars are not cached: BestStars and RecordStars read the file at each
// call, and RecordStars writes the whole set back. In the browser a link is copied in two steps,
// CopyLink starting it and LinkOutcome reporting the answer later; elsewhere only the code is
// shared.
struct State {
  bool active = false;
  std::string code;
  Level level;
};

// The state lives at one address for the whole run. A pointer from CurrentLevel therefore stays
// valid, but the next Open or Close replaces the level behind it.
State& Current() {
  static State state;
  return state;
}

constexpr const char* kStarsFile = "code-stars.json";
// Far above any real use; a bigger file is damage, and reading it whole would waste memory.
constexpr uint64_t kMaxStarsBytes = 4 << 20;

std::string WriteStars(const std::map<std::string, int32_t>& stars) {
  nlohmann::json body = nlohmann::json::object();
  for (const auto& [key, value] : stars) body[key] = value;
  return WriteVersionedJson(CodePlay::StarsPath(), "stars", std::move(body));
}

// Every rating that reads counts; a bad one costs only itself, and the damaged file is kept aside.
std::map<std::string, int32_t> ReadStars() {
  std::map<std::string, int32_t> stars;
  const std::string path = CodePlay::StarsPath();
  VersionedJsonRead read =
      ReadVersionedJson(path, "stars", nlohmann::json::value_t::object, kMaxStarsBytes);
  if (read.body) {
    std::vector<std::string> bad;
    for (const auto& item : read.body->items()) {
      const auto& v = item.value();
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 3) {
        bad.push_back("\"" + engine::JsonShown(item.key()) + "\"");
        continue;
      }
      stars[item.key()] = v.get<int32_t>();
    }
    for (size_t i = 0; i < bad.size() && i < 5; ++i)
      read.fault += (i ? ", " : "the stars of ") + bad[i];
    if (bad.size() > 5) read.fault += " and " + std::to_string(bad.size() - 5) + " more";
    if (!bad.empty()) read.fault += bad.size() == 1 ? " are not 0 to 3" : " are not 0 to 3 each";
  }
  if (!read.fault.empty()) {
    const std::string kept = std::to_string(stars.size()) + " shared levels' stars read";
    if (ReportFileFault(path, read, kept)) WriteStars(stars);
  }
  return stars;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(int, railslide_page_address_bytes, (), {
  return lengthBytesUTF8(location.href);
});
EM_JS(void, railslide_page_address, (char* out, int size), {
  stringToUTF8(location.href, out, size);
});
// The page writes the browser's clipboard, and shows the link for copying by hand when refused.
EM_JS(void, railslide_copy_link, (const char* link), {
  if (Module.railslideCopyLink) Module.railslideCopyLink(UTF8ToString(link));
  else Module.railslideLinkState = 'refused';
});
// 0 while the browser has not answered, 1 copied, 2 refused, 3 shared through the share sheet,
// 4 the share sheet closed; an answer is handed out once.
EM_JS(int, railslide_link_state, (), {
  const answers = {copied: 1, refused: 2, shared: 3, dismissed: 4};
  const state = answers[Module.railslideLinkState] || 0;
  if (state) delete Module.railslideLinkState;
  return state;
});
// clang-format on
#endif

namespace {

// The link outlives CopyLink because the browser answers later and LinkOutcome must still name it.
std::string& SharedLink() {
  static std::string link;
  return link;
}

}  // namespace

const char* CodeRefusalMsgid(LevelCodeFault fault) {
  switch (fault) {
    case LevelCodeFault::Empty:
      return engine::TrNoop("Type or paste a level code first");
    case LevelCodeFault::Character:
      return engine::TrNoop("That code has a character no code uses");
    case LevelCodeFault::NewerVersion:
      return engine::TrNoop("That code needs a newer Railslide");
    case LevelCodeFault::CutShort:
      return engine::TrNoop("That code is cut short");
    case LevelCodeFault::LevelRule:
      return engine::TrNoop("That code's level breaks a level rule");
    case LevelCodeFault::Damaged:
    case LevelCodeFault::None:
      break;
  }
  // Also the answer for a value outside the listed cases.
  return engine::TrNoop("That code is mistyped or damaged");
}

std::string CodeLink(std::string_view pageAddress, std::string_view code) {
  // With neither mark present, cut is npos and the whole address is kept. "PAGE?x=1#top" with code
  // AB becomes "PAGE?code=AB".
  const size_t cut = pageAddress.find_first_of("?#");
  return std::string(pageAddress.substr(0, cut)) + "?code=" + std::string(code);
}

// Walks the query part by part. In "PAGE?x=1&code=AB#top" the first part runs from 5 to 8 and is
// "x=1"; the next starts at 9, is "code=AB", and gives AB. Text without a question mark is taken
// to be the code itself.
std::string CodeInPastedText(std::string_view text) {
  const size_t query = text.find('?');
  if (query == std::string_view::npos) return std::string(text);
  for (size_t at = query + 1; at < text.size();) {
    // The min turns "not found" into the end of the text.
    const size_t end = std::min(text.find_first_of("&#", at), text.size());
    const std::string_view part = text.substr(at, end - at);
    if (part.substr(0, 5) == "code=") return std::string(part.substr(5));
    // A fragment ends the query, so a "code=" after the # is not read.
    if (end >= text.size() || text[end] == '#') break;
    at = end + 1;
  }
  return std::string(text);
}

bool CodeShare::LinksOffered() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

std::string CodeShare::CopyCode(const std::string& code) {
  engine::Clipboard::Set(code);
  return engine::Tr("Code copied: ") + code;
}

std::string CodeShare::CopyLink(const std::string& code) {
#ifdef __EMSCRIPTEN__
  const int bytes = railslide_page_address_bytes();
  // One byte more than the address, since stringToUTF8 also writes a closing zero; the resize
  // below drops it again.
  std::string address(static_cast<size_t>(bytes) + 1, '\0');
  railslide_page_address(address.data(), bytes + 1);
  address.resize(static_cast<size_t>(bytes));
  SharedLink() = CodeLink(address, code);
  // The game's own PASTE reads it back even where the browser keeps its clipboard closed.
  engine::Clipboard::Set(SharedLink());
  railslide_copy_link(SharedLink().c_str());
  engine::Log::Info("Sharing the link " + SharedLink());
  return engine::Tr("Copying the link: ") + SharedLink();
#else
  // No page, so no link: the code is what there is to share.
  SharedLink().clear();
  return CopyCode(code);
#endif
}

std::optional<std::string> CodeShare::LinkOutcome() {
#ifdef __EMSCRIPTEN__
  const int state = railslide_link_state();
  if (state == 0) return std::nullopt;
  if (state == 1) return engine::Tr("Link copied: ") + SharedLink();
  if (state == 3) return engine::Tr("Link shared: ") + SharedLink();
  if (state == 4) return engine::Tr("Share this link: ") + SharedLink();
  return engine::Tr("Copy this link by hand: ") + SharedLink();
#else
  return std::nullopt;
#endif
}

std::string CodePlay::Open(std::string_view code) {
  LevelDecodeResult decoded = DecodeLevel(code);
  // Leaving before the state is touched keeps a level already open in play when the new code is
  // refused.
  if (!decoded.level) return decoded.error;
  State& s = Current();
  s.active = true;
  s.code = std::string(code);
  s.level = std::move(*decoded.level);
  // Must follow the move above, which replaces the whole level. The code exactly as given is the
  // key to its stars.
  s.level.totalStars = BestStars(s.code);
  s.level.levelOpen = 1;
  engine::Log::Info("Playing a shared level: " + s.code);
  return {};
}

void CodePlay::Close() {
  Current() = State{};
}
bool CodePlay::Active() {
  return Current().active;
}
Level* CodePlay::CurrentLevel() {
  return Current().active ? &Current().level : nullptr;
}
const std::string& CodePlay::Code() {
  return Current().code;
}

std::string CodePlay::StarsPath() {
  return engine::DataFolder::Path() + "/" + kStarsFile;
}

// Reads and parses the file at each call, so it does not belong in per-frame code.
int32_t CodePlay::BestStars(const std::string& code) {
  const auto stars = ReadStars();
  const auto it = stars.find(code);
  return it == stars.end() ? 0 : it->second;
}

std::string CodePlay::RecordStars(const std::string& code, int32_t stars) {
  auto all = ReadStars();
  if (all[code] >= stars) return {};
  all[code] = stars;
  return WriteStars(all);
}

}  // namespace railslide
