// The engine's voices played through SDL's own audio device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/backend/sdl/voice_mixer.h"

namespace engine::sdl {

// Opens the default device at 44.1 kHz stereo (SDL converts to whatever the device wants) and
// mixes in its callback; without a device (or with SDL_AUDIODRIVER=dummy's silent one) the game
// still runs. Pitch is ignored: the game only plays at pitch 1.
class SdlAudioOutput final : public Mixer {
 public:
  SdlAudioOutput();
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // False with a reason when no device could be opened; Apply then does nothing.
  bool Open(std::string& error);
  bool IsOpen() const { return device_ != 0; }
  void Apply(const std::vector<Voice>& voices) override;
  // While the application is paused everything fades out and holds its place; it fades back in
  // on resume.
  void Suspend(bool suspended);

 private:
  static void Callback(void* self, uint8_t* stream, int len);
  uint32_t device_ = 0;
  VoiceMixer mixer_;
};

}  // namespace engine::sdl
