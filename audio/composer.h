// Keys, diatonic chords and a small text notation for melodies, bass lines, arpeggios and drums.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "audio/sequencer.h"

namespace railslide {

struct MusicKey {
  int root = 60;               // MIDI note of degree 1 in the octave melodies are written from
  std::array<int, 7> steps{};  // semitones above the root of degrees 1..7
};

inline constexpr std::array<int, 7> kMajorScale{0, 2, 4, 5, 7, 9, 11};
inline constexpr std::array<int, 7> kMinorScale{0, 2, 3, 5, 7, 8, 10};

// The pitch of a 0-based scale degree; 7 is the root an octave up, -1 the seventh below.
int DegreePitch(const MusicKey& key, int degree);

struct Chord {
  int degree = 0;  // 0-based root degree; the quality follows the scale
  bool seventh = false;
};

// One chord per token, e.g. "1 6 4 57": degree 1..7, a second digit 7 adds the seventh.
std::vector<Chord> ParseProgression(std::string_view text);

// How a part plays its notes.
struct PartStyle {
  Instrument instrument = Instrument::Pluck;
  double step = 0.5;  // beats per token
  float velocity = 1;
  float pan = 0;
};

// Tokens are scale degrees 1..7 with an optional # or b before and ' (octave up) or , (down) after;
// '.' holds the note a step longer, '-' rests, '|' is a bar line for the reader and takes no time.
void AddMelody(Score& score, const MusicKey& key, const PartStyle& style, std::string_view text,
               double startBeat = 0);

// One bar's pattern played over each bar's chord, from bar `fromBar` up to `toBar` (-1: the end).
// Tokens: 1 3 5 7 chord tones, 8 the root an octave up, ' or , after a tone shifts it an octave,
// * the whole chord, '.' holds, '-' rests. The chord's root is placed at or just above `low`.
void AddChordPattern(Score& score, const MusicKey& key, const std::vector<Chord>& progression,
                     const PartStyle& style, int low, std::string_view barPattern, int fromBar = 0,
                     int toBar = -1);

// Each bar's chord held, voiced close around `centre`; a chord repeated in the next bar is held on
// rather than struck again.
void AddChordPad(Score& score, const MusicKey& key, const std::vector<Chord>& progression,
                 const PartStyle& style, int centre);

// 'x' a full hit, 'o' a soft one, '.' none; the characters divide one bar evenly (style.step is
// not used), repeated from `fromBar` up to `toBar`.
void AddDrumPattern(Score& score, const PartStyle& style, std::string_view barPattern,
                    int fromBar = 0, int toBar = -1);

}  // namespace railslide
