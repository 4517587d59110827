// Translation state: the one catalogue in use, and how a language is picked.
#include "engine/i18n/translation.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/i18n/mo_catalog.h"

namespace engine {
namespace {

// Ids are what the preference store keeps: append new languages, never renumber.
constexpr Language kKnown[] = {
    {"en", "ENGLISH", 1}, {"de", "DEUTSCH", 2},  {"fr", "FRANÇAIS", 3},
    {"es", "ESPAÑOL", 4}, {"it", "ITALIANO", 5}, {"pt_BR", "PORTUGUÊS (BR)", 6},
    {"pl", "POLSKI", 7},  {"ru", "РУССКИЙ", 8},  {"uk", "УКРАЇНСЬКА", 9},
};

std::optional<MoCatalog> EnglishCorrections();

// English, the source language, still has a catalogue: it corrects how a source text reads (a
// misspelling the code keeps by name) without changing the text the other catalogues are keyed by.
struct State {
  std::string code = "en";
  std::optional<MoCatalog> catalog = EnglishCorrections();
};

// The language belongs to the current engine, as its labels do.
State& Current_() {
  return Services::Current().Get<State>();
}

bool HasCatalogue(std::string_view code) {
  for (const EmbeddedCatalogue& c : EmbeddedCatalogues()) {
    if (code == c.code) return true;
  }
  return false;
}

std::optional<MoCatalog> EnglishCorrections() {
  for (const EmbeddedCatalogue& c : EmbeddedCatalogues()) {
    if (std::string_view(c.code) != "en") continue;
    std::string error;
    auto catalog = MoCatalog::Parse(c.bytes, error);
    if (!catalog) Log::Warning("catalogue en is damaged (" + error + "); showing the source texts");
    return catalog;
  }
  return std::nullopt;
}

// "de_AT.UTF-8@euro" or "de-at" to language "de" and region "AT".
std::pair<std::string, std::string> Split(std::string_view locale) {
  // Either find may give npos; the smaller result is the first suffix mark, and npos for both
  // keeps the whole locale.
  locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
  const size_t sep = locale.find_first_of("_-");
  std::string lang(locale.substr(0, sep)), region;
  if (sep != std::string_view::npos) region = locale.substr(sep + 1);
  for (char& ch : lang) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Browsers may write the region in small letters; upper case lets "pt-br" become "pt_BR", as the
  // table spells it.
  for (char& ch : region) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return {lang, region};
}

void AppendReplaced(std::string& out, std::string_view pattern, char directive,
                    std::string_view with) {
  // One pass over the pattern, and inserted text is not scanned again, so a "%" within `with`
  // stays as it is. With 'd' and 5, "%d%% of %s" becomes "5% of %s". A lone "%" at the end is
  // copied.
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (pattern[i + 1] == directive) {
        out += with;
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
}

std::string Replace(std::string_view pattern, char directive, std::string_view with) {
  std::string out;
  out.reserve(pattern.size() + with.size());
  AppendReplaced(out, pattern, directive, with);
  return out;
}

// The longest int64_t takes 20 characters with its sign, so 24 are enough and to_chars cannot run
// out of room. The view points into the caller's buffer and has no closing NUL.
std::string_view Digits(char (&buffer)[24], int64_t value) {
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return {buffer, static_cast<size_t>(end - buffer)};
}

// The form of a text with a number for `n`: the catalogue's, or English's.
std::string_view PluralPattern(std::string_view singular, std::string_view plural, int64_t n) {
  const State& s = Current_();
  // Takes the magnitude without negating the smallest int64_t, which would overflow. For -3: -(-3
  // + 1) is 2, plus 1 is 3.
  const uint64_t count = n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
  const std::string* text = s.catalog ? s.catalog->FindPlural(singular, count) : nullptr;
  if (text) return *text;
  // Reached with no catalogue, no entry, or an empty form; the English rule then chooses between
  // the two arguments.
  return count == 1 ? singular : plural;
}

}  // namespace

std::string Tr(std::string_view msgid) {
  const State& s = Current_();
  if (s.catalog) {
    if (const std::string* text = s.catalog->Find(msgid)) return *text;
  }
  return std::string(msgid);
}

// The form is chosen by magnitude but the number is printed with its sign, so -1 takes the form
// for 1 and shows "-1".
std::string TrN(std::string_view singular, std::string_view plural, int64_t n) {
  return Format(PluralPattern(singular, plural, n), n);
}

std::string_view TrView(std::string_view msgid) {
  const State& s = Current_();
  if (s.catalog) {
    if (const std::string* text = s.catalog->Find(msgid)) return *text;
  }
  // The view is then the caller's own text, so that must outlive the result too.
  return msgid;
}

void AppendTrN(std::string& out, std::string_view singular, std::string_view plural, int64_t n) {
  AppendFormat(out, PluralPattern(singular, plural, n), n);
}

void AppendFormat(std::string& out, std::string_view pattern, int64_t value) {
  char buffer[24];
  // Digits are written to the stack, so the only storage that may grow is that of `out`.
  AppendReplaced(out, pattern, 'd', Digits(buffer, value));
}

std::string Format(std::string_view pattern, int64_t value) {
  return Replace(pattern, 'd', std::to_string(value));
}

std::string Format(std::string_view pattern, std::string_view text) {
  return Replace(pattern, 's', text);
}

std::vector<Language> Translation::Shipped() {
  std::vector<Language> out;
  for (const Language& l : kKnown) {
    // English needs no catalogue because message ids are the English text.
    if (std::string_view(l.code) == "en" || HasCatalogue(l.code)) out.push_back(l);
  }
  return out;
}

// Gives null for an unknown id and also for a known language whose catalogue is not built in, so a
// stored id needs this check. The pointer is into the constant table and stays valid.
const Language* Translation::ById(int id) {
  for (const Language& l : kKnown) {
    if (l.id == id && (std::string_view(l.code) == "en" || HasCatalogue(l.code))) return &l;
  }
  return nullptr;
}

std::string Translation::Match(const std::vector<std::string>& requested) {
  const std::vector<Language> shipped = Shipped();
  // One wish goes through all three passes before the next is looked at, so a loose match for the
  // first beats an exact match for the second.
  for (const std::string& wish : requested) {
    if (wish == "C" || wish == "POSIX") return "en";
    const auto [lang, region] = Split(wish);
    if (lang.empty()) continue;
    const std::string full = region.empty() ? lang : lang + "_" + region;
    for (const Language& l : shipped) {
      if (full == l.code) return l.code;
    }
    for (const Language& l : shipped) {
      // "de_AT" has no exact match and lands here on "de". "en_US" likewise gives "en" and ends
      // the search.
      if (lang == l.code) return l.code;
    }
    // One Portuguese ships; a reader of another region's is better served by it than by English.
    for (const Language& l : shipped) {
      // For "pt_PT" the first two passes fail, then "pt_BR" splits to the same "pt" and is chosen.
      if (Split(l.code).first == lang) return l.code;
    }
  }
  return "en";
}

std::vector<std::string> Translation::FromEnvironment() {
  std::vector<std::string> out;
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const size_t end = std::min(rest.find(':'), rest.size());
      // Empty items are skipped, so "de::fr" gives two wishes.
      if (end > 0) out.emplace_back(rest.substr(0, end));
      // The last item has no colon after it; the min stops the removal at the end of the view.
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value && *value) {
      out.emplace_back(value);
      // Only the first variable that is set and not empty counts; the later ones are not added.
      break;
    }
  }
  return out;
}

std::vector<std::string> Translation::FromList(std::string_view commaSeparated) {
  std::vector<std::string> out;
  while (!commaSeparated.empty()) {
    const size_t end = std::min(commaSeparated.find(','), commaSeparated.size());
    std::string_view item = commaSeparated.substr(0, end);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // Items that are empty or only spaces are dropped, so Match does not see them.
    if (!item.empty()) out.emplace_back(item);
    commaSeparated.remove_prefix(std::min(end + 1, commaSeparated.size()));
  }
  return out;
}

bool Translation::Use(const std::string& code) {
  State& s = Current_();
  if (code == "en") {
    // Replacing the state frees the old catalogue, so views obtained earlier from TrView must not
    // be used after a language change.
    s = State{};
    return true;
  }
  for (const EmbeddedCatalogue& c : EmbeddedCatalogues()) {
    if (code != c.code) continue;
    std::string error;
    // Parsed into a local first; code and catalogue are stored only once the whole catalogue has
    // been read.
    auto catalog = MoCatalog::Parse(c.bytes, error);
    if (!catalog) {
      Log::Warning("catalogue " + code + " is damaged (" + error + "); showing English");
      s = State{};
      return false;
    }
    s.code = code;
    s.catalog = std::move(catalog);
    return true;
  }
  Log::Warning("no catalogue for language '" + code + "'; showing English");
  s = State{};
  return false;
}

// The reference is to the live state, so its text changes with the next Use; copy it to keep the
// old code.
const std::string& Translation::Current() {
  return Current_().code;
}

}  // namespace engine
