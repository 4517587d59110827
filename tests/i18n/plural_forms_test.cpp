// Plural-Forms expressions: the rules the shipped catalogues use, precedence, and bad headers.
#include "engine/i18n/plural_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Parses Plural-Forms headers and checks which form each count selects. Parsed serves the tests of
// valid rules: it reports a refused header as a failure and returns the default rule, so the
// remaining cases still run. The test of bad headers calls PluralForms::Parse directly, because
// there the refusal and its error text are the expected result.
PluralForms Parsed(const std::string& header) {
  std::string error;
  auto rule = PluralForms::Parse(header, error);
  EXPECT_TRUE(rule) << header << ": " << error;
  return rule ? std::move(*rule) : PluralForms();
}

TEST(PluralForms, ShippedLanguagesRules) {
  // For 21, n%10 is 1 and n%100 is 21, giving form 0. For 12, n%10 is 2, but n%100 is neither
  // below 10 nor at least 20, giving form 2. The Polish rule below differs in its first test,
  // n==1, so 21 gets form 2 there.
  const std::string slavic =
      "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
      "n%100>=20) ? 1 : 2);";
  const struct {
    const char* language;
    std::string header;
    // Forms for n = 0, 1, 2, 3, 5, 11, 12, 14, 21, 22, 25, 101, 111, 112, 1000001
    std::vector<int> forms;
  } cases[] = {
      {"de", "nplurals=2; plural=(n != 1);", {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"fr", "nplurals=2; plural=(n > 1);", {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"pl",
       "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {2, 0, 1, 1, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2}},
      {"ru", slavic, {2, 0, 1, 1, 2, 2, 2, 2, 0, 1, 2, 0, 2, 2, 0}},
  };
  // Counts and forms are paired by position, so a count added here needs a form in every row.
  const uint64_t counts[] = {0, 1, 2, 3, 5, 11, 12, 14, 21, 22, 25, 101, 111, 112, 1000001};
  for (const auto& c : cases) {
    const PluralForms rule = Parsed(c.header);
    for (size_t i = 0; i < std::size(counts); ++i) {
      EXPECT_EQ(rule.FormFor(counts[i]), c.forms[i]) << c.language << " n=" << counts[i];
    }
  }
}

TEST(PluralForms, PrecedenceAndArithmetic) {
  // Comparisons and logical operators yield 0 or 1, which is then the form index. For "n % 3 + 1 <
  // 2 || 0" with n = 3, 0 + 1 < 2 gives 1. Had || bound tighter than <, it would be 1 < 1, which
  // is 0.
  const struct {
    const char* plural;
    uint64_t n;
    int form;
  } cases[] = {
      {"n == 1 ? 0 : n == 2 ? 1 : 2", 2, 1},  // ?: groups to the right
      {"n == 1 ? 0 : n == 2 ? 1 : 2", 7, 2},
      {"1 + 2 * 3 == 7", 0, 1},  // * before +, + before ==
      {"(1 + 2) * 3 == 9", 0, 1},
      {"n % 3 + 1 < 2 || 0", 3, 1},  // || last
      {"!n", 0, 1},
      {"!n", 4, 0},
      {"n != 1 && n != 2", 2, 0},
      {"10 - n >= 8", 2, 1},
      {"n / 0 + n % 0", 9, 0},  // outside data: division by zero is 0, not a trap
      {"n", 7, 2},              // an index past the forms falls back to the last
  };
  for (const auto& c : cases) {
    const PluralForms rule = Parsed(std::string("nplurals=3; plural=") + c.plural + ";");
    EXPECT_EQ(rule.FormFor(c.n), c.form) << c.plural << " n=" << c.n;
  }
  EXPECT_EQ(PluralForms().FormFor(1), 0);  // English without a header
  EXPECT_EQ(PluralForms().FormFor(0), 1);
}

TEST(PluralForms, BadHeadersAreRefused) {
  // Besides missing parts and broken syntax, these cover a variable other than n, text left over
  // after a complete expression, and a number too large for 32 bits.
  const char* headers[] = {
      "plural=(n != 1);",  // no nplurals
      "nplurals=2;",       // no plural
      "nplurals=0; plural=0;",
      "nplurals=x; plural=0;",
      "nplurals=2; plural=(n != 1;",
      "nplurals=2; plural=n +;",
      "nplurals=2; plural=n ? 1;",
      "nplurals=2; plural=k;",
      "nplurals=2; plural=n 1;",
      "nplurals=2; plural=99999999999999;",
  };
  for (const char* header : headers) {
    std::string error;
    EXPECT_FALSE(PluralForms::Parse(header, error)) << header;
    EXPECT_FALSE(error.empty()) << header;
  }
  // Deep nesting is refused instead of exhausting the stack.
  std::string error;
  // These parentheses are never closed, so the header is bad at any depth. What matters is that
  // the parser returns at all.
  EXPECT_FALSE(PluralForms::Parse("nplurals=2; plural=" + std::string(100000, '(') + "n;", error));
  // A run of ! before n is valid syntax, so only a limit on depth can refuse this one.
  EXPECT_FALSE(PluralForms::Parse("nplurals=2; plural=" + std::string(100000, '!') + "n;", error));
}

}  // namespace
}  // namespace engine
