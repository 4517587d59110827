// A worker thread hands prepared clips over through a locked list; only the frame loop touches the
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
    if (started_) {
      // The library belongs to one engine; a later engine collects the finished tracks again.
      Declare();
      std::lock_guard<std::mutex> lock(mutex_);
      done_.insert(done_.end(), delivered_.begin(), delivered_.end());
      delivered_.clear();
      return;
    }
    started_ = true;
    Declare();
    remaining_ = MusicTrackNames().size();
    // One worker prepares the streams, the menu's first: each takes a silent pass over its loop
    // (a tenth of a second or so) and keeps almost nothing.
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to be had (a browser): the frame loop prepares a track per frame instead.
      inFrames_ = true;
    }
  }

  void Collect() {
    // After the first frame, so that it shows before any music is prepared.
    if (inFrames_ && collects_++ > 0) WorkOne();
    std::vector<std::pair<std::string, engine::ClipPtr>> ready;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready.swap(done_);
    }
    for (auto& [name, clip] : ready) {
      if (clip && !MusicLibrary::Find(name)) MusicLibrary::Add(name, clip);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    delivered_.insert(delivered_.end(), ready.begin(), ready.end());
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

  // Prepares the next track not yet taken; false when none is left.
  bool WorkOne() {
    const std::vector<std::string>& names = MusicTrackNames();
    const size_t i = next_++;
    if (i >= names.size()) return false;
    engine::ClipPtr clip = StreamMusicTrack(names[i]);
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
  std::vector<std::pair<std::string, engine::ClipPtr>> delivered_;  // collected so far
  std::vector<std::thread> workers_;
};

Synthesis& TheSynthesis() {
  static Synthesis s;
  return s;
}

}  // namespace

void StartMusicSynthesis() {
  TheSynthesis().Start();
}
void DeclareMusicTracks() {
  Synthesis::Declare();
}
void CollectSynthesisedMusic() {
  TheSynthesis().Collect();
}
void FinishMusicSynthesis() {
  TheSynthesis().Finish();
}

}  // namespace railslide
