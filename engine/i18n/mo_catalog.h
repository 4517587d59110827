// A compiled gettext catalogue (.mo) read from bytes: our own reader, so the desktop and the
// browser build, whose C library may not read catalogues, translate through one code path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/i18n/plural_forms.h"

namespace engine {

class MoCatalog {
 public:
  // Reads a catalogue in either byte order. A damaged one (bad magic, a table or string past the
  // end, a malformed Plural-Forms header, a charset other than UTF-8) gives nothing and `error`
  // says what is wrong.
  static std::optional<MoCatalog> Parse(std::string_view bytes, std::string& error);

  // The translation of `msgid`, or null when the catalogue has none (or only an empty one).
  const std::string* Find(std::string_view msgid) const;
  // The plural form for `n` of the entry whose singular is `msgid`, or null.
  const std::string* FindPlural(std::string_view msgid, uint64_t n) const;

  const PluralForms& Plural() const { return plural_; }
  // Every translated text (each plural form), for checks such as font coverage.
  std::vector<std::string_view> Translations() const;

 private:
  // Keyed by the singular msgid (with its context, as gettext stores it); plural entries keep one
  // string per form.
  std::unordered_map<std::string, std::vector<std::string>> entries_;
  PluralForms plural_;
};

}  // namespace engine
