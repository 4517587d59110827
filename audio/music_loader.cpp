// A worker thread makes the tracks asked for and hands them over through a locked list; only the
// frame loop touches the music library.
#include "audio/music_loader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "audio/music_library.h"
#include "audio/music_manager.h"
#include "audio/music_synth.h"
#include "audio/sequencer.h"

namespace railslide {
namespace {

engine::ClipPtr PlayingTrack() {
  const MusicManager* music = MusicManager::Instance();
  return music ? music->currentClip : nullptr;
}

class Synthesis {
 public:
  ~Synthesis() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.clear();
      warm_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  static void Declare() {
    for (const std::string& name : MusicTrackNames()) {
      if (!MusicLibrary::Has(name)) MusicLibrary::Declare(name);
    }
  }

  void Start() {
    Declare();
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    // The library belongs to one engine; a later engine collects the finished tracks again.
    done_.insert(done_.end(), delivered_.begin(), delivered_.end());
    delivered_.clear();
  }

  bool Request(const std::string& name) {
    // A track made before may have handed its warmed-up reader to a start since: warm it again.
    const engine::ClipPtr made = MusicLibrary::Find(name);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!started_) return false;
      if (made) {
        // The track playing now needs no second reader.
        if (ReadyToStart(*made) || PlayingTrack() == made) return false;
        if (std::find(warm_.begin(), warm_.end(), made) == warm_.end()) warm_.push_back(made);
      } else if (std::find(asked_.begin(), asked_.end(), name) != asked_.end()) {
        return true;
      } else {
        asked_.push_back(name);
        queue_.push_back(name);
      }
    }
    wake_.notify_one();
    return true;
  }

  void Prepare(const std::string& name) {
    if (inFrames_) Request(name);
  }

  void Collect() {
    // From the second frame on, so that the first shows before any music is made (and a run
    // that ends there makes none).
    if (collects_++ > 0) StartWorker();
    if (inFrames_) MakeNext();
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
    for (const std::string& name : MusicTrackNames()) Request(name);
    Wait();
  }

  void Wait() {
    StartWorker();
    if (inFrames_) {
      while (MakeNext()) {
      }
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      finished_.wait(lock, [this] { return queue_.empty() && warm_.empty() && making_ == 0; });
    }
    Collect();
  }

 private:
  void StartWorker() {
    if (worker_.joinable() || inFrames_) return;
    try {
      worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to be had (a browser): the frame loop makes a track per frame instead.
      inFrames_ = true;
    }
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !warm_.empty(); });
      if (stopping_) return;
      lock.unlock();
      MakeNext();
      lock.lock();
    }
  }

  // Makes the next track asked for, or warms one up again; false when none is waiting.
  bool MakeNext() {
    std::string name;
    engine::ClipPtr rewarm;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty() && warm_.empty()) return false;
      if (!queue_.empty()) {
        name = std::move(queue_.front());
        queue_.pop_front();
      } else {
        rewarm = std::move(warm_.front());
        warm_.pop_front();
      }
      ++making_;
    }
    if (rewarm) {
      WarmUpStream(*rewarm);
      // Dropped here, on the worker: a clip the library has let go of since ends with it.
      rewarm.reset();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --making_;
      }
      finished_.notify_all();
      return true;
    }
    engine::ClipPtr clip = StreamMusicTrack(name);
    // Warming a track up again would take a frame of its own each time it is asked for.
    if (clip && inFrames_) KeepStreamWarm(*clip);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.emplace_back(name, std::move(clip));
      --making_;
    }
    finished_.notify_all();
    return true;
  }

  bool started_ = false;
  bool inFrames_ = false;
  bool stopping_ = false;
  size_t collects_ = 0;
  int making_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::vector<std::string> asked_;
  std::deque<std::string> queue_;
  std::deque<engine::ClipPtr> warm_;  // made tracks to warm up again
  std::vector<std::pair<std::string, engine::ClipPtr>> done_;
  std::vector<std::pair<std::string, engine::ClipPtr>> delivered_;  // collected so far
  std::thread worker_;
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
bool RequestMusicTrack(const std::string& name) {
  return TheSynthesis().Request(name);
}
void CollectSynthesisedMusic() {
  TheSynthesis().Collect();
}
void FinishMusicSynthesis() {
  TheSynthesis().Finish();
}
void PrepareMusicTrack(const std::string& name) {
  TheSynthesis().Prepare(name);
}
void WaitForMusicSynthesis() {
  TheSynthesis().Wait();
}

}  // namespace railslide
