// Turns the track notation into note events.
#include "audio/composer.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>

namespace railslide {
namespace {

// Bar lines separate like spaces, so a pattern may be split over lines at any bar.
bool IsGap(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '|';
}

// The views point into `text`, so they are valid only while the caller's characters live. Gaps at
// either end or in a row yield no empty tokens, which lets callers read token.front() without a
// check.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsGap(text[i])) ++i;
    const size_t begin = i;
    while (i < text.size() && !IsGap(text[i])) ++i;
    if (i > begin) tokens.push_back(text.substr(begin, i - begin));
  }
  return tokens;
}

// Reads the octave marks after a note: +12 per ', -12 per ,.
int OctaveShift(std::string_view marks) {
  int shift = 0;
  for (char c : marks) {
    assert(c == '\'' || c == ',');
    shift += c == '\'' ? 12 : -12;
  }
  return shift;
}

// A melody token as a pitch, or none for a hold, a rest or a typo (which debug builds stop on).
std::optional<int> MelodyPitch(const MusicKey& key, std::string_view token) {
  // An accidental is taken off first, so the degree is then at the front and only octave marks may
  // follow it. In C major from 60, "#4'" gives 65 + 1 + 12 = 78.
  int accidental = 0;
  if (token.front() == '#' || token.front() == 'b') {
    accidental = token.front() == '#' ? 1 : -1;
    token.remove_prefix(1);
  }
  if (token.empty() || token.front() < '1' || token.front() > '7') {
    assert(false && "a melody note is a degree 1..7");
    return std::nullopt;
  }
  return DegreePitch(key, token.front() - '1') + accidental + OctaveShift(token.substr(1));
}

struct ChordTones {
  std::array<int, 4> pitches{};  // root, third, fifth, seventh
  int count = 3;                 // how many the chord itself sounds
};

// Moves the root by octaves into [low, low + 12), then stacks thirds of the scale on it. In C
// major from 60 with low 36, degree 4 is 67 and lands on 43, giving 43, 47, 50 and 53.
ChordTones Voice(const MusicKey& key, const Chord& chord, int low) {
  int root = DegreePitch(key, chord.degree);
  while (root < low) root += 12;
  while (root >= low + 12) root -= 12;
  ChordTones tones;
  tones.count = chord.seventh ? 4 : 3;
  // All four tones are filled in even for a triad, so a pattern may ask for 7 over a chord without
  // one; only `count` limits what * and the pad sound.
  for (int k = 0; k < 4; ++k) {
    tones.pitches[static_cast<size_t>(k)] =
        root + DegreePitch(key, chord.degree + 2 * k) - DegreePitch(key, chord.degree);
  }
  return tones;
}

void Add(Score& score, const PartStyle& style, double beat, double length, int pitch) {
  score.notes.push_back({beat, length, pitch, style.velocity, style.pan, style.instrument});
}

double BarBeats(const Score& score) {
  return static_cast<double>(score.beatsPerBar);
}

// A bar past the end is cut to the score's length, so a pattern can't run on beyond the loop.
int EndBar(const Score& score, int toBar) {
  return toBar < 0 ? score.bars : std::min(toBar, score.bars);
}

}  // namespace

int DegreePitch(const MusicKey& key, int degree) {
  // The octave rounds down for negative degrees too, keeping the step index within 0..6: -1 gives
  // octave -1 and step 6, -8 gives octave -2 and step 6.
  const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  return key.root + 12 * octave + key.steps[static_cast<size_t>(degree - 7 * octave)];
}

std::vector<Chord> ParseProgression(std::string_view text) {
  std::vector<Chord> chords;
  for (std::string_view token : Tokens(text)) {
    assert(token.size() <= 2 && token[0] >= '1' && token[0] <= '7' &&
           (token.size() == 1 || token[1] == '7'));
    chords.push_back({token[0] - '1', token.size() == 2});
  }
  return chords;
}

void AddMelody(Score& score, const MusicKey& key, const PartStyle& style, std::string_view text,
               double startBeat) {
  double beat = startBeat;
  NoteEvent* open = nullptr;
  for (std::string_view token : Tokens(text)) {
    if (token == ".") {
      // A '.' after a rest or at the start has no open note and only passes time.
      if (open) open->length += style.step;
    } else if (token == "-") {
      open = nullptr;
    } else if (std::optional<int> pitch = MelodyPitch(key, token)) {
      Add(score, style, beat, style.step, *pitch);
      // push_back may move the notes in memory, so the pointer is taken afresh after each Add and
      // must not be used across one.
      open = &score.notes.back();
    }
    beat += style.step;
  }
  assert(beat <= score.bars * BarBeats(score) + 1e-9 && "a melody runs past the end of the loop");
}

void AddChordPattern(Score& score, const MusicKey& key, const std::vector<Chord>& progression,
                     const PartStyle& style, int low, std::string_view barPattern, int fromBar,
                     int toBar) {
  const std::vector<std::string_view> tokens = Tokens(barPattern);
  assert(static_cast<double>(tokens.size()) * style.step == BarBeats(score) &&
         "a pattern fills one bar");
  assert(!progression.empty());
  for (int bar = fromBar; bar < EndBar(score, toBar); ++bar) {
    // The chord follows the bar's number in the score, not its distance from `fromBar`, so parts
    // that enter late still agree with the others; a short progression repeats.
    const ChordTones tones =
        Voice(key, progression[static_cast<size_t>(bar) % progression.size()], low);
    double beat = bar * BarBeats(score);
    // The notes of the last strike, which a '.' holds on.
    size_t openBegin = score.notes.size();
    // Empty at each bar's start, so a leading '.' doesn't lengthen the previous bar's notes.
    size_t openEnd = openBegin;
    for (std::string_view token : tokens) {
      if (token == ".") {
        for (size_t i = openBegin; i < openEnd; ++i) score.notes[i].length += style.step;
      } else if (token == "-") {
        openBegin = openEnd = score.notes.size();
      } else {
        openBegin = score.notes.size();
        if (token == "*") {
          for (int k = 0; k < tones.count; ++k) {
            Add(score, style, beat, style.step, tones.pitches[static_cast<size_t>(k)]);
          }
        } else {
          const char tone = token.front();
          assert((tone == '1' || tone == '3' || tone == '5' || tone == '7' || tone == '8') &&
                 "a chord tone is 1, 3, 5, 7 or 8");
          // (tone - '1') / 2 turns 1, 3, 5 and 7 into the indices 0 to 3.
          const int pitch = tone == '8' ? tones.pitches[0] + 12
                                        : tones.pitches[static_cast<size_t>((tone - '1') / 2)];
          Add(score, style, beat, style.step, pitch + OctaveShift(token.substr(1)));
        }
        openEnd = score.notes.size();
      }
      beat += style.step;
    }
  }
}

void AddChordPad(Score& score, const MusicKey& key, const std::vector<Chord>& progression,
                 const PartStyle& style, int centre) {
  assert(!progression.empty());
  for (int bar = 0; bar < score.bars;) {
    const Chord& chord = progression[static_cast<size_t>(bar) % progression.size()];
    int bars = 1;
    // Equal neighbours are merged into one long note: two like bars of three beats give one of
    // six. The run stops at the last bar, so a chord isn't tied over the loop point.
    while (bar + bars < score.bars) {
      const Chord& next = progression[static_cast<size_t>(bar + bars) % progression.size()];
      if (next.degree != chord.degree || next.seventh != chord.seventh) break;
      ++bars;
    }
    // The root falls in [centre - 6, centre + 6) and the other tones are folded down into the same
    // octave. An F major chord around 62 becomes 65, 57 and 60.
    const ChordTones tones = Voice(key, chord, centre - 6);
    for (int k = 0; k < tones.count; ++k) {
      int pitch = tones.pitches[static_cast<size_t>(k)];
      while (pitch >= centre + 6) pitch -= 12;
      Add(score, style, bar * BarBeats(score), bars * BarBeats(score), pitch);
    }
    bar += bars;
  }
}

void AddDrumPattern(Score& score, const PartStyle& style, std::string_view barPattern, int fromBar,
                    int toBar) {
  // Sixteen characters in a four-beat bar give a step of 0.25 beats.
  const double step = BarBeats(score) / static_cast<double>(barPattern.size());
  for (int bar = fromBar; bar < EndBar(score, toBar); ++bar) {
    for (size_t i = 0; i < barPattern.size(); ++i) {
      const char c = barPattern[i];
      assert(c == 'x' || c == 'o' || c == '.');
      if (c == '.') continue;
      NoteEvent hit{bar * BarBeats(score) + static_cast<double>(i) * step,
                    step,
                    0,
                    style.velocity,
                    style.pan,
                    style.instrument};
      if (c == 'o') hit.velocity *= 0.5f;
      score.notes.push_back(hit);
    }
  }
}

}  // namespace railslide
