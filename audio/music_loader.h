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
// Frame loop only: a track that will be wanted later, asked for while the game is at rest. Where
// tracks are made on the frame loop (a browser), making one takes a frame of its own that a
// level's start must not pay, so it is made now. Where a worker makes them, this does nothing:
// the track is asked for when it is about to play, and one never played holds no memory.
void PrepareMusicTrack(const std::string& name);
// Declares the track names only: runs without sound (headless, most tests) skip the synthesis.
void DeclareMusicTracks();
// Frame loop only: moves the tracks finished so far into the music library.
void CollectSynthesisedMusic();
// Makes every track, waits for them and collects them (tools, benchmarks and tests that need them
// all).
void FinishMusicSynthesis();
// Waits for the tracks asked for so far and collects them (tests).
void WaitForMusicSynthesis();

}  // namespace railslide
