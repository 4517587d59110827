// Worker threads hand finished clips over through a locked list; only the frame loop touches the
// music library.
#include "audio/music_loader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "audio/music_library.h"
#include "audio/music_synth.h"

namespace railslide {
namespace {

class Synthesis {
 public:
  ~Synthesis() {
    for (std::thread& t : workers_) {
      if (t.joinable()) t.join();
    }
  }

  static void Declare() {
    for (const std::string& name : MusicTrackNames()) {
      if (!MusicLibrary::Has(name)) MusicLibrary::Declare(name);
    }
  }

  void Start() {
    if (started_) return;
    started_ = true;
    Declare();
    const std::vector<std::string>& names = MusicTrackNames();
    remaining_ = names.size();
    // Two workers: every track is ready within a second or so, and only two render buffers (about
    // 17 MB each) are alive at once.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = std::min<size_t>({names.size(), cores, 2});
    for (size_t i = 0; i < count; ++i) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // no more threads: the ones started (or the fallback below) do the rest
      }
    }
    // No threads to be had (a browser): the frame loop renders a track per frame instead.
    inFrames_ = workers_.empty();
  }

  void Collect() {
    // After the first frame, so that it shows before any music is ready.
    if (inFrames_ && collects_++ > 0) WorkOne();
    std::vector<std::pair<std::string, engine::ClipPtr>> ready;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready.swap(done_);
    }
    for (auto& [name, clip] : ready) {
      if (clip && !MusicLibrary::Find(name)) MusicLibrary::Add(name, std::move(clip));
    }
  }

  void Finish() {
    if (!started_) Start();
    if (inFrames_) Work();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      finished_.wait(lock, [this] { return remaining_ == 0; });
    }
    Collect();
  }

 private:
  void Work() {
    while (WorkOne()) {
    }
  }

  // Renders the next track not yet taken; false when none is left.
  bool WorkOne() {
    const std::vector<std::string>& names = MusicTrackNames();
    const size_t i = next_++;
    if (i >= names.size()) return false;
    engine::ClipPtr clip = SynthesiseMusicTrack(names[i]);
    std::lock_guard<std::mutex> lock(mutex_);
    done_.emplace_back(names[i], std::move(clip));
    if (--remaining_ == 0) finished_.notify_all();
    return true;
  }

  bool started_ = false;
  bool inFrames_ = false;
  size_t collects_ = 0;
  std::atomic<size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable finished_;
  size_t remaining_ = 0;
  std::vector<std::pair<std::string, engine::ClipPtr>> done_;
  std::vector<std::thread> workers_;
};

Synthesis& TheSynthesis() {
  static Synthesis s;
  return s;
}

}  // namespace

void StartMusicSynthesis() { TheSynthesis().Start(); }
void DeclareMusicTracks() { Synthesis::Declare(); }
void CollectSynthesisedMusic() { TheSynthesis().Collect(); }
void FinishMusicSynthesis() { TheSynthesis().Finish(); }

}  // namespace railslide
