// What the music costs: each track rendered whole, prepared to stream, and streamed as it plays.
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "audio/music_synth.h"
#include "audio/sequencer.h"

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

// Every track rendered whole, one after another (the reference the streamed tracks match).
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

// What start-up does for each track now: compose it and play it through silently for its level.
void BM_PrepareStream(benchmark::State& state) {
  const std::string& name = MusicTrackNames()[static_cast<size_t>(state.range(0))];
  engine::ClipPtr clip;
  for (auto _ : state) {
    clip = StreamMusicTrack(name);
    benchmark::DoNotOptimize(clip.get());
  }
  state.SetLabel(name);
}
BENCHMARK(BM_PrepareStream)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Starting a streamed track whose warmed-up reader an earlier start took (the first iteration
// takes the one it was made with): the reader plays the end of the loop silently so the notes and
// echoes that ring over the loop point are there at its first frame. The game does this on the
// synthesis thread before a track plays again.
void BM_OpenStream(benchmark::State& state) {
  const std::string& name = MusicTrackNames()[static_cast<size_t>(state.range(0))];
  const engine::ClipPtr clip = StreamMusicTrack(name);
  for (auto _ : state) {
    std::unique_ptr<engine::ClipReader> reader = clip->stream->Open();
    benchmark::DoNotOptimize(reader.get());
  }
  state.SetLabel(name);
}
BENCHMARK(BM_OpenStream)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Starting a track kept warm (where no thread can warm it up): a copy of the warmed-up reader.
void BM_OpenKeptStream(benchmark::State& state) {
  const std::string& name = MusicTrackNames()[static_cast<size_t>(state.range(0))];
  const engine::ClipPtr clip = StreamMusicTrack(name);
  KeepStreamWarm(*clip);
  for (auto _ : state) {
    std::unique_ptr<engine::ClipReader> reader = clip->stream->Open();
    benchmark::DoNotOptimize(reader.get());
  }
  state.SetLabel(name);
}
BENCHMARK(BM_OpenKeptStream)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Playing: one audio callback's worth (1024 frames) from a streamed track, the audio thread's cost.
void BM_StreamCallback(benchmark::State& state) {
  const std::string& name = MusicTrackNames()[static_cast<size_t>(state.range(0))];
  const engine::ClipPtr clip = StreamMusicTrack(name);
  const std::unique_ptr<engine::ClipReader> reader = clip->stream->Open();
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) {
    reader->Read(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(name);
  // Share of one core the track takes while it plays.
  state.counters["core_share"] =
      benchmark::Counter(1024.0 / 44100.0, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamCallback)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace railslide
