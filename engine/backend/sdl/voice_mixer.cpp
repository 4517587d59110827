// The game's own mixer: voices summed in float, ramped, clamped to 16 bits.
#include "engine/backend/sdl/voice_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

// Mixing runs in blocks of this many frames, so the buffers are sized once.
constexpr int kBlock = 512;

float Toward(float value, float target, float step) {
  return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

}  // namespace

VoiceMixer::VoiceMixer() {
  // Room for a busy moment's voices, so a new one rarely reallocates while the audio thread waits.
  channels_.reserve(64);
  released_.reserve(64);
  acc_.assign(static_cast<size_t>(kBlock) * 2, 0.0f);
  scratch_.assign(static_cast<size_t>(kBlock) * 2, 0);
}

VoiceMixer::~VoiceMixer() = default;

ClipPtr VoiceMixer::InMixerRate(const ClipPtr& clip) {
  if (!clip->stream && clip->sampleRate == kRate && (clip->channels == 1 || clip->channels == 2))
    return clip;
  auto& [weak, made] = converted_[clip.get()];
  if (made && weak.lock() == clip) return made;
  // Another rate or layout: converted once, by linear interpolation to stereo.
  const int channels = std::max(1, clip->channels);
  const int64_t frames = clip->Frames();
  std::vector<int16_t> source;
  if (clip->stream) {
    source.resize(static_cast<size_t>(frames * channels));
    clip->stream->Open()->Read(source.data(), static_cast<int>(frames));
  } else {
    source = clip->samples;
  }
  auto out = std::make_shared<AudioClip>();
  out->name = clip->name;
  out->sampleRate = kRate;
  out->channels = 2;
  const int rate = clip->sampleRate > 0 ? clip->sampleRate : kRate;
  const int64_t outFrames = frames * kRate / rate;
  out->samples.resize(static_cast<size_t>(outFrames) * 2);
  for (int64_t j = 0; j < outFrames; ++j) {
    const double at = static_cast<double>(j) * rate / kRate;
    const int64_t i0 = std::min(static_cast<int64_t>(at), frames - 1);
    const int64_t i1 = std::min(i0 + 1, frames - 1);
    const double frac = at - static_cast<double>(i0);
    for (int c = 0; c < 2; ++c) {
      const int from = std::min(c, channels - 1);
      const double a = source[static_cast<size_t>(i0 * channels + from)];
      const double b = source[static_cast<size_t>(i1 * channels + from)];
      out->samples[static_cast<size_t>(j * 2 + c)] =
          static_cast<int16_t>(std::lround(a + (b - a) * frac));
    }
  }
  weak = clip;
  made = std::move(out);
  return made;
}

void VoiceMixer::Prepare(const std::vector<Voice>& voices) {
  updates_.clear();
  for (const Voice& v : voices) {
    // Only the main thread changes the list, so reading it here needs no lock.
    const auto it = std::find_if(channels_.begin(), channels_.end(),
                                 [&v](const Channel& c) { return c.id == v.id; });
    const Channel* ch = it == channels_.end() ? nullptr : &*it;
    Update u;
    u.id = v.id;
    if (v.released) {
      if (ch) {
        u.released = true;
        updates_.push_back(std::move(u));
      }
      continue;
    }
    const bool sounding = v.playing && v.clip && v.clip->Frames() > 0;
    u.playing = sounding;
    u.paused = v.paused;
    u.loop = v.loop;
    u.target = sounding && !v.paused ? std::clamp(v.muted ? 0.0f : v.volume, 0.0f, 1.0f) : 0.0f;
    if (sounding &&
        (!ch || !ch->playing || ch->startCount != v.startCount || ch->source != v.clip.get())) {
      u.restart = true;
      Channel& f = u.fresh;
      f.id = v.id;
      f.startCount = v.startCount;
      f.source = v.clip.get();
      f.loop = v.loop;
      f.playing = true;
      f.paused = v.paused;
      f.target = u.target;
      // A sound starts at its own first sample: no ramp that would soften its attack.
      f.gain = u.target;
      if (v.clip->stream && v.clip->sampleRate == kRate && v.clip->channels == 2) {
        f.reader = v.clip->stream->Open();
        f.frames = v.clip->Frames();
      } else {
        f.clip = InMixerRate(v.clip);
        f.frames = f.clip->Frames();
      }
    } else if (!ch && !sounding) {
      continue;
    }
    updates_.push_back(std::move(u));
  }
}

void VoiceMixer::Commit() {
  for (Update& u : updates_) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [&u](const Channel& c) { return c.id == u.id; });
    if (u.released) {
      if (it != channels_.end()) {
        released_.push_back(std::move(*it));
        *it = std::move(channels_.back());
        channels_.pop_back();
      }
      continue;
    }
    if (u.restart) {
      if (it == channels_.end()) {
        channels_.push_back(std::move(u.fresh));
      } else {
        released_.push_back(std::move(*it));
        *it = std::move(u.fresh);
      }
      continue;
    }
    if (it == channels_.end()) continue;
    it->target = u.target;
    it->paused = u.paused;
    it->loop = u.loop;
    if (!u.playing) {
      it->playing = false;
      it->gain = 0;
      // A stopped voice restarts with a new reader: a stream's history is freed now, off the lock.
      if (it->reader) {
        released_.emplace_back();
        released_.back().reader = std::move(it->reader);
      }
    }
  }
  updates_.clear();
}

void VoiceMixer::Collect() {
  released_.clear();
}

void VoiceMixer::Suspend(bool suspended) {
  suspended_ = suspended;
}

void VoiceMixer::MixChannel(Channel& ch, float* acc, int frames) {
  if (!ch.playing || ch.frames <= 0) return;
  // Paused and faded out: held where it is.
  if (ch.paused && ch.gain <= 0) return;
  if (!ch.loop && ch.position >= ch.frames) return;
  const float step = 1.0f / kRampFrames;
  int done = 0;
  while (done < frames) {
    int n = frames - done;
    if (!ch.loop) n = static_cast<int>(std::min<int64_t>(n, ch.frames - ch.position));
    if (n <= 0) break;
    const int16_t* src = nullptr;
    int channels = 2;
    if (ch.reader) {
      ch.reader->Read(scratch_.data(), n);
      src = scratch_.data();
    } else {
      // Up to the clip's end; a looping clip carries on from its start in the next pass.
      n = static_cast<int>(std::min<int64_t>(n, ch.frames - ch.position));
      channels = ch.clip->channels;
      src = ch.clip->samples.data() + ch.position * channels;
    }
    float* a = acc + static_cast<ptrdiff_t>(done) * 2;
    for (int i = 0; i < n; ++i) {
      ch.gain = Toward(ch.gain, ch.target, step);
      const float l = src[i * channels];
      const float r = src[i * channels + channels - 1];
      a[i * 2] += l * ch.gain;
      a[i * 2 + 1] += r * ch.gain;
    }
    ch.position += n;
    if (ch.loop && ch.position >= ch.frames) ch.position %= ch.frames;
    done += n;
  }
}

void VoiceMixer::Mix(int16_t* out, int frames) {
  const float step = 1.0f / kSuspendFadeFrames;
  while (frames > 0) {
    const int n = std::min(frames, kBlock);
    if (suspended_ && master_ <= 0) {
      // Faded out: nothing moves on until the game resumes.
      std::fill(out, out + static_cast<ptrdiff_t>(n) * 2, int16_t{0});
    } else {
      std::fill(acc_.begin(), acc_.begin() + n * 2, 0.0f);
      for (Channel& ch : channels_) MixChannel(ch, acc_.data(), n);
      const float target = suspended_ ? 0.0f : 1.0f;
      for (int i = 0; i < n; ++i) {
        master_ = Toward(master_, target, step);
        for (int c = 0; c < 2; ++c) {
          const float s = acc_[static_cast<size_t>(i * 2 + c)] * master_;
          out[i * 2 + c] = static_cast<int16_t>(std::lround(std::clamp(s, -32768.0f, 32767.0f)));
        }
      }
    }
    out += static_cast<ptrdiff_t>(n) * 2;
    frames -= n;
  }
}

VoiceMixer::ChannelReport VoiceMixer::Report(uint32_t voiceId) const {
  ChannelReport r;
  const auto it = std::find_if(channels_.begin(), channels_.end(),
                               [voiceId](const Channel& c) { return c.id == voiceId; });
  if (it == channels_.end()) return r;
  r.exists = true;
  r.playing = it->playing && (it->loop || it->position < it->frames);
  r.paused = it->paused;
  r.gain = it->gain;
  r.target = it->target;
  r.position = it->position;
  return r;
}

}  // namespace engine::sdl
