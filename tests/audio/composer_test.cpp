// The track notation: degrees to pitches, holds and rests, chord patterns and held pads.
#include "audio/composer.h"

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace railslide {
namespace {

// Checks that short text patterns become the right timed notes. The score tests start from an
// empty Score, let one Add function fill it, and compare beat, length and pitch in the order the
// notes were added. Notes leaves out velocity, so the drum test reads the events themselves.
Score Bars(int bars, int beatsPerBar = 4) {
  Score score;
  score.bars = bars;
  score.beatsPerBar = beatsPerBar;
  return score;
}

struct Played {
  double beat;
  double length;
  int pitch;
  // Exact comparison works because the expected times are multiples of one half, which a double
  // holds exactly.
  bool operator==(const Played&) const = default;
};

std::vector<Played> Notes(const Score& score) {
  std::vector<Played> notes;
  for (const NoteEvent& n : score.notes) notes.push_back({n.beat, n.length, n.pitch});
  return notes;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Played's namespace.
void PrintTo(const Played& p, std::ostream* os) {
  *os << "{" << p.beat << ", " << p.length << ", " << p.pitch << "}";
}

constexpr MusicKey kCMajor{60, kMajorScale};
constexpr MusicKey kAMinor{69, kMinorScale};

TEST(Composer, DegreesWrapIntoOctavesBothWays) {
  EXPECT_EQ(DegreePitch(kCMajor, 0), 60);
  EXPECT_EQ(DegreePitch(kCMajor, 6), 71);
  EXPECT_EQ(DegreePitch(kCMajor, 7), 72);
  EXPECT_EQ(DegreePitch(kCMajor, -1), 59);
  EXPECT_EQ(DegreePitch(kCMajor, -7), 48);
  // Eight below the root is two octaves down, then up to the seventh: 60 - 24 + 11 = 47.
  EXPECT_EQ(DegreePitch(kCMajor, -8), 47);
  EXPECT_EQ(DegreePitch(kAMinor, 2), 72);
}

TEST(Composer, MelodyHoldsRestsOctavesAndAccidentals) {
  Score score = Bars(1);
  // Each mark takes half a beat and the bar line none. The dot stretches the first note to a full
  // beat; 5' is 67 + 12 = 79.
  AddMelody(score, kCMajor, {Instrument::Bell, 0.5, 1, 0}, "1 . 3 - | 5' 7, #4 b3");
  EXPECT_EQ(
      Notes(score),
      (std::vector<Played>{
          {0, 1, 60}, {1, 0.5, 64}, {2, 0.5, 79}, {2.5, 0.5, 59}, {3, 0.5, 66}, {3.5, 0.5, 63}}));
}

TEST(Composer, ChordPatternFollowsEachBarsChord) {
  Score score = Bars(2);
  // G7 then C, roots placed at or above 40: G2 (43) and C3 (48).
  const auto chords = ParseProgression("57 1");
  // The 7 follows the key: F (53) over G, B (59) over C, though that chord names no seventh.
  AddChordPattern(score, kCMajor, chords, {Instrument::Bass, 1, 1, 0}, 40, "1 7 8 5,");
  EXPECT_EQ(Notes(score), (std::vector<Played>{{0, 1, 43},
                                               {1, 1, 53},
                                               {2, 1, 55},
                                               {3, 1, 38},
                                               {4, 1, 48},
                                               {5, 1, 59},
                                               {6, 1, 60},
                                               {7, 1, 43}}));
}

TEST(Composer, HeldChordHoldsEveryToneAndARestEndsIt) {
  Score score = Bars(1);
  // The dot after the rest extends nothing, so the chord stays one beat long.
  AddChordPattern(score, kCMajor, ParseProgression("57"), {Instrument::Organ, 0.5, 1, 0}, 55,
                  "* . - . 1 . . -");
  EXPECT_EQ(Notes(score),
            (std::vector<Played>{{0, 1, 55}, {0, 1, 59}, {0, 1, 62}, {0, 1, 65}, {2, 1.5, 55}}));
}

TEST(Composer, PadHoldsARepeatedChordAndVoicesCloseToTheCentre) {
  Score score = Bars(3);
  // Tones stay within six semitones of 62, so the A of the F chord drops from 69 to 57.
  AddChordPad(score, kCMajor, ParseProgression("1 1 4"), {Instrument::Pad, 4, 1, 0}, 62);
  EXPECT_EQ(Notes(score),
            (std::vector<Played>{
                {0, 8, 60}, {0, 8, 64}, {0, 8, 67}, {8, 4, 65}, {8, 4, 57}, {8, 4, 60}}));
  for (const NoteEvent& note : score.notes) {
    EXPECT_GE(note.pitch, 56);
    EXPECT_LT(note.pitch, 68);
  }
}

TEST(Composer, DrumPatternSplitsTheBarEvenlyAndSoftensO) {
  Score score = Bars(2, 3);
  // Only the second bar gets notes: it starts at beat 3, and o sounds at half velocity.
  AddDrumPattern(score, {Instrument::Hat, 0, 0.8f, 0}, "x.o", 1);
  ASSERT_EQ(score.notes.size(), 2u);
  EXPECT_EQ(score.notes[0].beat, 3);
  EXPECT_FLOAT_EQ(score.notes[0].velocity, 0.8f);
  EXPECT_EQ(score.notes[1].beat, 5);
  EXPECT_FLOAT_EQ(score.notes[1].velocity, 0.4f);
}

}  // namespace
}  // namespace railslide
