// SDL_mixer channel mirroring.
#include "engine/backend/sdl/sdl_mixer_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/log.h"

namespace engine::sdl {
namespace {

// Overwrites the silent chunk's samples with the stream's, on the audio thread.
void StreamEffect(int /*channel*/, void* stream, int len, void* data) {
  // `len` counts bytes and a 16-bit stereo frame takes 4, so a 4096-byte buffer asks for 1024
  // frames. PlayStream hooks this effect on only when clip and device both have that layout.
  static_cast<ClipReader*>(data)->Read(static_cast<int16_t*>(stream), len / 4);
}

}  // namespace

SdlMixerOutput::SdlMixerOutput() = default;

SdlMixerOutput::~SdlMixerOutput() {
  if (!open_) return;
  // Playback stops before the chunks go, and the chunks go before the device closes.
  Mix_HaltChannel(-1);
  for (auto& [key, c] : chunks_) Mix_FreeChunk(c.chunk);
  if (silentChunk_) Mix_FreeChunk(silentChunk_);
  Mix_CloseAudio();
}

bool SdlMixerOutput::Open(std::string& error) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    error = Mix_GetError();
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device may run with other settings than those asked for; the real ones decide whether a
  // clip can stream and what ChunkFor converts to.
  Mix_QuerySpec(&freq, &format, &channels);
  deviceRate_ = freq;
  deviceChannels_ = channels;
  deviceFormat_ = format;
  allocated_ = Mix_AllocateChannels(16);
  // Pushed from high to low because FreeChannel takes from the back: channel 0 is handed out
  // first.
  for (int i = allocated_ - 1; i >= 0; --i) freeChannels_.push_back(i);
  open_ = true;
  return true;
}

// Plays a looped clip without rendering it whole: a silent chunk repeats endlessly while
// StreamEffect writes the reader's samples over it. `clip` must not be null. On false the channel
// is untouched, and Apply falls back to ChunkFor.
bool SdlMixerOutput::PlayStream(Channel& ch, const ClipPtr& clip, bool loop) {
  if (!clip->stream || !loop || clip->channels != 2 || clip->sampleRate != deviceRate_ ||
      deviceChannels_ != 2 || deviceFormat_ != AUDIO_S16SYS) {
    return false;
  }
  if (!silentChunk_) {
    // 4096 frames of 4 bytes, made once and shared by the streaming channels. The chunk points
    // into silence_, which must not be resized while the chunk exists.
    silence_.assign(4096 * 4, 0);
    silentChunk_ = Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));
  }
  // Must come before the tap is replaced, as the audio thread may still be reading the old one.
  Halt(ch);
  ch.tap = std::make_unique<Tap>(Tap{clip->stream->Open()});
  // Held while the effect is hooked on, so the stream's first frame is the first one heard.
  Mix_PlayChannel(ch.channel, silentChunk_, -1);
  Mix_Pause(ch.channel);
  Mix_RegisterEffect(ch.channel, StreamEffect, nullptr, ch.tap->reader.get());
  Mix_Resume(ch.channel);
  return true;
}

// Needs a real channel: SDL_mixer takes -1 to mean all of them.
void SdlMixerOutput::Halt(Channel& ch) {
  // Halting removes the channel's effects, so the reader is no longer read once this returns.
  Mix_HaltChannel(ch.channel);
  ch.tap.reset();
}

// When none is free the pool doubles: from 16 to 32, channels 31 down to 16 are pushed and 16 is
// taken. Returns -1 if the mixer adds none.
int SdlMixerOutput::FreeChannel() {
  if (freeChannels_.empty()) {
    const int before = allocated_;
    allocated_ = Mix_AllocateChannels(allocated_ * 2);
    for (int i = allocated_ - 1; i >= before; --i) freeChannels_.push_back(i);
    if (freeChannels_.empty()) return -1;
  }
  const int c = freeChannels_.back();
  freeChannels_.pop_back();
  return c;
}

Mix_Chunk* SdlMixerOutput::ChunkFor(const ClipPtr& clip) {
  if (!clip || clip->Frames() == 0 || clip->channels <= 0) return nullptr;
  Chunk& c = chunks_[clip.get()];
  // The key is a bare address, which a new clip can reuse after the old one dies; the weak pointer
  // tells them apart.
  if (c.chunk && c.clip.lock() == clip) return c.chunk;
  if (c.chunk) Mix_FreeChunk(c.chunk);
  c = {};
  c.clip = clip;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate,
                        deviceFormat_, static_cast<Uint8>(deviceChannels_), deviceRate_) < 0) {
    Log::Warning(std::string("audio: cannot convert clip ") + clip->name + ": " + SDL_GetError());
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(clip->Frames() * clip->channels) * sizeof(int16_t);
  cvt.len = static_cast<int>(bytes);
  // SDL converts in place, so the buffer needs room for the largest intermediate size: 2000 bytes
  // with a len_mult of 4 take 8000.
  c.pcm.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
  if (clip->stream) {
    // A device that wants another format gets the stream rendered whole and converted.
    clip->stream->Open()->Read(reinterpret_cast<int16_t*>(c.pcm.data()),
                               static_cast<int>(clip->Frames()));
  } else {
    std::memcpy(c.pcm.data(), clip->samples.data(), bytes);
  }
  if (cvt.needed) {
    cvt.buf = c.pcm.data();
    SDL_ConvertAudio(&cvt);
    // Cut to the converted length, or leftover bytes would be played at the end.
    c.pcm.resize(static_cast<size_t>(cvt.len_cvt));
  }
  c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
  return c.chunk;
}

// Brings the mixer's channels in line with the voices, acting on differences from what each
// Channel recorded last time. A voice that gets no channel keeps its entry and asks again on the
// next call.
void SdlMixerOutput::Apply(const std::vector<Voice>& voices) {
  if (!open_) return;
  for (const Voice& v : voices) {
    auto it = channels_.find(v.id);
    if (v.released) {
      if (it != channels_.end()) {
        if (it->second.channel >= 0) {
          Halt(it->second);
          freeChannels_.push_back(it->second.channel);
        }
        channels_.erase(it);
      }
      continue;
    }
    if (it == channels_.end()) it = channels_.emplace(v.id, Channel{}).first;
    Channel& ch = it->second;
    if (ch.channel < 0) ch.channel = FreeChannel();
    if (ch.channel < 0) continue;

    const int volume = static_cast<int>(
        std::lround(std::clamp(v.muted ? 0.0f : v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_Volume(ch.channel, volume);
    if (!v.playing) {
      if (ch.playing) Halt(ch);
      ch.playing = false;
      ch.paused = false;
      ch.startCount = v.startCount;
      continue;
    }
    // A new startCount restarts a clip that is already playing.
    if (!ch.playing || ch.startCount != v.startCount || ch.clip != v.clip.get()) {
      if (v.clip && PlayStream(ch, v.clip, v.loop)) {
        if (v.paused || suspended_) Mix_Pause(ch.channel);
      } else if (Mix_Chunk* chunk = ChunkFor(v.clip)) {
        Halt(ch);
        Mix_PlayChannel(ch.channel, chunk, v.loop ? -1 : 0);
        if (v.paused || suspended_) Mix_Pause(ch.channel);
      }
      // Set even if no chunk could be made, so a failing clip is not converted again on every
      // call.
      ch.playing = true;
      ch.startCount = v.startCount;
      ch.clip = v.clip.get();
      // Records the voice's own pause only, not the suspension, so Suspend(false) knows which
      // channels to resume.
      ch.paused = v.paused;
      continue;
    }
    if (v.paused != ch.paused) {
      // Mix_Pause keeps the play position, so a resumed voice carries on where it was.
      if (v.paused) {
        Mix_Pause(ch.channel);
      } else if (!suspended_) {
        Mix_Resume(ch.channel);
      }
      ch.paused = v.paused;
    }
  }
}

SdlMixerOutput::ChannelReport SdlMixerOutput::Report(uint32_t voiceId) const {
  ChannelReport r;
  const auto it = channels_.find(voiceId);
  if (!open_ || it == channels_.end() || it->second.channel < 0) return r;
  r.channel = it->second.channel;
  // SDL_mixer counts a paused channel as playing, so both flags can be true.
  r.playing = Mix_Playing(r.channel) != 0;
  r.paused = Mix_Paused(r.channel) != 0;
  // A volume of -1 asks for the current value without changing it.
  r.volume = Mix_Volume(r.channel, -1);
  return r;
}

void SdlMixerOutput::Suspend(bool suspended) {
  if (!open_ || suspended == suspended_) return;
  suspended_ = suspended;
  for (auto& [id, ch] : channels_) {
    if (ch.channel < 0 || !ch.playing) continue;
    if (suspended) {
      Mix_Pause(ch.channel);
    } else if (!ch.paused) {
      Mix_Resume(ch.channel);
    }
  }
}

}  // namespace engine::sdl
