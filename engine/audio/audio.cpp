// Voice bookkeeping and the audio player component.
#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

// Keeps the list of voices and advances their play positions, while each AudioPlayer drives one
// voice through its id. Players look the voice up on every call instead of keeping a pointer,
// since the vector may move its elements when it grows. Player settings reach the voice through
// Sync. A released voice stays listed, hidden from Get, until Feed has shown it to the mixer or
// ForgetReleased is called.
uint32_t AudioSystem::CreateVoice() {
  Voice v;
  v.id = nextId_++;
  // When the counter wraps, 0 is skipped because AudioPlayer uses it for having no voice.
  if (nextId_ == 0) nextId_ = 1;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

Voice* AudioSystem::Get(uint32_t id) {
  for (Voice& v : voices_) {
    if (v.id == id && !v.released) return &v;
  }
  return nullptr;
}

const Voice* AudioSystem::Get(uint32_t id) const {
  for (const Voice& v : voices_) {
    if (v.id == id && !v.released) return &v;
  }
  return nullptr;
}

void AudioSystem::ReleaseVoice(uint32_t id) {
  if (Voice* v = Get(id)) {
    v->released = true;
    v->playing = false;
    v->clip.reset();
  }
}

void AudioSystem::Play(uint32_t id) {
  if (Voice* v = Get(id)) {
    // Without a clip the voice does not start, though startCount still grows.
    v->playing = v->clip != nullptr;
    v->paused = false;
    v->position = 0;
    ++v->startCount;
  }
}

void AudioSystem::Pause(uint32_t id) {
  if (Voice* v = Get(id); v && v->playing) v->paused = true;
}

void AudioSystem::Resume(uint32_t id) {
  if (Voice* v = Get(id); v && v->playing) v->paused = false;
}

void AudioSystem::Stop(uint32_t id) {
  if (Voice* v = Get(id)) {
    v->playing = false;
    v->paused = false;
    v->position = 0;
  }
}

void AudioSystem::Advance(Ticks realDt) {
  for (Voice& v : voices_) {
    if (!v.playing || v.paused || v.released || !v.clip) continue;
    // Pitch scales progress: half a second at pitch 2 moves the position by one second. A pitch of
    // zero or less counts as 1.
    v.position += static_cast<Ticks>(static_cast<double>(realDt) *
                                     static_cast<double>(v.pitch > 0 ? v.pitch : 1));
    const Ticks length = SecondsToTicks(v.clip->LengthSeconds());
    if (v.position < length) continue;
    if (v.loop && length > 0) {
      // Keeps the overshoot so loops stay in time: 10.3 seconds into a 10 second clip becomes 0.3.
      // The length check above prevents a division by zero.
      v.position %= length;
    } else {
      v.playing = false;
      v.position = 0;
    }
  }
}

void AudioSystem::SetBusVolume(AudioBus bus, float volume) {
  busVolume_[static_cast<size_t>(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSystem::Feed(Mixer& mixer) {
  if (busVolume_[0] == 1 && busVolume_[1] == 1) {
    mixer.Apply(voices_);
  } else {
    fed_.assign(voices_.begin(), voices_.end());
    // Scaled on a copy, since scaling the voices themselves would compound: at bus volume 0.5 a
    // voice would drop to 0.5, then 0.25 on the next frame.
    for (Voice& v : fed_) v.volume *= BusVolume(v.bus);
    mixer.Apply(fed_);
  }
  // Must follow Apply, or the mixer would not see released voices and free their channels.
  ForgetReleased();
}

void AudioSystem::ForgetReleased() {
  std::erase_if(voices_, [](const Voice& v) { return v.released; });
}

// ------------------------------------------------------------------ player

void AudioPlayer::OnCreate() {
  voice_ = Engine::Current().Audio().CreateVoice();
}

void AudioPlayer::OnDestroy() {
  Engine::Current().Audio().ReleaseVoice(voice_);
  voice_ = 0;
}

void AudioPlayer::SetBus(AudioBus bus) {
  bus_ = bus;
  Sync();
}

void AudioPlayer::Sync() {
  if (Voice* v = Engine::Current().Audio().Get(voice_)) {
    // Only a changed clip rewinds and stops the voice, so changing volume or loop leaves playback
    // undisturbed.
    if (v->clip != clip_) {
      v->clip = clip_;
      v->playing = false;
      v->paused = false;
      v->position = 0;
    }
    v->loop = loop_;
    v->volume = volume_;
    v->bus = bus_;
    v->muted = !IsActiveAndEnabled();
  }
}

void AudioPlayer::SetClip(ClipPtr clip) {
  clip_ = std::move(clip);
  Sync();
}
void AudioPlayer::SetLoop(bool loop) {
  loop_ = loop;
  Sync();
}
void AudioPlayer::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  Sync();
}
void AudioPlayer::Play() {
  // Runs before the enabled check, so even a disabled player's voice has the current settings.
  Sync();
  if (!IsActiveAndEnabled()) return;
  AudioSystem& audio = Engine::Current().Audio();
  // Playing a paused player resumes it where it was, so the sound switch does not restart music.
  if (IsPaused()) {
    audio.Resume(voice_);
  } else {
    audio.Play(voice_);
  }
}
void AudioPlayer::Pause() {
  Engine::Current().Audio().Pause(voice_);
}
void AudioPlayer::Stop() {
  Engine::Current().Audio().Stop(voice_);
}
bool AudioPlayer::IsPlaying() const {
  const Voice* v = Engine::Current().Audio().Get(voice_);
  return v && v->playing && !v->paused;
}
bool AudioPlayer::IsPaused() const {
  const Voice* v = Engine::Current().Audio().Get(voice_);
  return v && v->playing && v->paused;
}
void AudioPlayer::OnEnable() {
  Sync();
}
void AudioPlayer::OnDisable() {
  // A disabled player falls silent but keeps its place, so enabling and playing resumes it.
  Sync();
  // Affects only a playing voice; a stopped one stays stopped, and a later Play starts it from the
  // beginning.
  Engine::Current().Audio().Pause(voice_);
}

}  // namespace engine
