// Making the game's tracks off the frame loop, each when it is first wanted: start-up never waits
// for the music, and a track never played costs nothing.
#pragma once

#include <string>

namespace railslide {

// Declares every track name in the music library at once (so level files can be checked) and
// lets RequestMusicTrack make tracks. Calling it again only hands the tracks made so far to the
// current engine's library.
void StartMusicSynthesis();
// Frame loop only: a worker thread (in a browser, the frame loop) makes this track to stream, once;
// CollectSynthesisedMusic then adds it. A track made before whose start took its warmed-up reader
// is warmed up again the same way. True while the track is on its way (made or warmed later);
// false when it is ready now, unknown, or nothing makes tracks (before StartMusicSynthesis).
bool RequestMusicTrack(const std::string& name);
// Declares the track names only: runs without sound (headless, most tests) skip the synthesis.
void DeclareMusicTracks();
// Frame loop only: moves the tracks finished so far into the music library.
void CollectSynthesisedMusic();
// Makes every track, waits for them and collects them (tools, benchmarks and tests that need them
// all).
void FinishMusicSynthesis();

}  // namespace railslide
