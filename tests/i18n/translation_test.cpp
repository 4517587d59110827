// Picking a language, the translation call in every shipped catalogue, and the stored choice.
#include "engine/i18n/translation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include <unistd.h>

#include "engine/core/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/framework/language_choice.h"

namespace engine {
namespace {

// Most cases here are tables run through static functions of Translation and LanguageChoice. The
// picked language is shared by the whole process and outlives a test, so the two fixtures put
// English back in TearDown. Matching, list splitting, reading the environment and formatting are
// checked without switching language. Tests of the stored choice point the data folder at a
// temporary directory and reload the preferences, so that what they read comes from a file of
// their own.
TEST(Translation, MatchesLocalesAsDesktopsAndBrowsersWriteThem) {
  const struct {
    // In order of preference: with ja_JP before uk_UA the first has no catalogue, so Ukrainian
    // wins. C and POSIX count as a request for English, which is why de after POSIX is not
    // reached.
    std::vector<std::string> requested;
    const char* expected;
  } cases[] = {
      {{"de_DE.UTF-8"}, "de"},
      {{"de_AT@euro"}, "de"},
      {{"fr-CA"}, "fr"},
      {{"pt_BR.UTF-8"}, "pt_BR"},
      {{"pt-br"}, "pt_BR"},
      {{"pt_PT"}, "pt_BR"},  // the one Portuguese beats English
      {{"ja_JP", "uk_UA"}, "uk"},
      {{"en_GB", "ru"}, "en"},
      {{"C"}, "en"},
      {{"POSIX", "de"}, "en"},
      {{"xx", ""}, "en"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Translation::Match(c.requested), c.expected) << ::testing::PrintToString(c.requested);
  }
  // Spaces around an entry are trimmed and the empty entry between the two commas is dropped. The
  // spelling de-DE is kept, since Match accepts either separator.
  EXPECT_EQ(Translation::FromList(" de-DE, de ,,en"),
            (std::vector<std::string>{"de-DE", "de", "en"}));
}

// Sets the four locale variables for one case and restores them after.
class Environment {
 public:
  // A variable the case does not name is unset, so the locale of the shell running the tests
  // cannot leak into the result.
  explicit Environment(std::map<std::string, const char*> values) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      // Copied into a string before setenv or unsetenv runs, as the pointer from getenv may not
      // outlive the change. An unset variable gets no entry, which keeps it distinct from one set
      // to empty.
      if (const char* v = std::getenv(name)) saved_[name] = v;
      auto it = values.find(name);
      if (it != values.end())
        setenv(name, it->second, 1);
      else
        unsetenv(name);
    }
  }
  // A name without a saved entry was unset before the case and is unset again.
  ~Environment() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      auto it = saved_.find(name);
      if (it != saved_.end())
        setenv(name, it->second.c_str(), 1);
      else
        unsetenv(name);
    }
  }

 private:
  std::map<std::string, std::string> saved_;
};

TEST(Translation, ReadsTheDesktopsLocaleVariablesInGettextsOrder) {
  const struct {
    std::map<std::string, const char*> env;
    // LC_ALL beats LC_MESSAGES, which beats LANG, and just one of them is used. The colon list in
    // LANGUAGE goes ahead of it, so ja::fr with LANG de_DE gives ja, fr, de_DE. An empty value
    // counts as unset.
    std::vector<std::string> expected;
  } cases[] = {
      {{{"LANG", "ru_RU.UTF-8"}}, {"ru_RU.UTF-8"}},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "pl_PL"}}, {"pl_PL"}},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "pl_PL"}, {"LC_ALL", "it_IT"}}, {"it_IT"}},
      {{{"LANGUAGE", "ja::fr"}, {"LANG", "de_DE"}}, {"ja", "fr", "de_DE"}},
      {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "es_ES"}}, {"es_ES"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so the variables are restored before the next case sets its
    // own.
    Environment env(c.env);
    EXPECT_EQ(Translation::FromEnvironment(), c.expected) << ::testing::PrintToString(c.env);
  }
}

class TranslationTest : public ::testing::Test {
 protected:
  void TearDown() override { Translation::Use("en"); }
};

TEST_F(TranslationTest, EveryShippedLanguageTranslatesAndCountsItsOwnWay) {
  const struct {
    const char* code;
    const char* play;
    // "+%d MOVE(S)" for 1, 2, 5 and 21
    std::vector<std::string> moves;
  } cases[] = {
      {"en", "PLAY", {"+1 MOVE", "+2 MOVES", "+5 MOVES", "+21 MOVES"}},
      {"de", "SPIELEN", {"+1 ZUG", "+2 ZÜGE", "+5 ZÜGE", "+21 ZÜGE"}},
      {"fr", "JOUER", {"+1 COUP", "+2 COUPS", "+5 COUPS", "+21 COUPS"}},
      {"es", "JUGAR", {"+1 JUGADA", "+2 JUGADAS", "+5 JUGADAS", "+21 JUGADAS"}},
      {"it", "GIOCA", {"+1 MOSSA", "+2 MOSSE", "+5 MOSSE", "+21 MOSSE"}},
      {"pt_BR", "JOGAR", {"+1 JOGADA", "+2 JOGADAS", "+5 JOGADAS", "+21 JOGADAS"}},
      {"pl", "GRAJ", {"+1 RUCH", "+2 RUCHY", "+5 RUCHÓW", "+21 RUCHÓW"}},
      {"ru", "ИГРАТЬ", {"+1 ХОД", "+2 ХОДА", "+5 ХОДОВ", "+21 ХОД"}},
      {"uk", "ГРАТИ", {"+1 ХІД", "+2 ХОДИ", "+5 ХОДІВ", "+21 ХІД"}},
  };
  ASSERT_EQ(Translation::Shipped().size(), std::size(cases));
  for (const auto& c : cases) {
    ASSERT_TRUE(Translation::Use(c.code)) << c.code;
    EXPECT_EQ(Translation::Current(), c.code);
    EXPECT_EQ(Tr("PLAY"), c.play) << c.code;
    const int64_t counts[] = {1, 2, 5, 21};
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(TrN("+%d MOVE", "+%d MOVES", counts[i]), c.moves[i]) << c.code;
    // A text no catalogue knows shows as written.
    EXPECT_EQ(Tr("no such text"), "no such text");
    // The source's misspelling stays the key, and reads right everywhere, English included.
    const std::string received = Tr("You have recieved:");
    EXPECT_EQ(received.find("recieved"), std::string::npos) << c.code << ": " << received;
  }
  ASSERT_TRUE(Translation::Use("en"));
  EXPECT_EQ(Tr("You have recieved:"), "You have received:");
}

TEST_F(TranslationTest, AnUnknownLanguageFallsBackToEnglishWithAMessage) {
  // Starting from Russian makes the fall back to English a visible change.
  ASSERT_TRUE(Translation::Use("ru"));
  LogCapture log;
  // False reports the missing catalogue, yet the call still switches the current language to
  // English.
  EXPECT_FALSE(Translation::Use("tlh"));
  EXPECT_EQ(Translation::Current(), "en");
  EXPECT_EQ(Tr("PLAY"), "PLAY");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no catalogue for language 'tlh'; showing English"));
}

TEST(Translation, FormatPutsOnlyItsOwnArgument) {
  EXPECT_EQ(Format("LEVEL %d", 12), "LEVEL 12");
  // The doubled percent sign becomes one and uses up no argument, so 5 goes to the first %d.
  EXPECT_EQ(Format("%d%% of %d", 5), "5% of 5");
  // Directives a damaged catalogue might carry stay as text instead of reading stray arguments.
  EXPECT_EQ(Format("%s %n %x %d", 3), "%s %n %x 3");
  EXPECT_EQ(Format("LANGUAGE: %s", "ENGLISH"), "LANGUAGE: ENGLISH");
  // A lone percent sign at the end has no directive letter after it and is kept.
  EXPECT_EQ(Format("%d trailing %", 1), "1 trailing %");
}

class LanguageChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs out of each other's folder.
    dir = std::filesystem::temp_directory_path() /
          ("railslide-language-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    // Must come before Reload, which then reads the emptied test folder and not the player's real
    // preferences.
    DataFolder::SetOverride(dir.string());
    Preferences::Reload();
    LanguageChoice::SetSystemLanguages({"ru_RU"});
  }
  void TearDown() override {
    LanguageChoice::SetSystemLanguages({});
    Translation::Use("en");
    DataFolder::Reset();
    Preferences::Reload();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(LanguageChoiceTest, StepsThroughEveryLanguageAndBackToTheSystemsAndPersists) {
  LanguageChoice::Apply();
  // Nothing is stored yet, so the Russian set as the system's language in SetUp applies.
  EXPECT_EQ(Translation::Current(), "ru");
  EXPECT_EQ(LanguageChoice::Caption(), "ЯЗЫК: АВТО");
  std::vector<std::string> seen;
  for (size_t i = 0; i < Translation::Shipped().size(); ++i) {
    LanguageChoice::Next();
    seen.push_back(Translation::Current());
    // What the next start reads back from the file.
    Preferences::Reload();
    EXPECT_EQ(Translation::ById(LanguageChoice::Chosen())->code, Translation::Current());
  }
  // Russian appears here as an explicit choice, although it is also the system's language.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"en", "de", "fr", "es", "it", "pt_BR", "pl", "ru", "uk"}));
  EXPECT_EQ(LanguageChoice::Caption(), "МОВА: УКРАЇНСЬКА");
  // Stepping past the last language wraps to id 0, which means following the system.
  LanguageChoice::Next();
  EXPECT_EQ(LanguageChoice::Chosen(), 0);
  EXPECT_EQ(Translation::Current(), "ru");
}

TEST_F(LanguageChoiceTest, TheChoiceOverridesTheBrowsersLanguage) {
  UseBrowserLanguages("uk-UA,en");
  EXPECT_EQ(Translation::Current(), "uk");
  LanguageChoice::Next();  // English
  UseBrowserLanguages("de-DE");
  EXPECT_EQ(Translation::Current(), "en");
}

TEST_F(LanguageChoiceTest, AnUnknownStoredLanguageFollowsTheSystemAndStaysInTheFile) {
  // SetUp removed the folder, and ofstream does not create missing directories.
  std::filesystem::create_directories(dir);
  std::ofstream(dir / Preferences::kFileName) << "int language 42\n";
  Preferences::Reload();
  LogCapture log;
  LanguageChoice::Apply();
  EXPECT_EQ(Translation::Current(), "ru");
  EXPECT_TRUE(log.Contains(
      LogLevel::Warning,
      "Preferences: language 42 is not one this build ships; following the system's language"));
  // Reading the file again shows that Apply left the 42 in place while falling back.
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt(LanguageChoice::kPreferenceKey), 42);
}

}  // namespace
}  // namespace engine
