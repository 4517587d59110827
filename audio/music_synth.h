// The game's music: five looping tracks composed and synthesised in code at start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audio/sequencer.h"
#include "engine/audio/audio.h"

namespace railslide {

// "menu", then the level tracks "level-a" .. "level-d" that level files name in their music field.
const std::vector<std::string>& MusicTrackNames();

// The notes of a named track; an empty score (no bars) for a name we have no track for.
Score ComposeMusicTrack(std::string_view name);

// One track, synthesised on the calling thread; nullptr for an unknown name.
engine::ClipPtr SynthesiseMusicTrack(std::string_view name);

// Every track, in the order of MusicTrackNames, synthesised side by side on worker threads.
std::vector<engine::ClipPtr> SynthesiseMusicTracks();

// Adds every track the music library does not hold yet, so calling it again costs nothing.
void RegisterMusicTracks();

}  // namespace railslide
