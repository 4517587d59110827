// Synthesising the game's tracks off the frame loop: start-up never waits for the music.
#pragma once

namespace railslide {

// Declares every track name in the music library at once (so level files can be checked) and
// starts a worker thread that prepares the tracks to stream, the menu's first. Calling it again
// does nothing.
void StartMusicSynthesis();
// Declares the track names only: runs without sound (headless, most tests) skip the synthesis.
void DeclareMusicTracks();
// Frame loop only: moves the tracks finished so far into the music library.
void CollectSynthesisedMusic();
// Waits for every track and collects them (tools, benchmarks and tests that need them all).
void FinishMusicSynthesis();

}  // namespace railslide
