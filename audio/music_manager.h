// The music cross-fader: two looping players, 21 volume steps a tenth of a second apart.
#pragma once

#include <array>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/component.h"

namespace railslide {

class MusicManager : public engine::Component {
 public:
  static MusicManager* Instance() { return instance_.Get(); }

  std::array<engine::AudioPlayer*, 2> aud{nullptr, nullptr};
  bool activeMusicSource = false;
  engine::RoutineHandle musicTransition;
  engine::ClipPtr currentClip;

  void Initialize();
  void BlendToMusic(engine::ClipPtr newClip, bool forceBlend);
  // Blends to a track of the music library by name. A track still being synthesised is blended
  // to as soon as it arrives; a later request replaces a waiting one.
  void BlendToTrack(const std::string& name, bool forceBlend);
  void OnVolumeChanged(float newVolume);
  // `firstStep` > 0 picks a fade up where it stands (a fade turned round midway).
  engine::Routine MusicTransition(int transitionDuration, int firstStep = 0);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void TryWaitingTrack();
  // Blending to such a clip starts no new reader of it.
  bool HeldByAPlayingPlayer(const engine::ClipPtr& clip) const;

  std::string waitingTrack_;
  bool waitingForce_ = false;
  static inline engine::Handle<MusicManager> instance_;
};

}  // namespace railslide
