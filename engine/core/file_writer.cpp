// The writer thread and its queue; the browser build, without threads, writes at the frame's end.
#include "engine/core/file_writer.h"

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/files.h"

#if defined(__EMSCRIPTEN__)
#define RAILSLIDE_WRITER_THREAD 0
#else
#define RAILSLIDE_WRITER_THREAD 1
#endif

namespace engine {
namespace {

struct File {
  std::string path;
  FileWriter::FailureReport onFailure = nullptr;
  std::vector<uint8_t> next;     // queued content, filled under the lock
  std::vector<uint8_t> writing;  // what the writer has taken; only it touches this
  bool queued = false;
};

struct Failure {
  FileWriter::FailureReport report = nullptr;
  std::string error;
};

class Writer {
 public:
  ~Writer() {
    // A forked child must not wait for a thread it does not have.
    if (thread_.joinable() && ::getpid() != threadProcess_) {
      thread_.detach();
      return;
    }
    {
      std::unique_lock lock(mutex_);
      released_ = true;
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Queue(const std::string& path, std::span<const uint8_t> bytes,
             FileWriter::FailureReport onFailure) {
    std::unique_lock lock(mutex_);
    File& file = Find(path);
    file.onFailure = onFailure;
    file.next.assign(bytes.begin(), bytes.end());
    if (!file.queued) {
      file.queued = true;
      order_.push_back(&file);
    }
  }

  void Release() {
#if RAILSLIDE_WRITER_THREAD
    {
      std::unique_lock lock(mutex_);
      if (order_.empty()) return;
      // A forked child has no writer thread: it writes its own files.
      if (thread_.joinable() && ::getpid() != threadProcess_) {
        while (WriteNext(lock)) {
        }
        return;
      }
      released_ = true;
      if (!thread_.joinable()) {
        threadProcess_ = ::getpid();
        thread_ = std::thread([this] { Run(); });
      }
    }
    wake_.notify_all();
#else
    std::unique_lock lock(mutex_);
    while (WriteNext(lock)) {
    }
#endif
  }

  void Wait() {
    Release();
    std::unique_lock lock(mutex_);
#if RAILSLIDE_WRITER_THREAD
    if (thread_.joinable() && ::getpid() != threadProcess_) return;
#endif
    done_.wait(lock, [&] { return order_.empty() && !busy_; });
  }

  // A read of a file with a write queued or under way is answered from that write, found through
  // links and other spellings, without waiting for the disk: a flush can take a tenth of a second.
  bool Pending(const std::string& path, std::vector<uint8_t>* content) {
    {
      std::unique_lock lock(mutex_);
      if (order_.empty() && !writing_) return false;
    }
    std::error_code ec;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
      // Unresolvable: the disk is asked once every write is there.
      Wait();
      return false;
    }
    bool unsure = false;  // a queued path that does not resolve may be this file
    {
      std::unique_lock lock(mutex_);
      const auto same = [&](const File* file) {
        std::error_code e;
        const std::filesystem::path p = std::filesystem::weakly_canonical(file->path, e);
        unsure = unsure || e;
        return !e && p == wanted;
      };
      // The newest content: a file queued again while it is being written has it in the queue.
      const File* found = nullptr;
      for (const File* file : order_) {
        if (same(file)) found = file;
      }
      const std::vector<uint8_t>* bytes = found ? &found->next : nullptr;
      if (!bytes && writing_ && same(writing_)) bytes = &writing_->writing;
      if (bytes) {
        if (content) content->assign(bytes->begin(), bytes->end());
        return true;
      }
    }
    if (unsure) Wait();
    return false;
  }

  // Reports on the calling thread, outside the lock: a report may log or queue a notice.
  void Report() {
    {
      std::unique_lock lock(mutex_);
      if (failures_.empty()) return;
      std::swap(failures_, reporting_);
    }
    for (const Failure& f : reporting_) {
      if (f.report) f.report(f.error);
    }
    reporting_.clear();
  }

 private:
  File& Find(const std::string& path) {
    for (const auto& file : files_) {
      if (file->path == path) return *file;
    }
    auto file = std::make_unique<File>();
    file->path = path;
    files_.push_back(std::move(file));
    order_.reserve(files_.size());
    return *files_.back();
  }

  // Writes the oldest queued file with the lock let go meanwhile; false when none was queued.
  bool WriteNext(std::unique_lock<std::mutex>& lock) {
    if (order_.empty()) return false;
    File& file = *order_.front();
    order_.erase(order_.begin());
    file.queued = false;
    std::swap(file.next, file.writing);
    const FileWriter::FailureReport report = file.onFailure;
    busy_ = true;
    writing_ = &file;
    lock.unlock();
    FileResult result = WriteQueuedFile(file.path, file.writing);
    lock.lock();
    busy_ = false;
    writing_ = nullptr;
    if (!result.ok) failures_.push_back({report, std::move(result.error)});
    done_.notify_all();
    return true;
  }

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || (released_ && !order_.empty()); });
      while (WriteNext(lock)) {
      }
      released_ = false;
      done_.notify_all();
      if (stopping_) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::unique_ptr<File>> files_;
  std::vector<File*> order_;  // each queued file once, oldest first
  std::vector<Failure> failures_;
  std::vector<Failure> reporting_;
  bool released_ = false;
  bool busy_ = false;
  const File* writing_ = nullptr;  // the file the writer has taken, while it writes
  bool stopping_ = false;
  std::thread thread_;
  pid_t threadProcess_ = 0;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

}  // namespace

void FileWriter::Queue(const std::string& path, std::span<const uint8_t> bytes,
                       FailureReport onFailure) {
  TheWriter().Queue(path, bytes, onFailure);
}

void FileWriter::Queue(const std::string& path, std::string_view text, FailureReport onFailure) {
  TheWriter().Queue(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                    onFailure);
}

namespace {
bool& HeldThisFrame() {
  static bool held = false;
  return held;
}
}  // namespace

void FileWriter::EndOfFrame() {
  if (!std::exchange(HeldThisFrame(), false)) TheWriter().Release();
  TheWriter().Report();
}

void FileWriter::HoldThisFrame() {
  HeldThisFrame() = true;
}

void FileWriter::Flush() {
  TheWriter().Wait();
  TheWriter().Report();
}

void FileWriter::WaitUntilWritten() {
  TheWriter().Wait();
}

bool FileWriter::Pending(const std::string& path, std::vector<uint8_t>* content) {
  return TheWriter().Pending(path, content);
}

}  // namespace engine
