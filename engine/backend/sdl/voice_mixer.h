// Mixes the engine's voices into one stereo stream: the game's own sound needs no mixing library.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

namespace engine::sdl {

// Plain code, no device: SdlAudioOutput runs Mix on the audio thread under the device's lock,
// tests run it directly. Volume changes ramp over a few milliseconds and pauses fade, so no
// change of state ever steps the waveform (a step is heard as a click).
class VoiceMixer final : public Mixer {
 public:
  static constexpr int kRate = 44100;
  // A whole-game pause or resume (focus lost, window minimised) fades over 40 ms.
  static constexpr int kSuspendFadeFrames = kRate * 40 / 1000;
  // A voice's volume reaches a new value, or silence on pause, within 8 ms: short enough to
  // follow the music's cross-fade, long enough not to click.
  static constexpr int kRampFrames = kRate * 8 / 1000;

  VoiceMixer();
  ~VoiceMixer() override;
  VoiceMixer(const VoiceMixer&) = delete;
  VoiceMixer& operator=(const VoiceMixer&) = delete;

  // Main thread, without the lock: makes what newly started voices need (converted samples,
  // stream readers), which may take milliseconds.
  void Prepare(const std::vector<Voice>& voices);
  // Under the lock: takes the prepared state. Quick, and allocates only when a voice is new.
  void Commit();
  // Main thread, after the lock is released: frees what Commit let go of.
  void Collect();
  // All three, for callers without a second thread.
  void Apply(const std::vector<Voice>& voices) override {
    Prepare(voices);
    Commit();
    Collect();
  }
  // Under the lock: fades everything out and holds it (true), or fades back in (false).
  void Suspend(bool suspended);

  // Audio thread, under the lock: the next `frames` frames, interleaved stereo. Never allocates.
  void Mix(int16_t* out, int frames);

  struct ChannelReport {
    bool exists = false;
    bool playing = false;
    bool paused = false;
    float gain = 0;    // the gain heard at the last mixed frame
    float target = 0;  // what it ramps towards
    int64_t position = 0;
  };
  ChannelReport Report(uint32_t voiceId) const;
  float SuspendGain() const { return master_; }

 private:
  struct Channel {
    uint32_t id = 0;
    uint32_t startCount = 0;
    const AudioClip* source = nullptr;
    ClipPtr clip;  // in the mixer's rate, mono or stereo
    std::unique_ptr<ClipReader> reader;
    int64_t position = 0;
    int64_t frames = 0;
    bool loop = false;
    bool playing = false;
    bool paused = false;
    float gain = 0;
    float target = 0;
  };
  struct Update {
    uint32_t id = 0;
    bool released = false;
    bool restart = false;
    Channel fresh;  // taken whole when restart is set
    float target = 0;
    bool playing = false;
    bool paused = false;
    bool loop = false;
  };
  ClipPtr InMixerRate(const ClipPtr& clip);
  void MixChannel(Channel& ch, float* acc, int frames);

  std::vector<Channel> channels_;
  std::vector<Update> updates_;
  std::vector<Channel> released_;  // dropped by Commit, freed by Collect
  std::unordered_map<const AudioClip*, std::pair<std::weak_ptr<const AudioClip>, ClipPtr>>
      converted_;
  std::vector<float> acc_;
  std::vector<int16_t> scratch_;
  bool suspended_ = false;
  float master_ = 1;
};

}  // namespace engine::sdl
