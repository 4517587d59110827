// What the music costs at start-up: time to synthesise each track and all of them, and their memory.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "audio/music_synth.h"

namespace railslide {
namespace {

double ClipMegabytes(const engine::AudioClip& clip) {
  return static_cast<double>(clip.samples.size() * sizeof(int16_t)) / (1024.0 * 1024.0);
}

// One track on the calling thread. Argument: index into MusicTrackNames().
void BM_SynthesiseTrack(benchmark::State& state) {
  const std::string& name = MusicTrackNames()[static_cast<size_t>(state.range(0))];
  engine::ClipPtr clip;
  for (auto _ : state) {
    clip = SynthesiseMusicTrack(name);
    benchmark::DoNotOptimize(clip.get());
  }
  state.SetLabel(name);
  state.counters["audio_s"] = clip->LengthSeconds();
  state.counters["clip_MB"] = ClipMegabytes(*clip);
}
BENCHMARK(BM_SynthesiseTrack)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Every track, the way start-up does it (one worker thread per track); wall-clock time.
void BM_SynthesiseAllTracks(benchmark::State& state) {
  std::vector<engine::ClipPtr> clips;
  for (auto _ : state) {
    clips = SynthesiseMusicTracks();
    benchmark::DoNotOptimize(clips.data());
  }
  double seconds = 0;
  double megabytes = 0;
  for (const engine::ClipPtr& clip : clips) {
    seconds += clip->LengthSeconds();
    megabytes += ClipMegabytes(*clip);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["audio_s"] = seconds;
  state.counters["clips_MB"] = megabytes;
  // The process's peak so far: run this benchmark alone for the figure of start-up.
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_SynthesiseAllTracks)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace railslide
