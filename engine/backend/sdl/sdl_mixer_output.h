// Mirrors the engine's audio voices onto SDL_mixer channels.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

struct Mix_Chunk;

namespace engine::sdl {

// One channel per live voice, so every player and sound cue has its own. Opens the device at
// 44.1 kHz stereo; without a device (or SDL_AUDIODRIVER=dummy's silent one) it still runs.
// Pitch is not supported by SDL_mixer and is ignored (the game only plays at pitch 1).
class SdlMixerOutput final : public Mixer {
 public:
  SdlMixerOutput();
  ~SdlMixerOutput() override;
  SdlMixerOutput(const SdlMixerOutput&) = delete;
  SdlMixerOutput& operator=(const SdlMixerOutput&) = delete;

  // False with a reason when no device could be opened; Apply then does nothing.
  bool Open(std::string& error);
  bool IsOpen() const { return open_; }
  void Apply(const std::vector<Voice>& voices) override;
  // Holds every channel while the application is paused; resumes only those the engine plays.
  void Suspend(bool suspended);

  // What SDL_mixer itself reports for a voice's channel (channel -1: the voice has none).
  struct ChannelReport {
    int channel = -1;
    bool playing = false;
    bool paused = false;
    int volume = 0;  // the channel's SDL_mixer volume, 0 to MIX_MAX_VOLUME (128)
  };
  ChannelReport Report(uint32_t voiceId) const;

 private:
  // A streamed clip's reader, fed to SDL_mixer as an effect over a looping silent chunk, so
  // volume, pause and halt work on it as on any channel.
  struct Tap {
    std::unique_ptr<ClipReader> reader;
  };
  struct Channel {
    int channel = -1;
    std::unique_ptr<Tap> tap;
    uint32_t startCount = 0;
    bool paused = false;
    bool playing = false;
    const AudioClip* clip = nullptr;
  };
  struct Chunk {
    std::weak_ptr<const AudioClip> clip;
    std::vector<uint8_t> pcm;  // converted to the device format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* ChunkFor(const ClipPtr& clip);
  // Starts a streamed clip on the channel; false when the device format needs a converted chunk.
  bool PlayStream(Channel& ch, const ClipPtr& clip, bool loop);
  void Halt(Channel& ch);
  int FreeChannel();

  bool open_ = false;
  bool suspended_ = false;
  int deviceRate_ = 44100;
  int deviceChannels_ = 2;
  uint16_t deviceFormat_ = 0;
  int allocated_ = 0;
  std::unordered_map<uint32_t, Channel> channels_;  // by voice id
  std::unordered_map<const AudioClip*, Chunk> chunks_;
  std::vector<int> freeChannels_;
  std::vector<uint8_t> silence_;
  Mix_Chunk* silentChunk_ = nullptr;
};

}  // namespace engine::sdl
