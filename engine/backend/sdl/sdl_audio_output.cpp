// SDL audio device around the voice mixer.
#include "engine/backend/sdl/sdl_audio_output.h"

#include <SDL.h>

namespace engine::sdl {

SdlAudioOutput::SdlAudioOutput() = default;

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int len) {
  static_cast<SdlAudioOutput*>(self)->mixer_.Mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

bool SdlAudioOutput::Open(std::string& error) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = VoiceMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // 23 ms a buffer, as the game has always played.
  want.samples = 1024;
  want.callback = Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our format to the device's itself.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::Apply(const std::vector<Voice>& voices) {
  if (device_ == 0) return;
  mixer_.Prepare(voices);
  SDL_LockAudioDevice(device_);
  mixer_.Commit();
  SDL_UnlockAudioDevice(device_);
  mixer_.Collect();
}

void SdlAudioOutput::Suspend(bool suspended) {
  // Kept before the device opens too (the browser opens it after the first frame).
  if (device_ == 0) {
    mixer_.Suspend(suspended);
    return;
  }
  SDL_LockAudioDevice(device_);
  mixer_.Suspend(suspended);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace engine::sdl
