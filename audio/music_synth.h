// The game's music: five looping tracks composed in code and synthesised as they play.
#pragma once

#include <optional>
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

// One track, rendered whole on the calling thread; nullptr for an unknown name.
engine::ClipPtr SynthesiseMusicTrack(std::string_view name);

// Every track rendered whole, in the order of MusicTrackNames.
std::vector<engine::ClipPtr> SynthesiseMusicTracks();

// One track as a clip that renders itself as it plays (what the game plays); nullptr for an
// unknown name. Costs the composing and the stretch before the loop's start, and keeps almost
// nothing.
engine::ClipPtr StreamMusicTrack(std::string_view name);

// The facts of a track's whole loop that StreamMusicTrack uses without measuring them; nullopt
// for an unknown name.
std::optional<ScoreFacts> KeptMusicTrackFacts(std::string_view name);

// Adds every track the music library does not hold yet, streamed, so calling it again costs
// nothing.
void RegisterMusicTracks();

}  // namespace railslide
