// Wavetable and FM instruments, a whole-loop mix or a streamed one, an echo and a soft limiter.
#include "audio/sequencer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <tuple>
#include <variant>

namespace railslide {
namespace {

constexpr double kRate = kMusicSampleRate;
constexpr double kTau = 6.283185307179586;

// Table oscillators: a 32-bit phase whose top 12 bits pick the entry and the rest interpolate.
// std::sin per sample would cost several times the whole budget.
constexpr int kTableBits = 12;
constexpr uint32_t kTableSize = 1u << kTableBits;
constexpr int kFracBits = 32 - kTableBits;
constexpr float kFracScale = 1.0f / static_cast<float>(1u << kFracBits);

struct Wavetable {
  std::array<float, kTableSize + 1> v{};
};

// One period from harmonic amplitudes (first = fundamental), scaled to a peak of 1. Few harmonics,
// so the highest notes we play stay far below the Nyquist limit.
Wavetable MakeTable(std::initializer_list<double> harmonics) {
  Wavetable table;
  double peak = 0;
  std::array<double, kTableSize> raw{};
  for (uint32_t i = 0; i < kTableSize; ++i) {
    const double x = kTau * i / kTableSize;
    double sum = 0;
    int h = 1;
    for (double amplitude : harmonics) sum += amplitude * std::sin(h++ * x);
    raw[i] = sum;
    peak = std::max(peak, std::abs(sum));
  }
  for (uint32_t i = 0; i < kTableSize; ++i) table.v[i] = static_cast<float>(raw[i] / peak);
  table.v[kTableSize] = table.v[0];
  return table;
}

const Wavetable& Sine() {
  // Never destroyed: synthesis threads may still read it while the program exits.
  static const Wavetable& table = *new Wavetable(MakeTable({1.0}));
  return table;
}
const Wavetable& Warm() {
  // Never destroyed: synthesis threads may still read it while the program exits.
  static const Wavetable& table = *new Wavetable(MakeTable({1.0, 0.35, 0.18, 0.09, 0.05, 0.025}));
  return table;
}
const Wavetable& Drawbars() {
  // Never destroyed: synthesis threads may still read it while the program exits.
  static const Wavetable& table =
      *new Wavetable(MakeTable({1.0, 0.7, 0.45, 0.35, 0.0, 0.2, 0.0, 0.12}));
  return table;
}
const Wavetable& BassWave() {
  // Never destroyed: synthesis threads may still read it while the program exits.
  static const Wavetable& table = *new Wavetable(MakeTable({1.0, 0.55, 0.33, 0.2, 0.12, 0.07}));
  return table;
}

uint32_t PhaseStep(double hz) {
  return static_cast<uint32_t>(hz / kRate * 4294967296.0);
}

// Negative offsets wrap modulo 2^32, which is exactly a phase shift backwards.
uint32_t PhaseOffset(float cycles) {
  return static_cast<uint32_t>(static_cast<int64_t>(cycles * 4294967296.0f));
}

struct Osc {
  const Wavetable* table;
  uint32_t phase = 0;
  uint32_t step = 0;

  float At(uint32_t p) const {
    const uint32_t i = p >> kFracBits;
    const float frac = static_cast<float>(p & ((1u << kFracBits) - 1)) * kFracScale;
    const float a = table->v[i];
    return a + (table->v[i + 1] - a) * frac;
  }
  float Next() {
    const float value = At(phase);
    phase += step;
    return value;
  }
};

// Per-sample factor of an exponential decay with this time constant.
float DecayFactor(double seconds) {
  return static_cast<float>(std::exp(-1.0 / (seconds * kRate)));
}

// Envelopes move once per block and ramp linearly inside it, which keeps the per-sample loops free
// of floating-point recurrences.
constexpr int64_t kBlock = 64;

constexpr std::array<float, kBlock> kRamp = [] {
  std::array<float, kBlock> r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<float>(i);
  return r;
}();

// An exponential approach to a target level.
struct Glide {
  float level = 0;
  float target = 0;
  float keep = 0;
  float keepBlock = 0;

  Glide(float start, float goal, double seconds) : level(start) { Towards(goal, seconds); }
  void Towards(float goal, double seconds) {
    target = goal;
    keep = DecayFactor(seconds);
    keepBlock = std::pow(keep, static_cast<float>(kBlock));
  }
  // Moves `count` samples on; returns the new level.
  float Advance(int64_t count) {
    const float factor = count == kBlock ? keepBlock : std::pow(keep, static_cast<float>(count));
    level = target + (level - target) * factor;
    return level;
  }
};

// A glide's start level and per-sample slope over the next `count` samples.
struct Segment {
  float start;
  float slope;
  float At(size_t j) const { return start + slope * kRamp[j]; }
};
Segment Advance(Glide& glide, int64_t count) {
  const float start = glide.level;
  return {start, (glide.Advance(count) - start) / static_cast<float>(count)};
}

// Deterministic noise, seeded per note.
struct Noise {
  uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
};

// How long each instrument keeps sounding after the note is let go (or after it starts, for drums):
// about five time constants of its release, where it has fallen below 1% of its level.
double TailSeconds(Instrument instrument) {
  switch (instrument) {
    case Instrument::Pluck:
      return 0.3;
    case Instrument::Bell:
      return 2.0;
    case Instrument::Lead:
      return 0.45;
    case Instrument::Pad:
      return 2.5;
    case Instrument::Organ:
      return 0.23;
    case Instrument::Bass:
      return 0.18;
    case Instrument::Kick:
      return 0.6;
    case Instrument::Snare:
      return 0.35;
    case Instrument::Hat:
      return 0.12;
    case Instrument::OpenHat:
      return 0.6;
  }
  return 0.5;
}

bool IsDrum(Instrument instrument) {
  return instrument == Instrument::Kick || instrument == Instrument::Snare ||
         instrument == Instrument::Hat || instrument == Instrument::OpenHat;
}

// Mix levels, chosen so the parts sit together before the master levelling.
float MixGain(Instrument instrument) {
  switch (instrument) {
    case Instrument::Pluck:
      return 0.30f;
    case Instrument::Bell:
      return 0.26f;
    case Instrument::Lead:
      return 0.22f;
    case Instrument::Pad:
      return 0.09f;
    case Instrument::Organ:
      return 0.10f;
    case Instrument::Bass:
      return 0.42f;
    case Instrument::Kick:
      return 0.75f;
    case Instrument::Snare:
      return 0.34f;
    case Instrument::Hat:
      return 0.12f;
    case Instrument::OpenHat:
      return 0.08f;
  }
  return 0.2f;
}

float EchoSend(Instrument instrument) {
  switch (instrument) {
    case Instrument::Pluck:
      return 0.35f;
    case Instrument::Bell:
      return 0.4f;
    case Instrument::Lead:
      return 0.3f;
    default:
      return 0;
  }
}

double PitchHz(int pitch) {
  return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// Fade-in of each instrument's notes, so none starts on a step.
double AttackSeconds(Instrument instrument) {
  switch (instrument) {
    case Instrument::Pluck:
      return 0.004;
    case Instrument::Bell:
      return 0.002;
    case Instrument::Bass:
      return 0.003;
    case Instrument::Kick:
      return 0.001;
    case Instrument::Snare:
      return 0.0008;
    case Instrument::Hat:
    case Instrument::OpenHat:
      return 0.0005;
    default:
      return 0;  // these swell in on their own envelope
  }
}

// The loop being mixed, one buffer per channel so the adding loops stay simple enough to vectorise.
// Everything added wraps past the end to the start.
struct LoopMix {
  explicit LoopMix(int64_t frames)
      : length(frames),
        left(static_cast<size_t>(frames), 0.0f),
        right(static_cast<size_t>(frames), 0.0f) {}

  // Calls add(offset into the source, destination frame, count) for each unbroken stretch.
  template <typename Add>
  void Wrapped(int64_t start, int64_t n, Add add) {
    int64_t pos = start % length;
    int64_t done = 0;
    while (done < n) {
      const int64_t chunk = std::min(n - done, length - pos);
      add(done, pos, chunk);
      done += chunk;
      pos = 0;
    }
  }

  void Add(int64_t start, const float* src, int64_t n, float gainLeft, float gainRight) {
    Wrapped(start, n, [&](int64_t from, int64_t to, int64_t count) {
      float* __restrict l = left.data() + to;
      float* __restrict r = right.data() + to;
      const float* __restrict x = src + from;
      for (int64_t i = 0; i < count; ++i) {
        l[i] += x[i] * gainLeft;
        r[i] += x[i] * gainRight;
      }
    });
  }

  int64_t length;
  std::vector<float> left;
  std::vector<float> right;
};

void AddWrappedMono(std::vector<float>& mono, int64_t start, const float* src, int64_t n,
                    float gain) {
  const auto length = static_cast<int64_t>(mono.size());
  int64_t pos = start % length;
  int64_t done = 0;
  while (done < n) {
    const int64_t chunk = std::min(n - done, length - pos);
    float* __restrict dst = mono.data() + pos;
    const float* __restrict x = src + done;
    for (int64_t i = 0; i < chunk; ++i) dst[i] += x[i] * gain;
    done += chunk;
    pos = 0;
  }
}

constexpr float kCyclesPerRadian = static_cast<float>(1.0 / kTau);

// Each instrument keeps its state between blocks, so a note can be made a block at a time as the
// music plays. Fill makes `count` frames; `afterRelease` once the note has been let go.

// Two-operator FM: the modulator's depth (in radians) follows `index`, the output follows `amp`.
struct FmVoice {
  FmVoice(double hz, double ratio, Glide a, Glide i, double release)
      : carrier{&Sine(), 0, PhaseStep(hz)},
        modulator{&Sine(), 0, PhaseStep(hz * ratio)},
        amp(a),
        index(i),
        releaseSeconds(release) {}
  void Fill(float* out, int64_t count, bool afterRelease) {
    if (afterRelease && !released) {
      released = true;
      amp.Towards(0, releaseSeconds);
    }
    const Segment a = Advance(amp, count);
    const Segment depth = Advance(index, count);
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
      const float mod = modulator.Next() * depth.At(j) * kCyclesPerRadian;
      out[j] = carrier.At(carrier.phase + PhaseOffset(mod)) * a.At(j);
      carrier.phase += carrier.step;
    }
  }
  Osc carrier, modulator;
  Glide amp, index;
  double releaseSeconds;
  bool released = false;
};

// Bright at the attack, mellowing as the modulation dies away faster than the note.
FmVoice Pluck(double hz) {
  return {hz, 2.0, Glide(1, 0, 0.45), Glide(2.6f, 0.4f, 0.12), 0.06};
}
// A non-integer ratio puts the partials between the harmonics, which is what sounds like metal.
FmVoice Bell(double hz) {
  return {hz, 3.5, Glide(1, 0, 1.1), Glide(1.95f, 0.15f, 0.5), 0.4};
}

struct LeadVoice {
  explicit LeadVoice(double hz) : baseStep(static_cast<double>(PhaseStep(hz))) {}
  void Fill(float* out, int64_t count, bool afterRelease) {
    if (afterRelease && !released) {
      released = true;
      swell.Towards(0, 0.09);
    }
    const float wobble = depth.Advance(count) * vibrato.At(vibrato.phase);
    vibrato.phase += count == kBlock ? vibratoBlock : vibrato.step * static_cast<uint32_t>(count);
    carrier.step = modulator.step = static_cast<uint32_t>(baseStep * (1.0 + wobble));
    const float a0 = swell.level;
    const float a1 = swell.Advance(count);
    const float l0 = level.level;
    const float l1 = level.Advance(count);
    const auto frames = static_cast<float>(count);
    const Segment index{0.9f + 0.6f * l0, 0.6f * (l1 - l0) / frames};
    const Segment gain{a0 * l0, (a1 * l1 - a0 * l0) / frames};
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
      const float mod = modulator.Next() * index.At(j) * kCyclesPerRadian;
      out[j] = carrier.At(carrier.phase + PhaseOffset(mod)) * gain.At(j);
      carrier.phase += carrier.step;
    }
  }
  double baseStep;
  Osc carrier{&Sine(), 0, 0};
  Osc modulator{&Sine(), 0, 0};
  Osc vibrato{&Sine(), 0, PhaseStep(5.5)};
  uint32_t vibratoBlock = vibrato.step * static_cast<uint32_t>(kBlock);
  Glide swell{0, 1, 0.015};
  Glide level{1, 0.75f, 0.3};
  // The vibrato creeps in, as a player leans into a long note.
  Glide depth{0, 0.004f, 0.4};
  bool released = false;
};

struct PadVoice {
  // The seed sets the starting phase, so the two voices of a pad note do not start in step.
  PadVoice(double hz, uint32_t seed) : osc{&Warm(), seed, PhaseStep(hz)} {}
  void Fill(float* out, int64_t count, bool afterRelease) {
    if (afterRelease && !released) {
      released = true;
      amp.Towards(0, 0.5);
    }
    const Segment a = Advance(amp, count);
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) out[j] = osc.Next() * a.At(j);
  }
  Osc osc;
  Glide amp{0, 1, 0.35};
  bool released = false;
};

struct OrganVoice {
  explicit OrganVoice(double hz) : osc{&Drawbars(), 0, PhaseStep(hz)} {}
  void Fill(float* out, int64_t count, bool afterRelease) {
    if (afterRelease && !released) {
      released = true;
      amp.Towards(0, 0.045);
    }
    const float wobble = 0.94f + 0.06f * tremolo.At(tremolo.phase);
    tremolo.phase += tremolo.step * static_cast<uint32_t>(count);
    Segment a = Advance(amp, count);
    a.start *= wobble;
    a.slope *= wobble;
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) out[j] = osc.Next() * a.At(j);
  }
  Osc osc;
  Osc tremolo{&Sine(), 0, PhaseStep(5.8)};
  Glide amp{0, 1, 0.008};
  bool released = false;
};

struct BassVoice {
  explicit BassVoice(double hz)
      : body{&BassWave(), 0, PhaseStep(hz)}, sub{&Sine(), 0, PhaseStep(hz)} {}
  void Fill(float* out, int64_t count, bool afterRelease) {
    if (afterRelease && !released) {
      released = true;
      amp.Towards(0, 0.035);
    }
    const Segment a = Advance(amp, count);
    const Segment b = Advance(bright, count);
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
      out[j] = (sub.Next() * 0.6f + body.Next() * b.At(j)) * a.At(j);
    }
  }
  Osc body, sub;
  Glide amp{1, 0.7f, 0.25};
  // The harmonics fade faster than the note: a round bass with a little bite at the start.
  Glide bright{1.0f, 0.25f, 0.08};
  bool released = false;
};

struct KickVoice {
  void Fill(float* out, int64_t count, bool) {
    osc.step = PhaseStep(48.0 + sweep.level);
    sweep.Advance(count);
    const Segment a = Advance(amp, count);
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) out[j] = osc.Next() * a.At(j);
  }
  Osc osc{&Sine(), 0, 0};
  Glide amp{1, 0, 0.2};
  Glide sweep{120, 0, 0.035};
};

struct SnareVoice {
  explicit SnareVoice(uint32_t seed) : noise{seed | 1u} {}
  void Fill(float* out, int64_t count, bool) {
    const Segment r = Advance(rattle, count);
    const Segment b = Advance(body, count);
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
      const float n = noise.Next();
      out[j] =
          (n - 0.6f * previous) * r.At(j) + tone.Next() * b.At(j);  // tilted up: crack, not hiss
      previous = n;
    }
  }
  Noise noise;
  Osc tone{&Sine(), 0, PhaseStep(190.0)};
  Glide rattle{1, 0, 0.07};
  Glide body{0.8f, 0, 0.03};
  float previous = 0;
};

struct HatVoice {
  HatVoice(uint32_t seed, double ring) : noise{seed | 1u}, amp(1, 0, ring) {}
  void Fill(float* out, int64_t count, bool) {
    const Segment a = Advance(amp, count);
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
      const float n = noise.Next();
      out[j] = (n - previous) * 0.5f * a.At(j);  // a first difference leaves mostly the top octave
      previous = n;
    }
  }
  Noise noise;
  Glide amp;
  float previous = 0;
};

using InstrumentState = std::variant<FmVoice, LeadVoice, PadVoice, OrganVoice, BassVoice, KickVoice,
                                     SnareVoice, HatVoice>;

InstrumentState MakeInstrument(Instrument instrument, double hz, uint32_t seed) {
  switch (instrument) {
    case Instrument::Pluck:
      return Pluck(hz);
    case Instrument::Bell:
      return Bell(hz);
    case Instrument::Lead:
      return LeadVoice(hz);
    case Instrument::Pad:
      return PadVoice(hz, seed);
    case Instrument::Organ:
      return OrganVoice(hz);
    case Instrument::Bass:
      return BassVoice(hz);
    case Instrument::Kick:
      return KickVoice();
    case Instrument::Snare:
      return SnareVoice(seed);
    case Instrument::Hat:
      return HatVoice(seed, 0.02);
    case Instrument::OpenHat:
      return HatVoice(seed, 0.14);
  }
  return KickVoice();
}

// One voice of a note as the score places it: where it starts in the loop, how long it sounds
// and how it is shaped and placed in the mix.
struct PlannedVoice {
  int64_t at;  // first frame in the loop
  int64_t n;   // frames it sounds, tail included
  int64_t held;
  int64_t attack;
  int64_t fade;
  float left;
  float right;
  float echo;
  double hz;
  uint32_t seed;
  Instrument instrument;
};

// A note's samples a block at a time: blocks of at most kBlock frames, none of which straddles the
// moment the note is let go, each already shaped by the note's fade-in and by a short fade-out at
// the very end of its tail (so it never starts or stops on a step).
class NoteVoice {
 public:
  explicit NoteVoice(const PlannedVoice& v)
      : v_(&v), state_(MakeInstrument(v.instrument, v.hz, v.seed)) {}
  bool Done() const { return next_ >= v_->n; }
  // Fills `block`; returns the note frame of its first sample and sets `count`.
  int64_t NextBlock(float* block, int64_t& count) {
    const int64_t first = next_;
    int64_t end = std::min(first + kBlock, v_->n);
    if (first < v_->held) end = std::min(end, v_->held);
    count = end - first;
    std::visit([&](auto& s) { s.Fill(block, count, first >= v_->held); }, state_);
    if (first < v_->attack || end > v_->n - v_->fade) {
      for (int64_t j = 0; j < count; ++j) {
        const int64_t frame = first + j;
        if (frame < v_->attack)
          block[j] *= static_cast<float>(frame) / static_cast<float>(v_->attack);
        if (frame >= v_->n - v_->fade)
          block[j] *= static_cast<float>(v_->n - 1 - frame) / static_cast<float>(v_->fade);
      }
    }
    next_ = end;
    return first;
  }

 private:
  const PlannedVoice* v_;
  InstrumentState state_;
  int64_t next_ = 0;
};

// Constant-power pan.
std::pair<float, float> PanGains(float pan) {
  const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kTau / 8;
  return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

// Swing moves the off-beat eighth later and squeezes the second half of the beat to fit.
double SwungBeat(double beat, double swing) {
  if (swing == 0) return beat;
  const double whole = std::floor(beat);
  const double f = beat - whole;
  const double mid = 0.5 + swing;
  return whole + (f < 0.5 ? f * mid / 0.5 : mid + (f - 0.5) * (1.0 - mid) / 0.5);
}

int64_t BeatFrame(const Score& score, double beat) {
  return std::llround(SwungBeat(beat, score.swing) * 60.0 / score.bpm * kRate);
}

// Every voice of every note, in score order: the order their samples are added in, which the
// streamed loop keeps so it adds the same floats in the same order.
std::vector<PlannedVoice> PlanVoices(const Score& score, int64_t loop) {
  std::vector<PlannedVoice> voices;
  uint32_t noteIndex = 0;
  for (const NoteEvent& note : score.notes) {
    ++noteIndex;
    const int64_t start = BeatFrame(score, note.beat);
    const int64_t held =
        IsDrum(note.instrument)
            ? 0
            : std::max<int64_t>(1, BeatFrame(score, note.beat + note.length) - start);
    const int64_t n = held + static_cast<int64_t>(TailSeconds(note.instrument) * kRate);
    const uint32_t seed = noteIndex * 2654435761u;
    const float gain = MixGain(note.instrument) * note.velocity;
    PlannedVoice v{((start % loop) + loop) % loop,
                   n,
                   held,
                   std::min(n, static_cast<int64_t>(AttackSeconds(note.instrument) * kRate)),
                   std::min(n, static_cast<int64_t>(0.005 * kRate)),
                   0,
                   0,
                   gain * EchoSend(note.instrument),
                   PitchHz(note.pitch),
                   seed,
                   note.instrument};
    if (note.instrument == Instrument::Pad) {
      // Two voices a few cents apart, one each side: the slow beating between them is the warmth.
      for (int side = -1; side <= 1; side += 2) {
        std::tie(v.left, v.right) = PanGains(note.pan + 0.55f * static_cast<float>(side));
        v.left *= gain;
        v.right *= gain;
        v.hz = PitchHz(note.pitch) * std::pow(2.0, 7.0 * side / 1200.0);
        v.seed = side < 0 ? seed : seed ^ 0x9e3779b9u;
        voices.push_back(v);
      }
      continue;
    }
    std::tie(v.left, v.right) = PanGains(note.pan);
    v.left *= gain;
    v.right *= gain;
    voices.push_back(v);
  }
  return voices;
}

int64_t EchoDelay(const Score& score) {
  return std::llround(score.echoBeats * 60.0 / score.bpm * kRate);
}

// The echo's send in 16-bit steps of 1/8192: its rounding lies below the output's own once the
// repeats' gains have scaled it, and a reader's history of the last seconds takes half the room.
// The whole-loop render rounds its send the same way, so both play the same samples.
int16_t SendStep(float x) {
  constexpr float kShift = 12582912.0f;  // as in ToPcm
  const float scaled = std::clamp(x * 8192.0f, -32767.0f, 32767.0f);
  return static_cast<int16_t>(static_cast<int32_t>(scaled + kShift) - static_cast<int32_t>(kShift));
}
float FromSendStep(int16_t step) {
  return static_cast<float>(step) * (1.0f / 8192.0f);
}

// Peaks above the knee bend smoothly towards the ceiling, so nothing reaches full scale.
float SoftLimit(float x) {
  constexpr float kKnee = 0.6f;
  constexpr float kCeiling = 0.97f;
  const float a = std::abs(x);
  if (a <= kKnee) return x;
  const float bent = kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee));
  return x < 0 ? -bent : bent;
}

// Rounds to the nearest step: adding 1.5 * 2^23 leaves a float whose fraction bits are gone, so the
// cast truncates nothing. A library call per sample would cost more than the limiter.
int16_t ToPcm(float x) {
  constexpr float kShift = 12582912.0f;
  return static_cast<int16_t>(static_cast<int32_t>(x * 32767.0f + kShift) -
                              static_cast<int32_t>(kShift));
}

// Four repeats in one pass over the loop: the loop is cut where a repeat's source wraps, so inside
// each stretch every repeat reads straight through the send.
void AddEcho(LoopMix& mix, const std::vector<float>& send, int64_t delay, float feedback) {
  const int64_t loop = mix.length;
  constexpr int kTaps = 4;
  std::array<int64_t, kTaps> offset{};
  std::array<float, kTaps> left{};
  std::array<float, kTaps> right{};
  float gain = 1;
  for (size_t k = 0; k < kTaps; ++k) {
    gain *= feedback;
    offset[k] = (static_cast<int64_t>(k + 1) * delay) % loop;
    left[k] = gain * (k % 2 == 0 ? 0.9f : 0.3f);
    right[k] = gain * (k % 2 == 0 ? 0.3f : 0.9f);
  }
  std::array<int64_t, kTaps + 2> cuts{0, loop};
  std::copy(offset.begin(), offset.end(), cuts.begin() + 2);
  std::sort(cuts.begin(), cuts.end());
  for (size_t c = 0; c + 1 < cuts.size(); ++c) {
    const int64_t begin = cuts[c];
    const int64_t end = cuts[c + 1];
    if (begin == end) continue;
    std::array<const float*, kTaps> from{};
    for (size_t k = 0; k < kTaps; ++k)
      from[k] = send.data() + (begin - offset[k] + (begin < offset[k] ? loop : 0));
    float* __restrict l = mix.left.data() + begin;
    float* __restrict r = mix.right.data() + begin;
    for (int64_t i = 0; i < end - begin; ++i) {
      const float a = from[0][i], b = from[1][i], c2 = from[2][i], d = from[3][i];
      l[i] += a * left[0] + b * left[1] + c2 * left[2] + d * left[3];
      r[i] += a * right[0] + b * right[1] + c2 * right[2] + d * right[3];
    }
  }
}

// Every track comes out at about the same loudness, so a cross-fade neither jumps nor dips.
float MasterLevel(double sumSquares, float peak, int64_t loop) {
  const double rms = std::sqrt(sumSquares / static_cast<double>(2 * loop));
  constexpr double kTargetRms = 0.14;
  constexpr double kMostPeak = 1.3;  // how far past full scale the limiter may be asked to bend
  return rms > 0 ? static_cast<float>(std::min(kTargetRms / rms, kMostPeak / peak)) : 0.0f;
}

constexpr int kEchoTaps = 4;

// A score prepared once for streaming; every reader of it shares this.
struct StreamPlan {
  int64_t loop = 0;
  int64_t delay = 0;
  std::array<int64_t, kEchoTaps> offset{};
  std::array<float, kEchoTaps> tapLeft{};
  std::array<float, kEchoTaps> tapRight{};
  std::vector<PlannedVoice> voices;
  std::vector<uint32_t> byStart;  // voice indices by their first frame in the loop
  int64_t warmUp = 0;             // frames a reader plays silently before frame 0
  int64_t sendFrames = 0;         // echo history kept: what the furthest repeat reads back
  size_t mostActive = 0;          // voices sounding at once, at most
  float level = 0;
};

// The loop played from its start, round and round: the same notes added in the same order as
// RenderScore adds them, into a short stretch instead of the whole loop. Before frame 0 it plays
// the end of the loop silently, so the notes and echoes that ring over the loop point are there.
class LoopReader final : public engine::ClipReader {
 public:
  static constexpr int64_t kChunk = 256;

  // A copy has the same room for sounding notes, so it never grows on the audio thread.
  LoopReader(const LoopReader& other)
      : plan_(other.plan_),
        send_(other.send_),
        left_(other.left_),
        right_(other.right_),
        t_(other.t_),
        cycleStart_(other.cycleStart_),
        cursor_(other.cursor_),
        pos_(other.pos_),
        have_(other.have_),
        mostSounding_(other.mostSounding_) {
    active_.reserve(plan_->mostActive + 1);
    active_ = other.active_;
  }
  LoopReader& operator=(const LoopReader&) = delete;

  explicit LoopReader(std::shared_ptr<const StreamPlan> plan)
      : plan_(std::move(plan)), send_(static_cast<size_t>(plan_->sendFrames), 0) {
    active_.reserve(plan_->mostActive + 1);
    t_ = -plan_->warmUp;
    cycleStart_ =
        (t_ >= 0 ? t_ / plan_->loop : -((-t_ + plan_->loop - 1) / plan_->loop)) * plan_->loop;
    const auto& order = plan_->byStart;
    cursor_ = static_cast<size_t>(
        std::lower_bound(order.begin(), order.end(), t_ - cycleStart_,
                         [this](uint32_t i, int64_t at) { return plan_->voices[i].at < at; }) -
        order.begin());
    WrapCursor();
    while (t_ < 0) Mix(std::min(kChunk, -t_));
  }

  void Read(int16_t* out, int frames) override {
    for (int done = 0; done < frames;) {
      if (pos_ == have_) {
        Mix(kChunk);
        have_ = kChunk;
        pos_ = 0;
      }
      const int64_t take = std::min<int64_t>(frames - done, have_ - pos_);
      for (int64_t i = 0; i < take; ++i) {
        out[2 * (done + i)] = ToPcm(SoftLimit(left_[static_cast<size_t>(pos_ + i)] * plan_->level));
        out[2 * (done + i) + 1] =
            ToPcm(SoftLimit(right_[static_cast<size_t>(pos_ + i)] * plan_->level));
      }
      pos_ += take;
      done += static_cast<int>(take);
    }
  }

  // The next `count` (at most kChunk) frames of the mix, before levelling, into Left() and Right().
  void Mix(int64_t count) {
    assert(count <= kChunk);  // the echo history holds one stretch beyond the furthest repeat
    Activate(count);
    mostSounding_ = std::max(mostSounding_, active_.size());
    std::fill_n(left_.begin(), count, 0.0f);
    std::fill_n(right_.begin(), count, 0.0f);
    std::fill_n(sendNow_.begin(), count, 0.0f);
    for (Active& a : active_) Play(a, count);
    std::erase_if(
        active_, [&](const Active& a) { return a.start + plan_->voices[a.index].n <= t_ + count; });
    ForSendSpans(SendIndex(t_), count, [&](int64_t into, int64_t skip, int64_t n) {
      for (int64_t i = 0; i < n; ++i)
        send_[static_cast<size_t>(into + i)] = SendStep(sendNow_[static_cast<size_t>(skip + i)]);
    });
    if (plan_->delay > 0) {
      const StreamPlan& p = *plan_;
      const int64_t size = p.sendFrames;
      std::array<int64_t, kEchoTaps> tap{};
      for (size_t k = 0; k < kEchoTaps; ++k) tap[k] = SendIndex(t_ - p.offset[k]);
      for (int64_t i = 0; i < count; ++i) {
        const float a = FromSendStep(send_[static_cast<size_t>(tap[0])]);
        const float b = FromSendStep(send_[static_cast<size_t>(tap[1])]);
        const float c2 = FromSendStep(send_[static_cast<size_t>(tap[2])]);
        const float d = FromSendStep(send_[static_cast<size_t>(tap[3])]);
        for (int64_t& t : tap) t = t + 1 == size ? 0 : t + 1;
        left_[static_cast<size_t>(i)] +=
            a * p.tapLeft[0] + b * p.tapLeft[1] + c2 * p.tapLeft[2] + d * p.tapLeft[3];
        right_[static_cast<size_t>(i)] +=
            a * p.tapRight[0] + b * p.tapRight[1] + c2 * p.tapRight[2] + d * p.tapRight[3];
      }
    }
    t_ += count;
  }
  const float* Left() const { return left_.data(); }
  const float* Right() const { return right_.data(); }
  // The most notes that have sounded in one stretch so far.
  size_t MostSounding() const { return mostSounding_; }

 private:
  struct Active {
    uint32_t index;
    int64_t start;  // the frame its note starts, on the reader's clock
    NoteVoice voice;
    int64_t blockFirst = 0;
    int64_t blockCount = 0;
    std::array<float, kBlock> block{};
  };

  // Where frame f lies in the echo history, which holds the last sendFrames frames.
  int64_t SendIndex(int64_t f) const {
    const int64_t r = f % plan_->sendFrames;
    return r < 0 ? r + plan_->sendFrames : r;
  }
  // Calls add(history index, offset into the stretch, count) for the one or two unbroken runs of
  // `n` frames of history from index `at`.
  template <typename Add>
  void ForSendSpans(int64_t at, int64_t n, Add add) const {
    const int64_t first = std::min(n, plan_->sendFrames - at);
    add(at, int64_t{0}, first);
    if (first < n) add(int64_t{0}, first, n - first);
  }

  void WrapCursor() {
    if (cursor_ < plan_->byStart.size()) return;
    cursor_ = 0;
    cycleStart_ += plan_->loop;
  }

  // Starts the notes that begin before the end of this stretch, kept in score order; a note
  // whose tail still rings from the last time round goes after its new start, as RenderScore
  // adds the wrapped tail after the note's start.
  void Activate(int64_t count) {
    while (!plan_->byStart.empty()) {
      const uint32_t index = plan_->byStart[cursor_];
      const int64_t start = cycleStart_ + plan_->voices[index].at;
      if (start >= t_ + count) break;
      const auto at = std::lower_bound(active_.begin(), active_.end(), index,
                                       [](const Active& a, uint32_t i) { return a.index < i; });
      active_.insert(at, Active{index, start, NoteVoice(plan_->voices[index])});
      ++cursor_;
      WrapCursor();
    }
  }

  void Play(Active& a, int64_t count) {
    const PlannedVoice& v = plan_->voices[a.index];
    const int64_t to = std::min(t_ + count, a.start + v.n);
    for (int64_t f = std::max(t_, a.start); f < to;) {
      const int64_t frame = f - a.start;
      if (frame >= a.blockFirst + a.blockCount)
        a.blockFirst = a.voice.NextBlock(a.block.data(), a.blockCount);
      const int64_t take = std::min(to - f, a.blockFirst + a.blockCount - frame);
      const float* x = a.block.data() + (frame - a.blockFirst);
      float* l = left_.data() + (f - t_);
      float* r = right_.data() + (f - t_);
      for (int64_t i = 0; i < take; ++i) {
        l[i] += x[i] * v.left;
        r[i] += x[i] * v.right;
      }
      if (v.echo > 0) {
        float* __restrict s = sendNow_.data() + (f - t_);
        for (int64_t i = 0; i < take; ++i) s[i] += x[i] * v.echo;
      }
      f += take;
    }
  }

  std::shared_ptr<const StreamPlan> plan_;
  std::vector<int16_t> send_;            // the echo's send over the last sendFrames frames
  std::array<float, kChunk> sendNow_{};  // this stretch's send, on its way into send_
  std::vector<Active> active_;
  std::array<float, kChunk> left_{};
  std::array<float, kChunk> right_{};
  int64_t t_ = 0;
  int64_t cycleStart_ = 0;
  size_t cursor_ = 0;
  int64_t pos_ = 0, have_ = 0;
  size_t mostSounding_ = 0;
};

// Made with one reader warmed up at frame 0, off the frame loop, which the first start takes
// over. After that the stream keeps only the plan: a reader held for a track that is not about to
// play would be its echo history (up to most of a megabyte) for nothing. WarmUp makes another
// before a track plays again; a start without one warms up on the spot. Where nothing can warm
// up off the frame loop (a browser), the stream keeps its reader and hands out copies instead.
class ScoreStream final : public engine::ClipStream {
 public:
  explicit ScoreStream(std::shared_ptr<const StreamPlan> plan)
      : plan_(std::move(plan)), warm_(std::make_unique<LoopReader>(plan_)) {}
  std::unique_ptr<engine::ClipReader> Open() const override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (warm_ && keep_) return std::make_unique<LoopReader>(*warm_);
      if (warm_) return std::move(warm_);
    }
    return std::make_unique<LoopReader>(plan_);
  }
  void KeepWarm() const {
    WarmUp();
    std::lock_guard<std::mutex> lock(mutex_);
    keep_ = true;
  }
  bool IsWarm() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return warm_ != nullptr;
  }
  void WarmUp() const {
    if (IsWarm()) return;
    auto reader = std::make_unique<LoopReader>(plan_);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!warm_) warm_ = std::move(reader);
  }

 private:
  std::shared_ptr<const StreamPlan> plan_;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<LoopReader> warm_;
  mutable bool keep_ = false;
};

}  // namespace

int64_t LoopFrames(const Score& score) {
  return std::llround(score.bars * score.beatsPerBar * 60.0 / score.bpm * kRate);
}

engine::ClipPtr RenderScore(const Score& score) {
  const int64_t loop = LoopFrames(score);
  assert(loop > 0);
  LoopMix mix(loop);
  std::vector<float> send(static_cast<size_t>(loop), 0.0f);

  const std::vector<PlannedVoice> voices = PlanVoices(score, loop);
  std::array<float, kBlock> block;
  for (const PlannedVoice& v : voices) {
    // A note never needs more than one block of memory, so everything stays in the nearest cache
    // however long the note rings.
    for (NoteVoice note(v); !note.Done();) {
      int64_t count = 0;
      const int64_t first = note.NextBlock(block.data(), count);
      mix.Add(v.at + first, block.data(), count, v.left, v.right);
      if (v.echo > 0) AddWrappedMono(send, v.at + first, block.data(), count, v.echo);
    }
  }

  // Ping-pong echo from the send: a few repeats, each quieter and on the other side. Read
  // circularly, so the repeats of the last notes land at the start of the loop.
  const int64_t delay = EchoDelay(score);
  if (delay > 0) {
    for (float& x : send) x = FromSendStep(SendStep(x));
    AddEcho(mix, send, delay, score.echoFeedback);
  }
  // Handed back before the clip is allocated, so a whole render peaks lower.
  send = {};

  // Every track comes out at about the same loudness, so a cross-fade neither jumps nor dips.
  double sumSquares = 0;
  float peak = 0;
  for (const std::vector<float>* channel : {&mix.left, &mix.right}) {
    for (float s : *channel) {
      sumSquares += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(s));
    }
  }
  const float level = MasterLevel(sumSquares, peak, loop);

  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = score.name;
  clip->sampleRate = kMusicSampleRate;
  clip->channels = 2;
  clip->samples.resize(static_cast<size_t>(2 * loop));
  for (size_t i = 0; i < static_cast<size_t>(loop); ++i) {
    clip->samples[2 * i] = ToPcm(SoftLimit(mix.left[i] * level));
    clip->samples[2 * i + 1] = ToPcm(SoftLimit(mix.right[i] * level));
  }
  return clip;
}

}  // namespace railslide

namespace railslide {

namespace {

// Everything of a stream but its level.
std::shared_ptr<StreamPlan> PlanStream(const Score& score) {
  auto plan = std::make_shared<StreamPlan>();
  StreamPlan& p = *plan;
  p.loop = LoopFrames(score);
  assert(p.loop > 0);
  p.voices = PlanVoices(score, p.loop);
  p.byStart.resize(p.voices.size());
  for (uint32_t i = 0; i < p.byStart.size(); ++i) p.byStart[i] = i;
  std::stable_sort(p.byStart.begin(), p.byStart.end(),
                   [&](uint32_t a, uint32_t b) { return p.voices[a].at < p.voices[b].at; });
  int64_t longest = 0;
  for (const PlannedVoice& v : p.voices) longest = std::max(longest, v.n);
  p.delay = EchoDelay(score);
  int64_t furthest = 0;
  if (p.delay > 0) {
    float gain = 1;
    for (size_t k = 0; k < kEchoTaps; ++k) {
      gain *= score.echoFeedback;
      p.offset[k] = (static_cast<int64_t>(k + 1) * p.delay) % p.loop;
      p.tapLeft[k] = gain * (k % 2 == 0 ? 0.9f : 0.3f);
      p.tapRight[k] = gain * (k % 2 == 0 ? 0.3f : 0.9f);
      furthest = std::max(furthest, p.offset[k]);
    }
  }
  p.warmUp = longest + furthest;
  // A stretch's repeats read back at most `furthest` frames from its own frames.
  p.sendFrames = furthest + LoopReader::kChunk;
  // Room for every voice at once until a pass over the loop has counted the most that sound.
  p.mostActive = p.voices.size();
  return plan;
}

// The level needs the whole loop: play it through twice without keeping it, left channel then
// right, summing in the order RenderScore sums. Also counts the most voices sounding at once.
ScoreFacts Measure(const std::shared_ptr<const StreamPlan>& plan) {
  double sumSquares = 0;
  float peak = 0;
  size_t mostActive = 0;
  for (int channel = 0; channel < 2; ++channel) {
    LoopReader reader(plan);
    for (int64_t t = 0; t < plan->loop; t += LoopReader::kChunk) {
      const int64_t count = std::min(LoopReader::kChunk, plan->loop - t);
      reader.Mix(count);
      mostActive = std::max(mostActive, reader.MostSounding());
      const float* x = channel == 0 ? reader.Left() : reader.Right();
      for (int64_t i = 0; i < count; ++i) {
        sumSquares += static_cast<double>(x[i]) * x[i];
        peak = std::max(peak, std::abs(x[i]));
      }
    }
  }
  return {MasterLevel(sumSquares, peak, plan->loop), mostActive};
}

engine::ClipPtr StreamClip(const Score& score, std::shared_ptr<StreamPlan> plan) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = score.name;
  clip->sampleRate = kMusicSampleRate;
  clip->channels = 2;
  clip->streamFrames = plan->loop;
  clip->stream = std::make_shared<ScoreStream>(std::move(plan));
  return clip;
}

const ScoreStream* AsScoreStream(const engine::AudioClip& clip) {
  return dynamic_cast<const ScoreStream*>(clip.stream.get());
}

}  // namespace

bool ReadyToStart(const engine::AudioClip& clip) {
  const ScoreStream* stream = AsScoreStream(clip);
  return !stream || stream->IsWarm();
}

void WarmUpStream(const engine::AudioClip& clip) {
  if (const ScoreStream* stream = AsScoreStream(clip)) stream->WarmUp();
}

void KeepStreamWarm(const engine::AudioClip& clip) {
  if (const ScoreStream* stream = AsScoreStream(clip)) stream->KeepWarm();
}

ScoreFacts MeasureScore(const Score& score) {
  return Measure(PlanStream(score));
}

engine::ClipPtr StreamScore(const Score& score) {
  return StreamScore(score, MeasureScore(score));
}

engine::ClipPtr StreamScore(const Score& score, const ScoreFacts& facts) {
  std::shared_ptr<StreamPlan> plan = PlanStream(score);
  plan->level = facts.level;
  plan->mostActive = facts.mostSounding;
  return StreamClip(score, std::move(plan));
}

}  // namespace railslide
