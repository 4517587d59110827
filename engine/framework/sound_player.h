// The framework's sound player: a bank of named clips, one-shot and looping cues, stop-all.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/event.h"

namespace engine {

// A cue started by the sound player. Stays harmless after the cue has ended.
struct SoundHandle {
  uint32_t voice = 0;
  void SetLoop(bool loop) const;
  void Stop() const;
  bool IsPlaying() const;
  explicit operator bool() const { return voice != 0; }
};

// Each cue gets its own voice (its own mixer channel). Cues are muted while the settings entry
// `Volume` is 0. The volume-change notification is what the sound switch raises; listeners (the
// music manager) receive 1.0 or 0.0.
class SoundPlayer {
 public:
  static void AddToBank(const std::string& name, ClipPtr clip);
  static ClipPtr FromBank(const std::string& name);
  static SoundHandle Play(const ClipPtr& clip, float volume, float pitch);
  static SoundHandle Play(const std::string& name, float volume, float pitch);
  // Stops every cue the player started and releases their voices.
  static void StopAll();
  // Forgets the clips of finished and stopped cues (the bank keeps its own).
  static void ReleaseClips();
  static Event<float>& VolumeChanged();
  static void RaiseVolumeChanged(float volume);
  // Cues started and still tracked (tests).
  static size_t ActiveCueCount();

 private:
  static std::map<std::string, ClipPtr>& Bank();
  static std::vector<uint32_t>& Cues();
};

}  // namespace engine
