// Note events on a beat grid, played by a few synthesised instruments into a seamless stereo loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace railslide {

enum class Instrument {
  Pluck,    // FM pluck, bright at the attack and mellowing as it decays
  Bell,     // FM bell with an inharmonic partial and a long ring
  Lead,     // held FM lead with a little vibrato
  Pad,      // two detuned voices spread left and right, slow swell
  Organ,    // drawbar organ with a gentle tremolo
  Bass,     // round bass whose brightness falls after the attack
  Kick,     // sine sweep
  Snare,    // noise burst over a short tone
  Hat,      // closed hi-hat
  OpenHat,  // hi-hat left to ring
};

struct NoteEvent {
  double beat = 0;    // start, in beats from the start of the loop
  double length = 1;  // held for this many beats; the instrument's release rings on after it
  int pitch = 60;     // MIDI note number; drums ignore it
  float velocity = 1;
  float pan = 0;  // -1 left .. 1 right
  Instrument instrument = Instrument::Pluck;
};

struct Score {
  std::string name;
  double bpm = 120;
  int beatsPerBar = 4;
  int bars = 16;
  // Delays each off-beat eighth by this fraction of a beat: 1/6 gives a triplet swing.
  double swing = 0;
  // A ping-pong echo on the pluck, bell and lead: delay in beats and the gain of each repeat.
  double echoBeats = 0.75;
  float echoFeedback = 0.3f;
  std::vector<NoteEvent> notes;
};

inline constexpr int kMusicSampleRate = 44100;

// The loop length in frames: the score's whole bars, rounded to the nearest frame.
int64_t LoopFrames(const Score& score);

// Renders every note into a circular buffer one loop long, so notes ringing past the end continue
// at the start and the loop point does not click; then levels the mix and limits its peaks below
// full scale. Deterministic: the same score gives the same samples on every run and thread.
engine::ClipPtr RenderScore(const Score& score);

// What a stream needs to know of its whole loop before it plays: the gain RenderScore levels the
// mix by, and the most notes sounding at once (the room each reader keeps).
struct ScoreFacts {
  float level = 0;
  size_t mostSounding = 0;
  bool operator==(const ScoreFacts&) const = default;
};
// Costs a silent pass over the whole loop.
ScoreFacts MeasureScore(const Score& score);

// The same loop as RenderScore, sample for sample, made as it plays: a clip with no samples whose
// stream renders a short stretch at a time. Plays the loop through once to find its level.
engine::ClipPtr StreamScore(const Score& score);
// As above with the facts already known (MeasureScore of this score): only the stretch before
// the loop's start is played before the clip's stream is read.
engine::ClipPtr StreamScore(const Score& score, const ScoreFacts& facts);

// A streamed score keeps a reader warmed up at its first frame only until a start takes it over.
// Whether starting the clip costs no warm-up now (true for any clip that is not a streamed score).
bool ReadyToStart(const engine::AudioClip& clip);
// Warms up a reader again for the next start of a streamed score; nothing for other clips. Any
// thread; it takes as long as the stretch before the loop's start, so keep it off the frame loop.
void WarmUpStream(const engine::AudioClip& clip);
// Keeps the streamed score's warmed-up reader for good, each start copying it (its echo history,
// tens of microseconds): for where nothing can warm up off the frame loop.
void KeepStreamWarm(const engine::AudioClip& clip);

}  // namespace railslide
