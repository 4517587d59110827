// The translation call, and the language the interface is shown in.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The English text of every message is its id: Tr returns it as it stands when the current
// language is English or its catalogue has no entry, so a missing translation shows English.
std::string Tr(std::string_view msgid);
// The current language's form for `n` of a text with a number in it, with `n` put for "%d".
std::string TrN(std::string_view singular, std::string_view plural, int64_t n);
// Marks a text for the catalogues where it is kept in a table and translated later.
constexpr const char* TrNoop(const char* msgid) {
  return msgid;
}

// Puts `value` for each "%d", or `text` for each "%s", in a (translated) pattern; "%%" is a
// percent sign, and any other directive stays as written, so a damaged catalogue cannot make it
// read past its arguments the way printf would.
std::string Format(std::string_view pattern, int64_t value);
std::string Format(std::string_view pattern, std::string_view text);

// The translated pattern itself, for as long as the language stays in use.
std::string_view TrView(std::string_view msgid);
// TrN and Format for `n`, appended to `out`: a label shown at every level end reuses its storage.
void AppendTrN(std::string& out, std::string_view singular, std::string_view plural, int64_t n);
void AppendFormat(std::string& out, std::string_view pattern, int64_t value);

// A language the game can be shown in.
struct Language {
  const char* code;  // as catalogues are named: "de", "pt_BR"
  const char* name;  // as its speakers write it, in capitals, for the language switch
  int id;            // the stable number the preference store keeps (never reused)
};

// A compiled catalogue built into the program.
struct EmbeddedCatalogue {
  const char* code;
  std::string_view bytes;
};
// Generated at build time from po/*.po.
std::span<const EmbeddedCatalogue> EmbeddedCatalogues();

class Translation {
 public:
  // English first, then every language with a built-in catalogue, in a fixed order.
  static std::vector<Language> Shipped();
  static const Language* ById(int id);

  // The shipped language that best serves `requested` (most wanted first), as locales are
  // written on the desktop ("pt_BR.UTF-8", "de_AT@euro") or as browsers write them ("pt-BR"):
  // the exact language and region, else the language alone, else a shipped region of it.
  // "C", "POSIX" and English end the search with English; nothing matching gives English too.
  static std::string Match(const std::vector<std::string>& requested);
  // The desktop's wishes: the colon-separated LANGUAGE, then the first set of LC_ALL,
  // LC_MESSAGES and LANG.
  static std::vector<std::string> FromEnvironment();
  // Splits a browser's "de-DE,de,en" (navigator.languages joined by commas).
  static std::vector<std::string> FromList(std::string_view commaSeparated);

  // Shows the interface in `code` from now on. An unknown code or a damaged catalogue is
  // logged and leaves English; returns whether `code` is now in use.
  static bool Use(const std::string& code);
  static const std::string& Current();
};

}  // namespace engine
