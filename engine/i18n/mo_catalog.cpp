// The .mo reader: header, the two string tables, and the catalogue's own header entry.
#include "engine/i18n/mo_catalog.h"

#include <cctype>
#include <cstring>

namespace engine {
namespace {

// Turns the bytes of a compiled catalogue into a map from message id to its translated forms.
// Parse settles the byte order from the magic number, checks the header and table bounds, then
// reads id and text pairs through Reader. The entry with an empty id carries header fields, which
// set the plural rule instead of becoming a message. Find and FindPlural then look up the copied
// strings, so the input bytes are not needed after Parse.
constexpr uint32_t kMagic = 0x950412de;

struct Reader {
  std::string_view bytes;
  bool swap = false;

  bool Word(uint64_t at, uint32_t& out) const {
    // `at` is 64 bits wide, so a 32-bit offset from the data plus a few bytes cannot wrap round
    // and pass this check.
    if (at + 4 > bytes.size()) return false;
    uint32_t v;
    // Copied rather than read through a pointer, because the offset may not be aligned.
    std::memcpy(&v, bytes.data() + at, 4);
    out = swap ? __builtin_bswap32(v) : v;
    return true;
  }

  // Entry `index` of the table at `table`: a length and an offset, each 32 bits.
  bool String(uint64_t table, uint32_t index, std::string_view& out, std::string& error) const {
    uint32_t length = 0, offset = 0;
    const uint64_t at = table + uint64_t{index} * 8;
    if (!Word(at, length) || !Word(at + 4, offset)) {
      error = "string table entry " + std::to_string(index) + " lies past the end";
      return false;
    }
    // Each string is followed by a NUL that the length does not count.
    if (uint64_t{offset} + length + 1 > bytes.size() || bytes[uint64_t{offset} + length] != '\0') {
      error = "string " + std::to_string(index) + " runs past the end";
      return false;
    }
    out = bytes.substr(offset, length);
    return true;
  }
};

// Matches `name` only at the start of a line with a colon right after it, and case counts. The
// value keeps its leading space: "Plural-Forms: x" gives " x".
std::string_view HeaderField(std::string_view header, std::string_view name) {
  size_t at = 0;
  while (at < header.size()) {
    const size_t end = std::min(header.find('\n', at), header.size());
    std::string_view line = header.substr(at, end - at);
    if (line.size() > name.size() && line.substr(0, name.size()) == name &&
        line[name.size()] == ':') {
      return line.substr(name.size() + 1);
    }
    at = end + 1;
  }
  return {};
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char may hold in UTF-8 text, hence the
  // cast.
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace

std::optional<MoCatalog> MoCatalog::Parse(std::string_view bytes, std::string& error) {
  Reader r{bytes};
  uint32_t magic = 0;
  if (!r.Word(0, magic)) {
    error = "too short for a catalogue (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
  }
  if (magic != kMagic) {
    r.swap = true;
    // The same four bytes were read above, so this read cannot fail.
    r.Word(0, magic);
    if (magic != kMagic) {
      error = "not a compiled catalogue (bad magic number)";
      return std::nullopt;
    }
  }
  uint32_t revision = 0, count = 0, originals = 0, translations = 0;
  if (!r.Word(4, revision) || !r.Word(8, count) || !r.Word(12, originals) ||
      !r.Word(16, translations)) {
    error = "header cut short";
    return std::nullopt;
  }
  // Major revisions other than 0 and 1 would change the layout.
  if ((revision >> 16) > 1) {
    error = "unsupported revision " + std::to_string(revision >> 16);
    return std::nullopt;
  }
  // Each table takes 8 bytes per entry, so 3 entries need 24 bytes from each offset. A damaged
  // count is caught here before the loop starts.
  if (uint64_t{originals} + uint64_t{count} * 8 > bytes.size() ||
      uint64_t{translations} + uint64_t{count} * 8 > bytes.size()) {
    error = "string tables for " + std::to_string(count) + " entries lie past the end";
    return std::nullopt;
  }
  MoCatalog catalog;
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view id, text;
    if (!r.String(originals, i, id, error) || !r.String(translations, i, text, error))
      return std::nullopt;
    if (id.empty()) {
      const std::string type = Lower(HeaderField(text, "Content-Type"));
      // A missing Content-Type is accepted; only a stated charset other than UTF-8 is refused.
      if (!type.empty() && type.find("charset=utf-8") == std::string::npos) {
        error = "charset is not UTF-8:" + std::string(HeaderField(text, "Content-Type"));
        return std::nullopt;
      }
      // Without this field the catalogue keeps the default rule of PluralForms.
      if (std::string_view rule = HeaderField(text, "Plural-Forms"); !rule.empty()) {
        std::string why;
        auto parsed = PluralForms::Parse(rule, why);
        if (!parsed) {
          error = why;
          return std::nullopt;
        }
        catalog.plural_ = std::move(*parsed);
      }
      continue;
    }
    // A plural entry's id is "singular\0plural", its text the forms separated by NULs.
    std::vector<std::string> forms;
    size_t at = 0;
    while (true) {
      // For "a\0b" the first pass ends at 1 and the second at 3, giving two forms. An empty text
      // still gives one empty form, so each stored list has a front element.
      const size_t end = std::min(text.find('\0', at), text.size());
      forms.emplace_back(text.substr(at, end - at));
      if (end == text.size()) break;
      at = end + 1;
    }
    // Without a NUL, find gives npos and the whole id is the key. A repeated id replaces the
    // earlier entry.
    catalog.entries_[std::string(id.substr(0, id.find('\0')))] = std::move(forms);
  }
  return catalog;
}

const std::string* MoCatalog::Find(std::string_view msgid) const {
  auto it = entries_.find(std::string(msgid));
  if (it == entries_.end() || it->second.front().empty()) return nullptr;
  return &it->second.front();
}

const std::string* MoCatalog::FindPlural(std::string_view msgid, uint64_t n) const {
  auto it = entries_.find(std::string(msgid));
  if (it == entries_.end()) return nullptr;
  const auto form = static_cast<size_t>(plural_.FormFor(n));
  // FormFor keeps within the rule's count, but this entry may hold fewer forms than the rule
  // names.
  if (form >= it->second.size() || it->second[form].empty()) return nullptr;
  return &it->second[form];
}

// The views point into the catalogue's own strings and last no longer than they do. Order follows
// the hash map, and empty forms are included.
std::vector<std::string_view> MoCatalog::Translations() const {
  std::vector<std::string_view> out;
  for (const auto& [id, forms] : entries_) {
    for (const std::string& form : forms) out.push_back(form);
  }
  return out;
}

}  // namespace engine
