// The plural rule of a catalogue: its `Plural-Forms` expression, parsed once and evaluated per
// count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The C-like expression gettext catalogues carry ("nplurals=3; plural=(n%10==1 ? 0 : ...);"):
// n, decimal numbers, ! * / % + - < <= > >= == != && || ?: and parentheses. Evaluation is
// unsigned, as gettext's own; division by zero gives 0 rather than a trap, since a catalogue is
// outside data.
class PluralForms {
 public:
  struct Node;

  // English's rule: two forms, the second for every count but 1.
  PluralForms();
  ~PluralForms();
  PluralForms(PluralForms&&) noexcept;
  PluralForms& operator=(PluralForms&&) noexcept;

  // Parses the value of a `Plural-Forms` header. On failure returns nothing and sets `error`.
  static std::optional<PluralForms> Parse(std::string_view header, std::string& error);

  int Count() const { return count_; }
  // The form index for `n`, always in [0, Count()): an index the expression puts outside falls
  // back to the last form.
  int FormFor(uint64_t n) const;

 private:
  int count_ = 2;
  std::unique_ptr<Node> root_;
};

}  // namespace engine
