// The five tracks: each its own key, tempo, metre and groove, so menu and levels sound apart.
#include "audio/music_synth.h"

#include "audio/composer.h"
#include "audio/music_library.h"

namespace railslide {
namespace {

// Writes the game's tracks as scores and turns them into clips. Each track function starts from
// NewScore, which sets metre and length before the parts go in, since the composer calls read
// beatsPerBar and bars to place notes. kTracks pairs names with these functions; ComposeMusicTrack
// looks a name up there, and its score is then either rendered or streamed. StreamMusicTrack
// leaves the music library alone, so the loader's worker thread can call it; RegisterMusicTracks
// does write to the library.
Score NewScore(const char* name, double bpm, int beatsPerBar, int bars) {
  Score score;
  score.name = name;
  score.bpm = bpm;
  score.beatsPerBar = beatsPerBar;
  score.bars = bars;
  return score;
}

// Relaxed: F major at 76, a bell tune over a soft pad, a gentle arpeggio and a shaker.
Score Menu() {
  Score score = NewScore("menu", 76, 4, 12);
  const MusicKey key{65, kMajorScale};
  // Twelve chords for twelve bars, one each, so the progression doesn't wrap within the loop.
  const auto chords = ParseProgression("1 6 4 5  1 3 4 5  6 4 27 57");
  AddChordPad(score, key, chords, {Instrument::Pad, 4, 0.9f, 0}, 62);
  // The comma puts the fifth below the root: over the F chord the root is 41 and the fifth 48 - 12
  // = 36.
  AddChordPattern(score, key, chords, {Instrument::Bass, 1, 0.75f, 0}, 36, "1 . 5, .");
  AddChordPattern(score, key, chords, {Instrument::Pluck, 0.5, 0.32f, 0.4f}, 53,
                  "1 5 8 3' 5' 3' 8 5");
  AddDrumPattern(score, {Instrument::Hat, 0.5, 0.3f, 0.35f}, "..o...o.");
  // Each bar is eight tokens of half a beat, so twelve bars make the loop's 48 beats. A token too
  // many or too few would shift all that follows against the chords, and the bar lines don't
  // correct it.
  AddMelody(score, key, {Instrument::Bell, 0.5, 0.8f, -0.25f},
            "3 . . . 5 . 1' . | 6 . . . 5 . 3 . | 4 . . . 6 . 5 4 | 5 . . . - - - - |"
            "3 . . . 5 . 1' . | 7 . . . 6 . 5 . | 6 . 5 . 4 . 2 . | 5 . . . . . - - |"
            "6 . . . 1' . 6 . | 4 . . . 6 . 4 . | 2 . . . 4 . 6 . | 5 . . . 3 . 2 .");
  return score;
}

// Bright and bouncy: G major at 120, an FM pluck tune, off-beat stabs and an octave-jumping bass.
Score LevelA() {
  Score score = NewScore("level-a", 120, 4, 16);
  const MusicKey key{67, kMajorScale};
  const auto chords = ParseProgression("1 5 6 4  1 5 6 4  4 5 3 6  4 1 2 57");
  AddDrumPattern(score, {Instrument::Kick, 0.25, 1, 0}, "x.......x.x.....");
  AddDrumPattern(score, {Instrument::Snare, 0.25, 0.8f, 0.05f}, "....x.......x...");
  AddDrumPattern(score, {Instrument::Hat, 0.25, 0.7f, 0.3f}, "x.o.x.o.x.o.x.oo");
  AddChordPattern(score, key, chords, {Instrument::Bass, 0.5, 0.85f, 0}, 36, "1 . 8 1 - 1 8 5");
  AddChordPattern(score, key, chords, {Instrument::Pluck, 0.5, 0.33f, -0.35f}, 55,
                  "- * - * - * - *");
  AddChordPad(score, key, chords, {Instrument::Pad, 4, 0.45f, 0}, 64);
  AddMelody(score, key, {Instrument::Pluck, 0.5, 0.9f, 0.1f},
            "5 . 3 5 6 5 3 . | 2 . 7, 2 3 2 7, . | 3 . 5 . 6 . 5 3 | 1 . 3 . 2 . - - |"
            "5 . 3 5 6 5 3 . | 2 . 7, 2 3 . 5 . | 6 5 3 5 6 . 1' . | 1' . 6 . 4 . 6 . |"
            "6 . . 5 6 . 1' . | 7 . . 6 7 . 2' . | 2' . 1' 7 5 . 7 . | 6 . 5 3 5 . . . |"
            "4 . 6 . 1' . 6 . | 5 . 3 . 1 . 3 . | 2 . 4 . 6 . 4 . | 5 . 4 . 2 . 7, .");
  return score;
}

// Calm: A minor in three-four at 84, a bell over pad and organ, long bass notes, a slow echo.
Score LevelB() {
  Score score = NewScore("level-b", 84, 3, 16);
  score.echoBeats = 1.5;
  score.echoFeedback = 0.35f;
  const MusicKey key{69, kMinorScale};
  // Chords come in pairs, which AddChordPad joins into notes of six beats, while the bar patterns
  // strike afresh in each bar.
  const auto chords = ParseProgression("1 1 6 6  3 3 7 7  4 4 1 1  6 6 5 5");
  AddChordPad(score, key, chords, {Instrument::Pad, 3, 0.9f, 0}, 64);
  // Enters at bar 8, halfway, on the first 4 chord, as the progression is read by the score's bar.
  AddChordPattern(score, key, chords, {Instrument::Organ, 1, 0.55f, -0.3f}, 57, "* . .", 8);
  AddChordPattern(score, key, chords, {Instrument::Bass, 1, 0.7f, 0}, 33, "1 . .");
  AddChordPattern(score, key, chords, {Instrument::Pluck, 0.5, 0.28f, 0.4f}, 57, "1 5 8 5 3' 5");
  AddDrumPattern(score, {Instrument::Hat, 0.5, 0.3f, 0.3f}, "..o..o");
  AddMelody(score, key, {Instrument::Bell, 0.5, 0.75f, -0.2f},
            "5 . . 3 . 1 | 2 . . 3 . . | 1 . . 6, . 1 | 3 . . . . . |"
            "5 . . 3 . 5 | 1' . . 7 . . | 7 . . 5 . 4 | 2 . . . . . |"
            "4 . . 6 . 1' | 6 . . 4 . . | 5 . . 3 . 1 | 3 . . . . . |"
            "6 . . 1' . 3' | 1' . . 6 . . | 5 . . 7 . 2' | 7 . . 5 . -");
  return score;
}

// Playful swing: C major at 108 in triplet swing, sevenths, a walking bass, organ comping, a ride.
Score LevelC() {
  Score score = NewScore("level-c", 108, 4, 16);
  // A sixth of a beat is the distance from the straight off-beat at 1/2 to the last triplet at
  // 2/3.
  score.swing = 1.0 / 6.0;
  score.echoBeats = 1;
  score.echoFeedback = 0.25f;
  const MusicKey key{72, kMajorScale};
  const auto chords = ParseProgression("17 67 27 57  17 67 27 57  17 67 27 57  37 67 27 57");
  AddDrumPattern(score, {Instrument::Kick, 0.5, 0.6f, 0}, "x...x...");
  AddDrumPattern(score, {Instrument::Snare, 0.5, 0.6f, 0.1f}, "..o...o.");
  AddDrumPattern(score, {Instrument::Hat, 0.5, 0.6f, 0.35f}, "x.xox.xo");
  // Covers bars 0 to 7, and the next call takes over at 8. `toBar` is exclusive, so the two bass
  // patterns don't overlap.
  AddChordPattern(score, key, chords, {Instrument::Bass, 1, 0.8f, 0}, 36, "1 3 5 8", 0, 8);
  AddChordPattern(score, key, chords, {Instrument::Bass, 1, 0.8f, 0}, 36, "1 5 8 5", 8);
  AddChordPattern(score, key, chords, {Instrument::Organ, 0.5, 0.6f, -0.4f}, 57, "- * - - - * . -");
  AddMelody(score, key, {Instrument::Pluck, 0.5, 0.9f, 0.25f},
            "3 5 - 6 5 - 3 - | 1' - 6 5 - 3 . - | 4 6 - 1' 6 - 4 - | 5 . 7 - 2' - 7 5 |"
            "3 5 - 6 5 - 3 - | 1' - 6 5 - 3 . - | 2 4 6 4 2 - 7, - | 5, - 7, 2 4 . - - |"
            "5 . 5 6 5 3 1 - | 6 . 6 1' 6 5 3 - | 4 . 4 6 4 2 6, - | 7, 2 4 5 7 . - - |"
            "5 . 3 5 7 . 5 - | 6 . 1' 6 5 3 1 - | 2 4 6 1' 2' . 1' 6 | 7 . 5 4 2 . 7, -");
  return score;
}

// Driving: E minor at 126, four on the floor, sixteenth arpeggios, pulsing bass, a held FM lead
// that enters after four bars and a snare fill into the loop.
Score LevelD() {
  Score score = NewScore("level-d", 126, 4, 16);
  const MusicKey key{64, kMinorScale};
  // Four chords serve sixteen bars by wrapping: bar 15 takes index 15 % 4 = 3, the 7 chord.
  const auto chords = ParseProgression("1 6 3 7");
  AddDrumPattern(score, {Instrument::Kick, 0.25, 1, 0}, "x...x...x...x...");
  // Stops before bar 15 so that the fill below replaces the beat there and doesn't double it.
  AddDrumPattern(score, {Instrument::Snare, 0.25, 0.85f, 0.05f}, "....x.......x...", 0, 15);
  AddDrumPattern(score, {Instrument::Snare, 0.25, 0.85f, 0.05f}, "....x...x.o.xoxx", 15);
  AddDrumPattern(score, {Instrument::Hat, 0.25, 0.6f, 0.25f}, "xo.oxo.oxo.oxo.o");
  // Its strokes sit in the gaps of the closed hat's pattern, at beats 0.5, 1.5, 2.5 and 3.5, so
  // the two never strike together.
  AddDrumPattern(score, {Instrument::OpenHat, 0.25, 0.6f, -0.2f}, "..x...x...x...x.");
  AddChordPattern(score, key, chords, {Instrument::Bass, 0.5, 0.85f, 0}, 35, "1 1 8 1 1 1 8 5");
  AddChordPattern(score, key, chords, {Instrument::Pluck, 0.25, 0.4f, 0.45f}, 52,
                  "1 5 8 5 3' 5 8 5 1 5 8 5 3' 5 8 5");
  AddChordPad(score, key, chords, {Instrument::Pad, 4, 0.6f, 0}, 60);
  // Twelve bars from beat 16 end at 16 + 48 = 64, exactly the loop's length; one more token would
  // trip AddMelody's assert in debug builds.
  AddMelody(score, key, {Instrument::Lead, 0.5, 0.85f, -0.15f},
            "5 . . . 3 . 5 . | 6 . . . 5 . 3 . | 3 . . . 5 . 7 . | 2' . . . 1' . 7 . |"
            "1' . . . 7 . 5 . | 6 . . 5 6 . 1' . | 7 . . 5 3 . 5 . | 4 . . . 2 . 7, . |"
            "5 . 5 . 7 . 1' . | 3' . . . 1' . 6 . | 7 . 1' . 2' . 3' . | 2' . . . . . - -",
            16);
  return score;
}

struct TrackEntry {
  const char* name;
  Score (*compose)();
  // MeasureScore of the track, kept here so a track starts without a silent pass over its loop
  // (a tenth of a second of CPU each). A test measures them again: a changed score must change
  // its line here.
  ScoreFacts facts;
};

const TrackEntry kTracks[] = {
    {"menu", Menu, {0x1.c674fcp-1f, 24}},      {"level-a", LevelA, {0x1.26c36cp-1f, 32}},
    {"level-b", LevelB, {0x1.d1ec9ap-1f, 26}}, {"level-c", LevelC, {0x1.9bcd2cp-1f, 12}},
    {"level-d", LevelD, {0x1.19ad0cp-1f, 32}},
};

}  // namespace

const std::vector<std::string>& MusicTrackNames() {
  // Never destroyed: synthesis threads may still read it while the program exits.
  static const std::vector<std::string>& names = *new std::vector<std::string>([] {
    std::vector<std::string> list;
    for (const TrackEntry& track : kTracks) list.emplace_back(track.name);
    return list;
  }());
  return names;
}

// An unknown name gives a score of zero bars, which the callers below turn into a null clip.
Score ComposeMusicTrack(std::string_view name) {
  for (const TrackEntry& track : kTracks) {
    if (name == track.name) return track.compose();
  }
  Score none;
  none.name = std::string(name);
  none.bars = 0;
  return none;
}

engine::ClipPtr SynthesiseMusicTrack(std::string_view name) {
  const Score score = ComposeMusicTrack(name);
  return score.bars > 0 ? RenderScore(score) : nullptr;
}

std::vector<engine::ClipPtr> SynthesiseMusicTracks() {
  std::vector<engine::ClipPtr> clips;
  for (const std::string& name : MusicTrackNames()) clips.push_back(SynthesiseMusicTrack(name));
  return clips;
}

std::optional<ScoreFacts> KeptMusicTrackFacts(std::string_view name) {
  for (const TrackEntry& track : kTracks) {
    if (name == track.name) return track.facts;
  }
  return std::nullopt;
}

engine::ClipPtr StreamMusicTrack(std::string_view name) {
  for (const TrackEntry& track : kTracks) {
    if (name == track.name) return StreamScore(track.compose(), track.facts);
  }
  return nullptr;
}

void RegisterMusicTracks() {
  for (const std::string& name : MusicTrackNames()) {
    // Find is null for a declared track too, so those are prepared here as well, while tracks that
    // have a clip are kept.
    if (!MusicLibrary::Find(name)) MusicLibrary::Add(name, StreamMusicTrack(name));
  }
}

}  // namespace railslide
