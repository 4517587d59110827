// Cross-fading between the menu track and the level tracks, and the music's sound switch.
#include "audio/music_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/music_library.h"
#include "audio/music_loader.h"
#include "audio/sequencer.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/framework/sound_player.h"
#include "progress/preference_keys.h"

namespace railslide {

void MusicManager::OnCreate() {
  if (instance_) {
    Destroy();
    return;
  }
  instance_ = this;
  node().KeepAcrossLoads();
  Initialize();
}

void MusicManager::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
  // The handler is registered with the receiver's handle, so a dead manager is never called.
}

void MusicManager::Initialize() {
  for (auto& player : aud) {
    player = node().AddComponent<engine::AudioPlayer>();
    player->SetLoop(true);
    player->SetBus(engine::AudioBus::Music);
  }
}

void MusicManager::OnStart() {
  engine::SoundPlayer::VolumeChanged().Add(this, &MusicManager::OnVolumeChanged);
  OnVolumeChanged(engine::Preferences::GetFloat(kSavedVolumeKey, kSavedVolumeDefault));
}

void MusicManager::BlendToMusic(engine::ClipPtr newClip, bool forceBlend) {
  if (newClip == currentClip) return;
  currentClip = newClip;
  engine::AudioPlayer* incoming = aud[activeMusicSource ? 1 : 0];
  engine::AudioPlayer* outgoing = aud[activeMusicSource ? 0 : 1];
  if (!incoming || !outgoing) return;
  constexpr int kSteps = 20;
  if (musicTransition && outgoing->Clip() == newClip && outgoing->IsPlaying()) {
    // Asked back for the track on its way out: turn the fade round from where it stands, or the
    // fade would run on to the track that is no longer wanted.
    StopRoutine(musicTransition);
    activeMusicSource = !activeMusicSource;
    const int at = static_cast<int>(std::lround(outgoing->Volume() * kSteps));
    musicTransition = StartRoutine(MusicTransition(kSteps, std::clamp(at, 0, kSteps)));
    return;
  }
  if (!forceBlend && outgoing->Clip() == newClip) return;
  if (musicTransition) {
    StopRoutine(musicTransition);
    musicTransition = {};
  }
  incoming->SetClip(newClip);
  incoming->Play();
  musicTransition = StartRoutine(MusicTransition(kSteps));
}

void MusicManager::BlendToTrack(const std::string& name, bool forceBlend) {
  waitingTrack_ = name;
  waitingForce_ = forceBlend;
  TryWaitingTrack();
}

void MusicManager::TryWaitingTrack() {
  if (waitingTrack_.empty()) return;
  engine::ClipPtr clip = MusicLibrary::Find(waitingTrack_);
  if (!clip) {
    // Unknown names never arrive; only a track being made is worth waiting for.
    if (!MusicLibrary::Has(waitingTrack_)) {
      waitingTrack_.clear();
    } else {
      RequestMusicTrack(waitingTrack_);
    }
    return;
  }
  // A track played before is warmed up again off the frame loop; a start waits for it, unless
  // nothing warms tracks (then the start does it).
  if (!HeldByAPlayingPlayer(clip) && !ReadyToStart(*clip) && RequestMusicTrack(waitingTrack_))
    return;
  waitingTrack_.clear();
  BlendToMusic(std::move(clip), waitingForce_);
}

bool MusicManager::HeldByAPlayingPlayer(const engine::ClipPtr& clip) const {
  return std::any_of(aud.begin(), aud.end(), [&](const engine::AudioPlayer* player) {
    return player && player->Clip() == clip && player->IsPlaying();
  });
}

void MusicManager::OnUpdate() {
  CollectSynthesisedMusic();
  TryWaitingTrack();
}

engine::Routine MusicManager::MusicTransition(int transitionDuration, int firstStep) {
  const int d = transitionDuration;
  for (int i = firstStep; i <= d; ++i) {
    const float step = 1.0f / static_cast<float>(d);
    const float up = step * static_cast<float>(i);
    const float down = step * static_cast<float>(d - i);
    if (aud[0]) aud[0]->SetVolume(activeMusicSource ? down : up);
    if (aud[1]) aud[1]->SetVolume(activeMusicSource ? up : down);
    co_await engine::WaitRealSeconds(0.1);
  }
  if (engine::AudioPlayer* outgoing = aud[activeMusicSource ? 0 : 1]) outgoing->Stop();
  musicTransition = {};
  activeMusicSource = !activeMusicSource;
}

void MusicManager::OnVolumeChanged(float newVolume) {
  engine::Preferences::SetFloat(kSavedVolumeKey, newVolume);
  // As a stream prints it, without a stream: the menu's first frame would otherwise set up the
  // whole locale machinery for this one line.
  char text[48];
  std::snprintf(text, sizeof text, "New volume: %g", static_cast<double>(newVolume));
  engine::Log::Info(text);
  const bool on = newVolume > 0.1f;
  for (engine::AudioPlayer* player : aud) {
    if (!player) continue;
    player->SetEnabled(on);
    if (on) {
      player->Play();
    } else {
      player->Pause();
    }
  }
}

}  // namespace railslide
