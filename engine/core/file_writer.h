// Writes the data folder's files on a thread of their own, so a frame never waits on the disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Each write goes through WriteFileAtomic (flushed, renamed into place), one at a time, in the
// order they were queued. A file queued again before its write started keeps its place in the
// queue and only its newest content is written. Queued writes start at the end of the frame, so
// the several changes of one frame cost one write of each file. Once warm, queueing copies into
// storage kept for that file: nothing is allocated.
class FileWriter {
 public:
  // Called on the frame loop's thread with the error of a write that failed.
  using FailureReport = void (*)(const std::string& error);

  static void Queue(const std::string& path, std::span<const uint8_t> bytes,
                    FailureReport onFailure);
  static void Queue(const std::string& path, std::string_view text, FailureReport onFailure);

  // Once a frame, on the frame loop: starts what was queued (unless held) and reports failed
  // writes.
  static void EndOfFrame();
  // Starts what was queued and waits until it is all on disk, then reports failed writes (the
  // game closing, a run ending).
  static void Flush();
  // The next EndOfFrame starts nothing, so this frame's writes go with the next frame's: the
  // first frame shows sooner. A Flush or a wait still writes them.
  static void HoldThisFrame();
  // Waits for the queued writes without reporting anything, so a read sees the newest content;
  // any thread may call it.
  static void WaitUntilWritten();
  // True when a write of `path` (through links and other spellings) is queued or under way, with
  // its newest content copied into `content` when given: what a read of the file returns, as the
  // game wrote it, without waiting for the disk. Any thread.
  static bool Pending(const std::string& path, std::vector<uint8_t>* content = nullptr);
};

}  // namespace engine
