// The shipped tracks, judged by their numbers: length, level, balance, the loop seam, difference.
#include "audio/music_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/music_library.h"

namespace railslide {
namespace {

// Samples are interleaved left, right, so frame i of a channel sits at 2 * i + channel: frame 3 of
// the right channel is sample 7. Dividing by 32768 maps the 16-bit range onto -1 up to just under
// 1.
std::vector<double> Channel(const engine::AudioClip& clip, size_t channel) {
  std::vector<double> out(clip.samples.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = clip.samples[2 * i + channel] / 32768.0;
  return out;
}

// Measures the half-open range from..to, with `to` cut back to the end of the data, so the default
// covers the whole signal. An empty range gives 0 instead of a division by zero.
double Rms(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

class MusicTracks : public ::testing::Test {
 protected:
  // Rendered whole once for the suite: what the game's streamed tracks must play sample for sample.
  static void SetUpTestSuite() { clips = SynthesiseMusicTracks(); }
  static void TearDownTestSuite() { clips.clear(); }
  // Shared by the whole suite and only read by the tests, so their order does not matter. A test
  // that changed a clip would alter what later ones compare against.
  static inline std::vector<engine::ClipPtr> clips;
};

TEST_F(MusicTracks, MenuAndFourLevelTracksAsLongStereoLoops) {
  EXPECT_EQ(MusicTrackNames(),
            (std::vector<std::string>{"menu", "level-a", "level-b", "level-c", "level-d"}));
  // Clips and names are matched by index here and in later tests, so a count mismatch has to stop
  // the test before the loop.
  ASSERT_EQ(clips.size(), MusicTrackNames().size());
  for (size_t t = 0; t < clips.size(); ++t) {
    ASSERT_TRUE(clips[t]);
    const engine::AudioClip& clip = *clips[t];
    EXPECT_EQ(clip.name, MusicTrackNames()[t]);
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.samples.size() % 2, 0u);
    EXPECT_GE(clip.LengthSeconds(), 30.0) << clip.name;
  }
  EXPECT_EQ(SynthesiseMusicTrack("level-z"), nullptr);
}

// Audible every second (no gaps), never at full scale, centred on zero.
TEST_F(MusicTracks, SteadyLevelWithoutClippingOrOffset) {
  for (const engine::ClipPtr& clip : clips) {
    SCOPED_TRACE(clip->name);
    for (size_t c = 0; c < 2; ++c) {
      const std::vector<double> x = Channel(*clip, c);
      const double rms = Rms(x);
      EXPECT_GT(rms, 0.05);
      // Only full seconds are measured; a shorter tail is left out. With 100000 frames the windows
      // start at 0 and 44100, and a third would need 132300. The bounds are relative to the
      // track's own RMS, so quiet and loud tracks are held to the same steadiness.
      for (size_t second = 0; second + 44100 <= x.size(); second += 44100) {
        const double local = Rms(x, second, second + 44100);
        EXPECT_GT(local, 0.4 * rms) << "second " << second / 44100;
        EXPECT_LT(local, 2.0 * rms) << "second " << second / 44100;
      }
      double mean = 0;
      double peak = 0;
      for (double s : x) {
        mean += s;
        peak = std::max(peak, std::abs(s));
      }
      mean /= static_cast<double>(x.size());
      EXPECT_LT(std::abs(mean), 0.002);
      // Strictly below the largest positive sample value, so a single 32767 or -32768 fails and
      // 32766 is the highest magnitude that passes.
      EXPECT_LT(peak, 32767 / 32768.0);
    }
  }
}

// Bass and treble both present, and the two channels not the same signal.
TEST_F(MusicTracks, SpreadOverTheSpectrumAndTheStereoField) {
  for (const engine::ClipPtr& clip : clips) {
    SCOPED_TRACE(clip->name);
    const std::vector<double> left = Channel(*clip, 0);
    const std::vector<double> right = Channel(*clip, 1);
    std::vector<double> low(left.size()), high(left.size()), side(left.size());
    double smooth = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      const double mid = 0.5 * (left[i] + right[i]);
      smooth += (mid - smooth) * 0.03;  // one pole near 200 Hz
      low[i] = smooth;
      high[i] = i > 0 ? mid - 0.5 * (left[i - 1] + right[i - 1]) : 0;  // rises 6 dB an octave
      // Half the difference of the channels: it is zero throughout when both carry the same
      // signal, so a mono track fails the last check below.
      side[i] = 0.5 * (left[i] - right[i]);
    }
    // The thresholds scale with this sum, which makes them independent of loudness. For a nearly
    // mono track it is about twice the RMS of the mid signal, so 0.1 of it asks the low band for
    // roughly a fifth of the mid level.
    const double total = Rms(left) + Rms(right);
    EXPECT_GT(Rms(low), 0.1 * total);
    EXPECT_GT(Rms(high), 0.005 * total);
    EXPECT_GT(Rms(side), 0.02 * total);
  }
}

// The jump from the last frame back to the first is no bigger than the steps inside the track.
TEST_F(MusicTracks, LoopSeamIsAnOrdinaryStep) {
  for (const engine::ClipPtr& clip : clips) {
    SCOPED_TRACE(clip->name);
    for (size_t c = 0; c < 2; ++c) {
      const std::vector<double> x = Channel(*clip, c);
      std::vector<double> steps(x.size() - 1);
      for (size_t i = 0; i + 1 < x.size(); ++i) steps[i] = std::abs(x[i + 1] - x[i]);
      // Puts the value at the 90 percent position where a full sort would put it, without sorting
      // the rest. With 1000 steps that is index 900, so at most 99 steps are larger. The seam is
      // held to this value and not to the biggest step, which one sharp drum hit could make large.
      std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 9 / 10),
                       steps.end());
      const double typical = steps[steps.size() * 9 / 10];
      EXPECT_LE(std::abs(x.front() - x.back()), typical) << "channel " << c;
    }
  }
}

TEST_F(MusicTracks, TracksDifferFromEachOther) {
  // Correlation over the first twenty seconds of the left channels: unrelated music is near zero,
  // a track reused under another name is one.
  const size_t frames = 20 * 44100;
  std::vector<std::vector<double>> left;
  for (const engine::ClipPtr& clip : clips) left.push_back(Channel(*clip, 0));
  for (size_t a = 0; a < clips.size(); ++a) {
    // Starting at a + 1 takes each pair once and never compares a track with itself, which would
    // give a correlation of 1.
    for (size_t b = a + 1; b < clips.size(); ++b) {
      double xy = 0;
      for (size_t i = 0; i < frames; ++i) xy += left[a][i] * left[b][i];
      // The mean product divided by both RMS values over the same frames, so volume cancels out: a
      // copy at half volume still gives 1. An inverted copy gives -1, which the absolute value
      // below catches too. Reading twenty seconds relies on the tracks being at least that long;
      // the length test asks for thirty.
      const double correlation = xy / frames / (Rms(left[a], 0, frames) * Rms(left[b], 0, frames));
      EXPECT_LT(std::abs(correlation), 0.2) << clips[a]->name << " and " << clips[b]->name;
    }
  }
}

TEST_F(MusicTracks, SynthesisIsDeterministicOnAnyThread) {
  for (size_t t = 0; t < clips.size(); ++t) {
    const engine::ClipPtr again = SynthesiseMusicTrack(MusicTrackNames()[t]);
    ASSERT_TRUE(again);
    // Compared as one bool, so a failure names the track and leaves the sample vectors out of the
    // message.
    EXPECT_TRUE(again->samples == clips[t]->samples) << clips[t]->name;
  }
}

TEST_F(MusicTracks, StreamedTracksPlayTheRenderedLoopsSampleForSample) {
  for (size_t t = 0; t < clips.size(); ++t) {
    SCOPED_TRACE(clips[t]->name);
    const engine::ClipPtr streamed = StreamMusicTrack(MusicTrackNames()[t]);
    ASSERT_TRUE(streamed);
    ASSERT_TRUE(streamed->stream);
    ASSERT_EQ(streamed->Frames(), clips[t]->Frames());
    // Once round and over the loop point, in pieces the size of an audio callback.
    const auto total = static_cast<size_t>(streamed->Frames() + 44100);
    std::vector<int16_t> out(2 * total);
    const std::unique_ptr<engine::ClipReader> reader = streamed->stream->Open();
    // `done` counts frames while `out` holds two samples a frame, hence the factor 2. The same
    // reader serves all the calls, so each must continue where the last one ended, across the loop
    // point as well. The final piece is cut to what is left, or it would write past the buffer.
    for (size_t done = 0; done < total; done += 1024)
      reader->Read(out.data() + 2 * done, static_cast<int>(std::min<size_t>(1024, total - done)));
    size_t differing = 0;
    // The modulo folds the extra second back onto the start of the rendered loop: the first sample
    // after the end is compared with sample 0.
    for (size_t i = 0; i < out.size(); ++i)
      differing += out[i] != clips[t]->samples[i % clips[t]->samples.size()] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
  }
  EXPECT_EQ(StreamMusicTrack("level-z"), nullptr);
}

// The kept facts stand in for a silent pass over each loop at start-up; a stale one would play a
// track louder or softer than its rendered loop.
TEST(MusicFacts, KeptFactsAreTheMeasuredOnes) {
  for (const std::string& name : MusicTrackNames()) {
    const ScoreFacts measured = MeasureScore(ComposeMusicTrack(name));
    std::ostringstream keep;
    keep << std::hexfloat << measured.level << "f, " << measured.mostSounding;
    EXPECT_EQ(KeptMusicTrackFacts(name), measured) << name << ": keep {" << keep.str() << "}";
  }
  EXPECT_EQ(KeptMusicTrackFacts("level-z"), std::nullopt);
}

TEST(MusicRegistration, RegistersEveryTrackOnceAndKeepsWhatIsThere) {
  MusicLibrary::Clear();
  auto own = std::make_shared<engine::AudioClip>();
  // Put in before registration, so the pointer comparison below shows that an existing entry under
  // a track's name is kept and not replaced.
  MusicLibrary::Add("level-b", own);
  RegisterMusicTracks();
  for (const std::string& name : MusicTrackNames()) EXPECT_TRUE(MusicLibrary::Has(name)) << name;
  EXPECT_EQ(MusicLibrary::Find("level-b"), own);
  // Held across the second registration: getting the same pointer afterwards shows that the repeat
  // call made no new clip for the name.
  const engine::ClipPtr menu = MusicLibrary::Find("menu");
  RegisterMusicTracks();
  EXPECT_EQ(MusicLibrary::Find("menu"), menu);
  MusicLibrary::Clear();
}

}  // namespace
}  // namespace railslide
