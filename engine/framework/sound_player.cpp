// Sound cues over the engine's voices.
#include "engine/framework/sound_player.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/framework/settings.h"

namespace engine {
namespace {
// Plays clips as cues, each on a voice of its own, and keeps the voice ids in a list held with the
// clip bank by the current services. Play first drops finished cues from that list, then sets up a
// voice, starts it and records its id. Stopping, muting and counting walk the same list and look
// each voice up by id, so ids whose voice is gone are passed over. Without an engine, playing
// yields an empty handle and the other calls leave the voices alone.
AudioSystem* Audio() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->Audio() : nullptr;
}
}  // namespace

void SoundHandle::SetLoop(bool loop) const {
  if (AudioSystem* a = Audio()) {
    if (Voice* v = a->Get(voice)) v->loop = loop;
  }
}

void SoundHandle::Stop() const {
  if (AudioSystem* a = Audio()) a->Stop(voice);
}

bool SoundHandle::IsPlaying() const {
  AudioSystem* a = Audio();
  const Voice* v = a ? a->Get(voice) : nullptr;
  // A paused voice is reported as not playing here, though ActiveCueCount does not look at the
  // pause flag.
  return v && v->playing && !v->paused;
}

namespace {
struct SoundBank {
  std::map<std::string, ClipPtr> clips;
  std::vector<uint32_t> cues;
  Event<float> volumeChanged;
};
SoundBank& CurrentBank() {
  return Services::Current().Get<SoundBank>();
}
}  // namespace

std::map<std::string, ClipPtr>& SoundPlayer::Bank() {
  return CurrentBank().clips;
}

std::vector<uint32_t>& SoundPlayer::Cues() {
  return CurrentBank().cues;
}

void SoundPlayer::AddToBank(const std::string& name, ClipPtr clip) {
  Bank()[name] = std::move(clip);
}

ClipPtr SoundPlayer::FromBank(const std::string& name) {
  auto it = Bank().find(name);
  // An unknown name gives null, which Play by name turns into a warning and an empty handle.
  return it == Bank().end() ? nullptr : it->second;
}

SoundHandle SoundPlayer::Play(const ClipPtr& clip, float volume, float pitch) {
  AudioSystem* a = Audio();
  if (!a || !clip) return {};
  // Finished one-shots give their voices back before a new cue takes one.
  auto& cues = Cues();
  ReleaseClips();
  const uint32_t id = a->CreateVoice();
  Voice* v = a->Get(id);
  v->clip = clip;
  // Out-of-range input is corrected, not refused: a volume of 1.4 plays at 1, and a pitch of 0 or
  // below plays at 1.
  v->volume = std::clamp(volume, 0.0f, 1.0f);
  v->pitch = pitch > 0 ? pitch : 1.0f;
  // The switch is read once, at the start; later changes reach this cue through
  // RaiseVolumeChanged. A muted cue still runs, so it can become audible partway.
  v->muted = Settings::GetInt(SettingKey::Volume) == 0;
  a->Play(id);
  cues.push_back(id);
  return {id};
}

SoundHandle SoundPlayer::Play(const std::string& name, float volume, float pitch) {
  ClipPtr clip = FromBank(name);
  if (!clip) {
    Log::Warning("Sound '" + name + "' is not in the sound bank");
    return {};
  }
  return Play(clip, volume, pitch);
}

void SoundPlayer::StopAll() {
  if (AudioSystem* a = Audio()) {
    // Voices are released before the list is cleared, since the list holds the only ids by which
    // the player can find them.
    for (uint32_t id : Cues()) a->ReleaseVoice(id);
  }
  Cues().clear();
}

void SoundPlayer::ReleaseClips() {
  AudioSystem* a = Audio();
  std::erase_if(Cues(), [a](uint32_t id) {
    const Voice* v = a ? a->Get(id) : nullptr;
    if (v && !v->playing && a) a->ReleaseVoice(id);
    // Drops ids whose voice has ended or no longer exists; a looping cue stays while it plays.
    // Without an engine no voice is found and the list empties.
    return !v || !v->playing;
  });
}

Event<float>& SoundPlayer::VolumeChanged() {
  return CurrentBank().volumeChanged;
}

void SoundPlayer::RaiseVolumeChanged(float volume) {
  if (AudioSystem* a = Audio()) {
    for (uint32_t id : Cues()) {
      // Only the sign matters: 0.5 unmutes a cue but leaves its own volume as it was.
      if (Voice* v = a->Get(id)) v->muted = volume <= 0;
    }
  }
  // Raised after the cues are updated, and also without an engine, so listeners still hear of the
  // change.
  VolumeChanged().Raise(volume);
}

size_t SoundPlayer::ActiveCueCount() {
  AudioSystem* a = Audio();
  return static_cast<size_t>(std::count_if(Cues().begin(), Cues().end(), [a](uint32_t id) {
    const Voice* v = a ? a->Get(id) : nullptr;
    return v && v->playing;
  }));
}

}  // namespace engine
