// The .mo reader on catalogues msgfmt wrote, and on damaged ones.
#include "engine/i18n/mo_catalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace engine {
namespace {

// Checks that a compiled catalogue is read the same in either byte order and that damaged bytes
// are refused with a reason. Each test loads a fixture as raw bytes, hands them to
// MoCatalog::Parse, and looks at either the catalogue or the error text. The damage tests alter a
// fresh copy of a good file in memory, so the fixtures on disk stay as they are. A fixture that
// can't be opened fails an expectation here but still returns an empty string, so the caller
// carries on with it.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(RAILSLIDE_I18N_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// The parameter is a fixture's file name. Both files face the same expectations, so byte order
// must not show in any result.
class MoCatalogByteOrder : public ::testing::TestWithParam<const char*> {};

TEST_P(MoCatalogByteOrder, ReadsWhatMsgfmtWrote) {
  std::string error;
  const auto catalog = MoCatalog::Parse(ReadFixture(GetParam()), error);
  ASSERT_TRUE(catalog) << error;

  ASSERT_NE(catalog->Find("PLAY"), nullptr);
  EXPECT_EQ(*catalog->Find("PLAY"), "ИГРАТЬ");
  ASSERT_NE(catalog->Find("Route the rails through\nevery gold bar!"), nullptr);
  EXPECT_EQ(*catalog->Find("Route the rails through\nevery gold bar!"),
            "Проведи рельсы через\nкаждый слиток золота!");
  // msgfmt leaves untranslated entries out; a context keeps its entry apart from the bare id.
  EXPECT_EQ(catalog->Find("untranslated"), nullptr);
  EXPECT_EQ(catalog->Find("BACK"), nullptr);
  // The byte 4 joins a context to its id. The literal is split because a hex escape takes every
  // hex digit that follows, and B, A and C would be read as part of it.
  ASSERT_NE(catalog->Find("shop\x04"
                          "BACK"),
            nullptr);
  EXPECT_EQ(*catalog->Find("shop\x04"
                           "BACK"),
            "ВЕРНУТЬСЯ");
  EXPECT_EQ(catalog->Find("absent"), nullptr);

  // The header's rule picks among the three stored forms.
  EXPECT_EQ(catalog->Plural().Count(), 3);
  // The form comes back as stored, with %d still in place. 21 takes the form of 1, but 111 takes
  // that of 11, so the rule has to look at the last two digits as well as the last one.
  const struct {
    uint64_t n;
    const char* form;
  } cases[] = {{1, "%d ход"},     {2, "%d хода"},   {4, "%d хода"}, {5, "%d ходов"},
               {11, "%d ходов"},  {12, "%d ходов"}, {21, "%d ход"}, {22, "%d хода"},
               {111, "%d ходов"}, {0, "%d ходов"}};
  for (const auto& c : cases) {
    const std::string* form = catalog->FindPlural("%d move", c.n);
    ASSERT_NE(form, nullptr) << c.n;
    EXPECT_EQ(*form, c.form) << c.n;
  }
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, MoCatalogByteOrder,
                         ::testing::Values("little.mo", "big.mo"));

// Writes a 32-bit word in the fixture's (little-endian) order.
void Put(std::string& bytes, size_t at, uint32_t v) {
  // The low byte goes first: 2 << 16 becomes 00 00 02 00. The four bytes must already exist, as
  // nothing is grown here.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void ReplaceText(std::string& bytes, const std::string& from, const std::string& to) {
  // Equal lengths keep the offsets and lengths in the catalogue's tables true, so only the changed
  // text can cause the refusal.
  ASSERT_EQ(from.size(), to.size());
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
}

TEST(MoCatalog, DamagedCataloguesAreRefusedWithAReason) {
  const std::string good = ReadFixture("little.mo");
  // The header holds the revision at byte 4, the string count at 8 and the offset of the
  // originals' table at 12. A table starting at size - 4 has no room for even one 8-byte entry.
  // Here the table starts at 28 and each entry is a length and then an offset, so the second
  // entry's offset is at 28 + 8 + 4 = 40.
  const struct {
    const char* name;
    void (*damage)(std::string&);
    const char* reason;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }, "too short"},
      {"bad magic", [](std::string& b) { b[0] = 'x'; }, "magic"},
      {"header cut", [](std::string& b) { b.resize(12); }, "header"},
      {"future revision", [](std::string& b) { Put(b, 4, 2u << 16); }, "revision"},
      {"huge count", [](std::string& b) { Put(b, 8, 0x10000000); }, "past the end"},
      {"table past the end",
       [](std::string& b) { Put(b, 12, static_cast<uint32_t>(b.size()) - 4); }, "past the end"},
      // The second original string's offset, far beyond the file.
      {"string past the end", [](std::string& b) { Put(b, 28 + 12, 0x7fffffff); }, "past the end"},
      {"other charset", [](std::string& b) { ReplaceText(b, "charset=UTF-8", "charset=ASCII"); },
       "UTF-8"},
      {"bad plural rule", [](std::string& b) { ReplaceText(b, "n%100!=11", "n%100!)11"); },
       "plural"},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    std::string error;
    EXPECT_FALSE(MoCatalog::Parse(bytes, error)) << c.name;
    // Only a fragment is matched, so the rest of the message can be reworded freely.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(MoCatalog, EveryTruncationIsRefusedOrReadSafely) {
  // Under the sanitizers, a read past any cut shows up here.
  const std::string good = ReadFixture("big.mo");
  for (size_t size = 0; size < good.size(); ++size) {
    std::string error;
    const auto catalog = MoCatalog::Parse(std::string_view(good).substr(0, size), error);
    // A cut may still parse, and that is accepted. A refusal must say why.
    if (!catalog) {
      EXPECT_FALSE(error.empty()) << size;
    }
  }
}

}  // namespace
}  // namespace engine
