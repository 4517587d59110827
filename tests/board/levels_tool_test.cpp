// railslide-levels run in-process: malformed files, solve and the inspect report.
#include "tools/levels/levels_tool.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace railslide {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Runs the tool inside the test process with input as its standard input, which commands read when
// the file argument is "-". The argv pointers borrow from args, so args stays unchanged after they
// are taken.
ToolRun Tool(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "railslide-levels");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = RunLevelsTool(static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {code, out.str(), err.str()};
}

class LevelsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("railslide-levels-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  // Runs after a failed ASSERT too, so no files stay behind for the next test.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) {
    const auto path = (folder_ / name).string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // tool opens the path. Writing the same name twice replaces the file.
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path folder_;
};

constexpr const char* kGood =
    R"({"maxMoves": 20, "music": "level-a", "start": [1, 0], "finish": [1, 2],
        "grid": ["#=#", "o_=", "#=#"]})";

// The good level goes first, so a message must say "level 2" to match. That shows the tool counts
// levels from 1 and gets past the good one.
std::string FileWithSecondLevel(const std::string& level) {
  return std::string(R"({"levels": [)") + kGood + ",\n" + level + "]}";
}

// Pastes its arguments in as raw JSON without checking them, which is what lets a test write a
// ragged grid or a start off the bottom row. The grid must bring its own brackets and quotes.
std::string Level(const std::string& grid, const std::string& start = "[1, 0]",
                  const std::string& finish = "[1, 2]", const std::string& maxMoves = "20") {
  return R"({"maxMoves": )" + maxMoves + R"(, "music": "level-b", "start": )" + start +
         R"(, "finish": )" + finish + R"(, "grid": )" + grid + "}";
}

// Every malformed file: exit 1 and exactly one line naming the file, the level and the rule.
TEST_F(LevelsTool, MalformedFilesGiveOneLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // Messages count in two ways: grid rows and columns start at 1 from the top left, as in the
  // file, while slots are (x, y) from 0 at the bottom left. In "tunnel-bypassed" the middle column
  // is complete from the start, so the shortest route never needs the two mines.
  const Case cases[] = {
      {"bad-json", R"({"levels": [)" + std::string(kGood) + ",",
       "not valid JSON: parse error at line"},
      {"unknown-char", FileWithSecondLevel(Level(R"(["#=#", "ox=", "#=#"])")),
       "level 2: \"grid\" row 2, column 2: unknown slot character 'x'"},
      {"ragged", FileWithSecondLevel(Level(R"(["#=#", "o_", "#=#"])")),
       "level 2: \"grid\" row 2 has 2 slots but row 1 has 3"},
      {"no-empty", FileWithSecondLevel(Level(R"(["#=#", "oo=", "#=#"])")),
       "level 2: no empty slot '_'"},
      {"two-empty", FileWithSecondLevel(Level(R"(["#=#", "__=", "#=#"])")),
       "level 2: 2 empty slots '_' at (0, 1), (1, 1)"},
      {"start-not-rail", FileWithSecondLevel(Level(R"(["#=#", "o_=", "#o#"])")),
       "level 2: start (1, 0) is 'o', not a rail slot"},
      {"start-not-bottom", FileWithSecondLevel(Level(R"(["#=#", "o_=", "#=#"])", "[2, 1]")),
       "level 2: start (2, 1) is not in the bottom row (y = 0)"},
      {"finish-not-rail", FileWithSecondLevel(Level(R"(["#_#", "o==", "#=#"])")),
       "level 2: finish (1, 2) is '_', not a rail slot"},
      {"finish-not-top", FileWithSecondLevel(Level(R"(["#=#", "o_=", "#=#"])", "[1, 0]", "[2, 1]")),
       "level 2: finish (2, 1) is not in the top row (y = 2)"},
      {"finish-off-board",
       FileWithSecondLevel(Level(R"(["#=#", "o_=", "#=#"])", "[1, 0]", "[1, 3]")),
       "level 2: finish (1, 3) is off the 3 x 3 board"},
      {"one-mine", FileWithSecondLevel(Level(R"(["#=#", "o_M", "#=#"])")),
       "level 2: 1 mine 'M' at (2, 1); a level has no mines or exactly two"},
      {"max-moves", FileWithSecondLevel(Level(R"(["#=#", "o_=", "#=#"])", "[1, 0]", "[1, 2]", "0")),
       "level 2: \"maxMoves\" is 0; it must be at least 1"},
      {"no-levels", R"({"levels": []})", "\"levels\" must be a non-empty list"},
      {"unsolvable", FileWithSecondLevel(Level(R"(["#=#", "o#_", "#=#"])")),
       "level 2: unsolvable: no arrangement"},
      {"tunnel-bypassed", FileWithSecondLevel(Level(R"(["#=#", "M=M", "_=#"])")),
       "level 2: the optimal route does not run through the tunnel"},
      {"duplicate-key", FileWithSecondLevel(R"({"maxMoves": 20, "maxMoves": 1, "music": "level-b",
          "start": [1, 0], "finish": [1, 2], "grid": ["#=#", "o_=", "#=#"]})"),
       "not valid JSON: key \"maxMoves\" appears twice in one object"},
      {"deep", std::string(5000, '['), "not valid JSON: nested deeper than"},
  };
  for (const Case& c : cases) {
    const std::string path = Write(std::string(c.name) + ".json", c.text);
    const ToolRun run = Tool({"validate", path});
    EXPECT_EQ(run.code, 1) << c.name;
    // Exactly one line end means one message per bad file, with no second error following from the
    // first.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
    EXPECT_THAT(run.err, HasSubstr(path + ": " + c.message)) << c.name;
  }
  // This path is never written, so it tests the read error and not the parser.
  const ToolRun missing = Tool({"validate", (folder_ / "absent.json").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_THAT(missing.err, HasSubstr("absent.json: cannot read the file"));
}

TEST_F(LevelsTool, ValidateChecksMovesAgainstTheRating) {
  // Optimum 1: three stars need maxMoves >= 5, which 4 is not; 0 moves allowed fails the rules.
  const std::string path =
      Write("tight.json",
            FileWithSecondLevel(Level(R"(["#=#", "o_=", "#=#"])", "[1, 0]", "[1, 2]", "4")));
  const ToolRun run = Tool({"validate", path});
  EXPECT_EQ(run.code, 1);
  EXPECT_THAT(run.err, HasSubstr("level 2: the optimum 1 earns only 2 stars under maxMoves 4"));
  EXPECT_THAT(run.out, HasSubstr("    1  3x3         1      4        20     0      0  ok\n"));
}

// Past its budget the solver claims nothing, and a level without a known optimum fails.
TEST_F(LevelsTool, AnUnknownOptimumFailsAndIsNamed) {
  const std::string path =
      Write("deep.json",
            FileWithSecondLevel(Level(R"(["o=oo", "oo=_", "=ooo", "o=o="])", "[1, 0]", "[1, 3]")));
  // Solving with the default budget first shows that the level does have an optimum. The failures
  // below then come from the budget of 2 and not from the board.
  const ToolRun proven = Tool({"solve", path, "--level", "2"});
  ASSERT_EQ(proven.code, 0) << proven.err;
  const ToolRun validate = Tool({"validate", path, "--budget", "2"});
  EXPECT_EQ(validate.code, 1);
  EXPECT_THAT(validate.err,
              HasSubstr("level 2: optimum unknown: the budget of 2 arrangements ran out"));
  // Dashes stand where the optimum would be, so an unknown value cannot be mistaken for a number.
  EXPECT_THAT(validate.out,
              HasSubstr("    2  4x4         -      -        20     0      0  optimum unknown"));
  const ToolRun solve = Tool({"solve", path, "--level", "2", "--budget", "2"});
  EXPECT_EQ(solve.code, 1);
  EXPECT_THAT(solve.err, HasSubstr("level 2: optimum unknown"));
  // No answer goes to standard output when the optimum is not proven.
  EXPECT_TRUE(solve.out.empty());
}

TEST_F(LevelsTool, GeneratePrintsALevelFileOrNothing) {
  const ToolRun made = Tool({"generate", "--size", "4x4", "--gold", "1", "--optimum", "4-8",
                             "--count", "2", "--seed", "5"});
  ASSERT_EQ(made.code, 0) << made.err;
  // The levels go to standard output and the summary table to standard error, so made.out can be
  // saved as a level file just as it is.
  const std::string path = Write("made.json", made.out);
  const ToolRun validated = Tool({"validate", path});
  EXPECT_EQ(validated.code, 0) << validated.err;
  EXPECT_THAT(validated.out, HasSubstr("2 levels, 0 failed"));
  EXPECT_THAT(made.err, HasSubstr("level  size  optimum  score"));
  // The same arguments and seed must print the same bytes, so a generated set can be made again.
  EXPECT_EQ(Tool({"generate", "--size", "4x4", "--gold", "1", "--optimum", "4-8", "--count", "2",
                  "--seed", "5"})
                .out,
            made.out);

  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  // The exit codes differ on purpose: 1 when the arguments are good but the search finds too few
  // levels, 2 when the command line itself is wrong.
  const Case cases[] = {
      {{"--size", "3x3", "--optimum", "40-45", "--count", "1"},
       1,
       "found 0 of 1 levels on a 3 x 3 board"},
      {{"--size", "4by4", "--optimum", "4-8"}, 2, "--size '4by4' is not WxH"},
      {{"--size", "4x4", "--optimum", "8"}, 2, "--optimum '8' is not MIN-MAX"},
      {{"--size", "4x4", "--optimum", "4-8", "--tracks", ","}, 2, "no music tracks"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"generate"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.code, c.code) << c.message;
    // A search that falls short prints no levels at all, so a partial file is not taken for a
    // finished one.
    EXPECT_TRUE(run.out.empty()) << c.message;
    EXPECT_THAT(run.err, HasSubstr(c.message));
  }
}

TEST_F(LevelsTool, SolvePrintsOptimumAndMoves) {
  const std::string path = Write("good.json", FileWithSecondLevel(kGood));
  const ToolRun run = Tool({"solve", path, "--level", "2", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"level\":2,\"optimum\":1,\"moves\":\"L\",\"score\":4,\"statesExplored\":4}\n");
  const ToolRun absent = Tool({"solve", path, "--level", "3"});
  EXPECT_EQ(absent.code, 1);
  EXPECT_THAT(absent.err, HasSubstr("there is no level 3; levels run from 1 to 2"));
}

// What the tool is handed is bounded: a level file past 16 MiB is refused before it is read, a
// budget past 50 million states in one short line, never a number hundreds of digits long.
TEST_F(LevelsTool, InputsPastTheLimitsAreRefusedInOneShortLine) {
  const std::string huge = Write("huge.json", "");
  std::filesystem::resize_file(huge, 17u << 20);  // sparse: costs no disk
  const std::string one = Write("one.json", std::string(R"({"levels": [)") + kGood + "]}");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int code;
    std::string message;
  };
  const std::string budget = "--budget must be a whole number from 1 to 50000000";
  const Case cases[] = {
      {{"validate", huge}, "", 1, "huge.json: cannot read the file"},
      {{"solve", huge}, "", 1, "more than 16 MiB"},
      {{"inspect", "-"}, std::string((16u << 20) + 1, ' '), 1, "<stdin>: more than 16 MiB"},
      {{"validate", one, "--budget", "99999999999"}, "", 2, budget},
      {{"validate", one, "--budget", "0"}, "", 2, budget},
      {{"solve", one, "--budget", "-3"}, "", 2, budget},
      {{"solve", one, "--budget", "1e9"}, "", 2, budget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const ToolRun run = Tool(c.args, c.input);
    EXPECT_EQ(run.code, c.code);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_LT(run.err.size(), 200u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  const ToolRun most = Tool({"validate", one, "--budget", "50000000"});
  EXPECT_EQ(most.code, 0) << most.err;
}

// However wide a value, the table's columns keep a gap: each row splits into the header's fields.
TEST_F(LevelsTool, ValidateColumnsNeverRunTogether) {
  const std::string path = Write(
      "wide.json", std::string(R"({"levels": [)") +
                       Level(R"(["#=#", "o_=", "#=#"])", "[1, 0]", "[1, 2]", "2147483647") + "]}");
  const ToolRun run = Tool({"validate", path});
  ASSERT_EQ(run.code, 0) << run.err;
  std::istringstream rows(run.out);
  std::string header, row;
  std::getline(rows, header);
  std::getline(rows, row);
  std::istringstream fields(row);
  std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
  EXPECT_EQ(values, (std::vector<std::string>{"1", "3x3", "1", "4", "2147483647", "0", "0", "ok"}))
      << row;
}

// A file of one level needs no --level; a file of more says which option picks one.
TEST_F(LevelsTool, SolveTakesTheOnlyLevelAndAsksWhenThereAreMore) {
  const ToolRun only =
      Tool({"solve", Write("one.json", std::string(R"({"levels": [)") + kGood + "]}")});
  EXPECT_EQ(only.code, 0) << only.err;
  EXPECT_THAT(only.out, HasSubstr("level 1: optimum 1"));
  const ToolRun two = Tool({"solve", Write("two.json", FileWithSecondLevel(kGood))});
  EXPECT_EQ(two.code, 2);
  EXPECT_THAT(two.err, HasSubstr("holds 2 levels; pick one with --level"));
}

// A search that outgrows the memory it may have ends with a message and exit 1, not an abort.
// Sanitizer builds end the process themselves when an allocation fails, so there it cannot run.
TEST_F(LevelsTool, RunningOutOfMemoryIsToldAndExitsOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer aborts on a failed allocation instead of throwing";
#else
  const std::string path = Write(
      "wide-open.json",
      std::string(R"({"levels": [)") +
          Level(R"(["ooo=oo=", "oo=o=oo", "o==oooo", "ooo_=o=", "ooo=o==", "o=o=ooo", "=oooooo"])",
                "[0, 0]", "[6, 6]", "200") +
          "]}");
  const std::string err = (folder_ / "err").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit memory{256u << 20, 256u << 20};
    ::setrlimit(RLIMIT_AS, &memory);
    if (!std::freopen(err.c_str(), "w", stderr)) ::_exit(99);
    ::execl(RAILSLIDE_LEVELS_TOOL, "railslide-levels", "solve", path.c_str(), "--budget",
            "50000000", static_cast<char*>(nullptr));
    ::_exit(98);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ifstream in(err);
  const std::string said{std::istreambuf_iterator<char>(in), {}};
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_THAT(said, HasSubstr("out of memory"));
#endif
}

// Moves as swipes: a refused slide, one that solves, then refusals once solved.
TEST_F(LevelsTool, InspectPlaysMovesLikeSwipes) {
  const std::string level = R"({"maxMoves": 20, "music": "level-a", "start": [1, 0],
      "finish": [1, 2], "grid": ["#=#", "#_=", "#=#"]})";
  // substr(1) drops the opening brace so that a second "grid" can go in front of the first.
  // Keeping one of the two without a word would show a board the writer may not have meant.
  const ToolRun twice = Tool({"inspect", "-", "--json"}, R"({"grid": ["o_="], )" + level.substr(1));
  EXPECT_EQ(twice.code, 1);
  EXPECT_THAT(twice.err, HasSubstr("<stdin>: not valid JSON: key \"grid\" appears twice"));
  // The gap is at (1, 1). R would need the fixed '#' at (0, 1) to slide, so it is refused. L
  // brings the rail over from (2, 1) and solves the board, and the last R is refused because play
  // is over.
  const ToolRun run = Tool({"inspect", "-", "--moves", "RLR", "--json"}, level);
  ASSERT_EQ(run.code, 0) << run.err;
  const Json report = Json::parse(run.out);
  EXPECT_EQ(report["solved"], true);
  // Refused moves are listed by their index in the string, counted from 0.
  EXPECT_EQ(report["refused"], Json::parse("[0, 2]"));
  EXPECT_EQ(report["empty"], Json::parse("[2, 1]"));
  // The finish (1, 2) is not in the expected route, though it does appear among the pieces below.
  EXPECT_EQ(report["route"], Json::parse("[[1, 0], [1, 1]]"));
  EXPECT_EQ(report["grid"], Json::parse(R"(["#=#", "#=_", "#=#"])"));
  EXPECT_EQ(report["pieces"], Json::parse(R"([{"x":1,"y":0,"piece":"Straight","turn":0},
      {"x":1,"y":1,"piece":"Straight","turn":0},{"x":1,"y":2,"piece":"Straight","turn":0}])"));
  EXPECT_EQ(report["firstMinePosition"], nullptr);
}

TEST_F(LevelsTool, InspectMoveLimitAndMines) {
  // Two moves allowed; the third is refused. A mine has no turn until a move ends, and keeps
  // what it had when no neighbour qualifies: (3, 1) touches no rail tile.
  const std::string level =
      R"({"maxMoves": 2, "music": "level-c", "start": [0, 0], "finish": [3, 3],
      "grid": ["##_=", "##=o", "M##M", "=###"]})";
  const ToolRun before = Tool({"inspect", "-"}, level);
  ASSERT_EQ(before.code, 0) << before.err;
  EXPECT_EQ(Json::parse(before.out)["mines"],
            Json::parse(R"([{"x":0,"y":1,"turn":null},{"x":3,"y":1,"turn":null}])"));
  // U lifts the rail at (2, 2) into the gap at (2, 3) and D brings it back, which uses up both
  // moves. The mine at (0, 1) gets its turn from the rail below it at (0, 0).
  const ToolRun after = Tool({"inspect", "-", "--moves", "UDU"}, level);
  ASSERT_EQ(after.code, 0) << after.err;
  const Json report = Json::parse(after.out);
  EXPECT_EQ(report["refused"], Json::parse("[2]"));
  EXPECT_EQ(report["solved"], false);
  EXPECT_EQ(report["mines"], Json::parse(R"([{"x":0,"y":1,"turn":0},{"x":3,"y":1,"turn":null}])"));
}

// The hint from the board the moves reach; no move, with a note, where there is none to give.
TEST_F(LevelsTool, HintNamesTheNextMoveAndTheOptimum) {
  EXPECT_EQ(Tool({"hint", "-", "--json"}, kGood).out, "{\"move\":\"L\",\"optimum\":1}\n");
  struct Case {
    std::string level, moves, note;
  };
  // The first board is solved by its own move L. The second has no loose rail that could fill the
  // middle slot.
  const Case cases[] = {
      {kGood, "L", "already solved"},
      {Level(R"(["#=#", "o_o", "#=#"])"), "", "no arrangement"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool({"hint", "-", "--moves", c.moves, "--json"}, c.level);
    // Having no hint to give is an answer and not an error, so the tool still exits with 0.
    ASSERT_EQ(run.code, 0) << run.err;
    const Json report = Json::parse(run.out);
    EXPECT_EQ(report["move"], nullptr) << c.level;
    EXPECT_EQ(report["optimum"], nullptr) << c.level;
    EXPECT_THAT(report["note"].get<std::string>(), HasSubstr(c.note));
  }
  const ToolRun letter = Tool({"hint", "-", "--moves", "Q"}, kGood);
  EXPECT_EQ(letter.code, 2);
  // Positions in command-line messages count from 1, unlike the refused list of inspect, which
  // counts from 0.
  EXPECT_EQ(letter.err, "--moves: 'Q' at position 1 is not one of R L U D\n");
}

TEST_F(LevelsTool, BadCommandLinesSayWhatIsWrong) {
  const ToolRun letter = Tool({"inspect", "-", "--moves", "RX"}, kGood);
  EXPECT_EQ(letter.code, 2);
  EXPECT_EQ(letter.err, "--moves: 'X' at position 2 is not one of R L U D\n");
  // With no arguments the tool receives just its own name and must answer with one line.
  const ToolRun noCommand = Tool({});
  EXPECT_EQ(noCommand.code, 2);
  EXPECT_EQ(std::count(noCommand.err.begin(), noCommand.err.end(), '\n'), 1);
  // A wrong level is exit code 1, as against 2 for a wrong command line. Several fields are
  // missing here, but the message names one and stops.
  const ToolRun badStdin = Tool({"inspect", "-"}, R"({"maxMoves": 1})");
  EXPECT_EQ(badStdin.code, 1);
  EXPECT_EQ(badStdin.err, "<stdin>: missing field \"music\"\n");
}

// 8 x 8, the largest shipped size: the generator makes one, validate passes it, solve and
// hint agree on its optimum, and generating again gives the same bytes.
TEST_F(LevelsTool, EightByEightGeneratesValidatesSolvesAndHints) {
  const std::vector<std::string> make = {"generate",  "--size", "8x8",    "--gold", "1",
                                         "--optimum", "8-12",   "--seed", "2"};
  const ToolRun made = Tool(make);
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(Tool(make).out, made.out);
  const std::string path = Write("eight.json", made.out);
  const ToolRun valid = Tool({"validate", path});
  EXPECT_EQ(valid.code, 0) << valid.out << valid.err;
  EXPECT_THAT(valid.out, HasSubstr("8x8"));
  const ToolRun solved = Tool({"solve", path, "--level", "1", "--json"});
  ASSERT_EQ(solved.code, 0) << solved.err;
  const Json solution = Json::parse(solved.out);
  const int optimum = solution["optimum"];
  EXPECT_GE(optimum, 8);
  EXPECT_LE(optimum, 12);
  const std::string first(1, solution["moves"].get<std::string>().front());
  const ToolRun hint = Tool({"hint", path, "--level", "1", "--moves", first});
  ASSERT_EQ(hint.code, 0) << hint.err;
  EXPECT_EQ(Json::parse(hint.out)["optimum"], optimum - 1);
}

}  // namespace
}  // namespace railslide
