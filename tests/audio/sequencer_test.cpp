// The renderer's loop: notes wrap round the end, swing moves off-beats, levels stay below full
// scale.
#include "audio/sequencer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace railslide {
namespace {

// Bars of 4/4 at 120: two seconds, 88200 frames, each.
Score Bars(int bars, std::vector<NoteEvent> notes, double swing = 0) {
  Score score;
  score.name = "test";
  score.bars = bars;
  score.swing = swing;
  score.notes = std::move(notes);
  return score;
}

int PeakOf(const engine::AudioClip& clip, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to; ++i)
    peak = std::max(peak, std::abs(static_cast<int>(clip.samples[i])));
  return peak;
}

int BiggestStep(const engine::AudioClip& clip) {
  int biggest = 0;
  for (size_t i = 2; i < clip.samples.size(); ++i) {
    biggest = std::max(biggest, std::abs(clip.samples[i] - clip.samples[i - 2]));
  }
  return biggest;
}

TEST(Sequencer, NoteRingingPastTheEndContinuesAtTheStart) {
  for (Instrument instrument : {Instrument::Pad, Instrument::Bell, Instrument::Lead,
                                Instrument::Organ, Instrument::Bass, Instrument::Pluck}) {
    SCOPED_TRACE(static_cast<int>(instrument));
    // Four bars, 16 beats: the note starts a quarter of a beat before the end and is held past it.
    const engine::ClipPtr late = RenderScore(Bars(4, {{15.75, 0.5, 57, 1, 0, instrument}}));
    ASSERT_EQ(late->samples.size(), 2u * 4 * 88200);
    const size_t n = late->samples.size();
    const int peak = PeakOf(*late, 0, n);
    ASSERT_GT(peak, 1000);
    EXPECT_GT(PeakOf(*late, 0, 2 * 2000), peak / 10);
    for (size_t c = 0; c < 2; ++c) {
      EXPECT_LE(std::abs(late->samples[c] - late->samples[n - 2 + c]), BiggestStep(*late))
          << "channel " << c;
    }
    // The same note early in the loop leaves the time before it silent.
    const engine::ClipPtr early = RenderScore(Bars(4, {{0.5, 0.5, 57, 1, 0, instrument}}));
    EXPECT_EQ(PeakOf(*early, 0, 2 * 11000), 0);
  }
}

// Reads `loops` times round a streamed clip in uneven pieces and compares every sample with the
// loop rendered whole.
void ExpectStreamMatchesRender(const engine::AudioClip& streamed, const engine::AudioClip& rendered,
                               double loops) {
  ASSERT_TRUE(streamed.stream);
  EXPECT_TRUE(streamed.samples.empty());
  ASSERT_EQ(streamed.Frames(), rendered.Frames());
  const auto loop = static_cast<size_t>(rendered.Frames());
  const auto total = static_cast<size_t>(static_cast<double>(loop) * loops);
  std::vector<int16_t> out(total * 2);
  const std::unique_ptr<engine::ClipReader> reader = streamed.stream->Open();
  constexpr int kPieces[] = {1, 1000, 4096, 37, 2047, 256};
  for (size_t done = 0, k = 0; done < total; ++k) {
    const size_t n = std::min<size_t>(kPieces[k % std::size(kPieces)], total - done);
    reader->Read(out.data() + 2 * done, static_cast<int>(n));
    done += n;
  }
  size_t differing = 0, first = SIZE_MAX;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != rendered.samples[i % (2 * loop)]) {
      ++differing;
      first = std::min(first, i);
    }
  }
  EXPECT_EQ(differing, 0u) << "first at frame " << (first / 2) << " of a loop of " << loop;
}

TEST(Sequencer, StreamedLoopIsTheRenderedLoopSampleForSample) {
  Score echoing =
      Bars(1, {{3.5, 0.5, 72, 1, 0.3f, Instrument::Bell}, {0, 1, 0, 1, 0, Instrument::Kick}});
  echoing.echoBeats = 1.5;  // the repeats of the last note land in the next time round
  const Score cases[] = {
      Bars(4,
           {{15.75, 0.5, 57, 1, 0, Instrument::Pad}, {2, 1, 60, 0.8f, -0.5f, Instrument::Pluck}}),
      // A pad longer than the whole loop overlaps its own next start.
      Bars(1, {{1, 4, 60, 1, 0, Instrument::Pad}, {3.9, 0.5, 64, 1, 0.5f, Instrument::Lead}}),
      echoing,
      Bars(2, {{0.5, 0.5, 0, 1, 0, Instrument::Hat}, {1.5, 0.5, 0, 1, 0, Instrument::Snare}},
           1.0 / 6.0),
      Bars(1, {}),
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE(c);
    const engine::ClipPtr streamed = StreamScore(cases[c]);
    const engine::ClipPtr rendered = RenderScore(cases[c]);
    // The reader warmed up when the clip was made, then one warmed up by the start itself, then
    // one warmed up again ahead of the start.
    EXPECT_TRUE(ReadyToStart(*streamed));
    ExpectStreamMatchesRender(*streamed, *rendered, 2.5);
    EXPECT_FALSE(ReadyToStart(*streamed));
    ExpectStreamMatchesRender(*streamed, *rendered, 2.5);
    WarmUpStream(*streamed);
    EXPECT_TRUE(ReadyToStart(*streamed));
    ExpectStreamMatchesRender(*streamed, *rendered, 2.5);
  }
  EXPECT_TRUE(ReadyToStart(*RenderScore(cases[0])));  // nothing to warm up in a whole clip
  // Kept warm, every start copies the reader.
  const engine::ClipPtr kept = StreamScore(echoing);
  KeepStreamWarm(*kept);
  ExpectStreamMatchesRender(*kept, *RenderScore(echoing), 1.5);
  EXPECT_TRUE(ReadyToStart(*kept));
  ExpectStreamMatchesRender(*kept, *RenderScore(echoing), 1.5);
}

TEST(Sequencer, SwingDelaysTheOffBeatEighth) {
  const engine::ClipPtr clip =
      RenderScore(Bars(1, {{0.5, 0.5, 0, 1, 0, Instrument::Hat}}, 1.0 / 6.0));
  const auto first =
      std::find_if(clip->samples.begin(), clip->samples.end(), [](int16_t s) { return s != 0; });
  // Two thirds of a beat at 120 is 14700 frames; the hat's attack starts from zero.
  const auto frame = (first - clip->samples.begin()) / 2;
  EXPECT_GE(frame, 14700);
  EXPECT_LE(frame, 14702);
}

TEST(Sequencer, EmptyScoreIsSilenceOfTheLoopsLength) {
  const engine::ClipPtr clip = RenderScore(Bars(1, {}));
  EXPECT_EQ(clip->samples.size(), 2u * 88200);
  EXPECT_EQ(PeakOf(*clip, 0, clip->samples.size()), 0);
}

TEST(Sequencer, PilesOfNotesStayBelowFullScale) {
  std::vector<NoteEvent> notes;
  for (int i = 0; i < 40; ++i) {
    notes.push_back({0, 0.25, 0, 1, 0, Instrument::Kick});
    notes.push_back({2, 1, 36, 1, -1, Instrument::Bass});
  }
  const engine::ClipPtr clip = RenderScore(Bars(1, notes));
  const int peak = PeakOf(*clip, 0, clip->samples.size());
  EXPECT_GT(peak, 20000);
  EXPECT_LT(peak, 32767);
}

}  // namespace
}  // namespace railslide
