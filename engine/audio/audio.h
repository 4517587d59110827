// Audio as state: clips of PCM samples and voices that a backend mixer mirrors each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/time.h"

namespace engine {

// Makes a long clip's samples as it plays (the music), so they are never all held at once.
class ClipReader {
 public:
  virtual ~ClipReader() = default;
  // The next `frames` frames, interleaved, from the clip's first frame on and round its loop
  // again. Runs on the audio thread: it must not allocate, lock or call into the engine.
  virtual void Read(int16_t* out, int frames) = 0;
};

class ClipStream {
 public:
  virtual ~ClipStream() = default;
  // A reader at the clip's first frame; called on the frame loop, may take a few milliseconds.
  virtual std::unique_ptr<ClipReader> Open() const = 0;
};

// Interleaved signed 16-bit PCM, held in `samples` or made as it plays by `stream`.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 2;
  std::vector<int16_t> samples;
  std::shared_ptr<const ClipStream> stream;
  int64_t streamFrames = 0;  // the stream's length

  int64_t Frames() const {
    if (stream) return streamFrames;
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
  double LengthSeconds() const {
    return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0;
  }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// Each voice plays on a bus whose volume (the player's music and effects settings) scales it on
// its way to the mixer.
enum class AudioBus : uint8_t { Effects, Music };

// One sound source as the engine sees it. The engine alone decides when a voice starts, pauses,
// stops and (for clips that do not loop) ends; a mixer only mirrors this state to a device.
struct Voice {
  uint32_t id = 0;
  ClipPtr clip;
  float volume = 1;
  AudioBus bus = AudioBus::Effects;
  float pitch = 1;
  bool loop = false;
  bool playing = false;  // started and not stopped (true while paused too)
  bool paused = false;
  bool muted = false;       // disabled player: keeps its place, makes no sound
  Ticks position = 0;       // real time played since the last start
  uint32_t startCount = 0;  // grows at every (re)start from the beginning, so mixers can tell
  bool released = false;    // the voice is gone; a mixer frees its channel
};

// Contract for backends: Apply is called once per frame, after Engine::Step, with every voice
// (released ones included once, so their channels can be freed). It must not call into the engine.
class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual void Apply(const std::vector<Voice>& voices) = 0;
};

// Keeps a mixer fed in headless runs and tests: remembers the last state it was given.
class HeadlessMixer final : public Mixer {
 public:
  void Apply(const std::vector<Voice>& voices) override {
    last = voices;
    ++applied;
  }
  const Voice* Find(uint32_t id) const {
    for (const Voice& v : last) {
      if (v.id == id) return &v;
    }
    return nullptr;
  }
  std::vector<Voice> last;
  int applied = 0;
};

class AudioSystem {
 public:
  uint32_t CreateVoice();
  void ReleaseVoice(uint32_t id);
  Voice* Get(uint32_t id);
  const Voice* Get(uint32_t id) const;

  void Play(uint32_t id);  // from the start
  void Pause(uint32_t id);
  void Resume(uint32_t id);
  void Stop(uint32_t id);

  // Advances play positions by real time and ends voices whose clip ran out (frame step 5).
  void Advance(Ticks realDt);
  // Hands the state to the mixer and forgets released voices.
  void Feed(Mixer& mixer);
  // What Feed does after the mixer has seen them; a run without a mixer calls it on its own.
  void ForgetReleased();
  const std::vector<Voice>& Voices() const { return voices_; }
  void Clear() { voices_.clear(); }
  // 0 to 1; the mixer sees each voice's volume times its bus's.
  void SetBusVolume(AudioBus bus, float volume);
  float BusVolume(AudioBus bus) const { return busVolume_[static_cast<size_t>(bus)]; }

 private:
  // Room for the sounds a busy moment overlaps, so starting one rarely grows the list mid-game.
  static constexpr size_t kVoicesReserved = 32;
  std::vector<Voice> voices_ = [] {
    std::vector<Voice> v;
    v.reserve(kVoicesReserved);
    return v;
  }();
  std::vector<Voice> fed_;  // reused, so feeding allocates nothing once it has grown
  float busVolume_[2] = {1, 1};
  uint32_t nextId_ = 1;
};

// An audio player component: clip, loop, volume, enabled flag, play, pause, stop. Play on a
// paused player resumes it; a disabled player is paused and muted until enabled and played.
class AudioPlayer final : public Component {
 public:
  void SetClip(ClipPtr clip);
  const ClipPtr& Clip() const { return clip_; }
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }
  void SetVolume(float volume);
  float Volume() const { return volume_; }
  void SetBus(AudioBus bus);
  void Play();
  void Pause();
  void Stop();
  bool IsPlaying() const;
  bool IsPaused() const;
  uint32_t VoiceId() const { return voice_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Sync();
  uint32_t voice_ = 0;
  ClipPtr clip_;
  AudioBus bus_ = AudioBus::Effects;
  bool loop_ = false;
  float volume_ = 1;
};

}  // namespace engine
