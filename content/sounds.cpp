// Tiny additive and noise synthesis; every clip is 44.1 kHz mono, built once.
#include "content/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/framework/sound_player.h"

namespace railslide::sounds {
namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.2831853f;

// A repeatable noise source, so a clip is the same on every run.
struct Noise {
  // SwipeClip and CartMovementClip each make their own Noise, so neither clip depends on how many
  // values the other drew.
  uint32_t state = 0x1234567u;
  float Next() {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
    state = state * 1664525u + 1013904223u;
    // Keeps the top 24 bits, which a float holds exactly, and maps 0..16777215 onto -1 up to just
    // below 1.
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

// Mono: the mixer plays one channel on both sides, and the same sample twice would only double
// what the sound bank holds for as long as the game runs.
std::shared_ptr<engine::AudioClip> Make(const char* name, int frames) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->channels = 1;
  clip->samples.resize(static_cast<size_t>(frames));
  return clip;
}

int16_t Pcm(float s) {
  return static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 32000.0f);
}

}  // namespace

engine::ClipPtr SwipeClip() {
  const int n = kRate * 18 / 100;
  auto clip = Make("swipeClip", n);
  Noise noise;
  float low = 0;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    // Band-limited noise swelling and fading: a soft whoosh of wood on wood.
    low += (noise.Next() - low) * (0.05f + 0.25f * t);
    const float env = std::sin(t * 3.14159f) * (1 - t * 0.5f);
    const float knock = i < kRate / 40 ? std::sin(kTau * 180.0f * static_cast<float>(i) / kRate) *
                                             (1 - static_cast<float>(i) / (kRate / 40.0f))
                                       : 0;
    clip->samples[static_cast<size_t>(i)] = Pcm(0.55f * low * env + 0.25f * knock);
  }
  return clip;
}

engine::ClipPtr ButtonClip() {
  const int n = kRate / 12;
  auto clip = Make("buttonSound", n);
  for (int i = 0; i < n; ++i) {
    const float s = static_cast<float>(i) / kRate;
    const float env = std::exp(-s * 60.0f);
    clip->samples[static_cast<size_t>(i)] =
        Pcm(0.4f * env * (std::sin(kTau * 880.0f * s) + 0.5f * std::sin(kTau * 1320.0f * s)));
  }
  return clip;
}

engine::ClipPtr CartMovementClip() {
  // Eight clacks at 0.25 s: 2 s that loop without a seam.
  const int clack = kRate / 4;
  const int n = clack * 8;
  auto clip = Make("cartMovementClip", n);
  Noise noise;
  float rumble = 0;
  for (int i = 0; i < n; ++i) {
    const float s = static_cast<float>(i) / kRate;
    rumble += (noise.Next() - rumble) * 0.02f;
    const int inClack = i % clack;
    const float c = static_cast<float>(inClack) / kRate;
    const float hit = (std::exp(-c * 90.0f) +
                       (inClack > clack / 6 ? std::exp(-(c - 1.0f / 24.0f) * 90.0f) * 0.7f : 0)) *
                      std::sin(kTau * 420.0f * c) * 0.35f;
    clip->samples[static_cast<size_t>(i)] =
        Pcm(0.5f * rumble + hit + 0.05f * std::sin(kTau * 55.0f * s));
  }
  return clip;
}

SoundBankClips MakeSoundBank() {
  SoundBankClips clips;
  clips.emplace_back("swipeClip", SwipeClip());
  clips.emplace_back("buttonSound", ButtonClip());
  clips.emplace_back("cartMovementClip", CartMovementClip());
  return clips;
}

void RegisterSoundBank(SoundBankClips clips) {
  for (auto& [name, clip] : clips) engine::SoundPlayer::AddToBank(name, std::move(clip));
}

}  // namespace railslide::sounds
