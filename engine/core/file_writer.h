// Writes the data folder's files on a thread of their own, so a frame never waits on the disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

  // Once a frame, on the frame loop: starts what was queued and reports failed writes.
  static void EndOfFrame();
  // Starts what was queued and waits until it is all on disk, then reports failed writes (the
  // game closing, a run ending).
  static void Flush();
  // The next EndOfFrame starts nothing, so this frame's writes go with the next frame's: a
  // browser's first frame shows sooner. A Flush or a wait still writes them.
  static void HoldThisFrame();
  // Waits for the queued writes without reporting anything, so a read sees the newest content;
  // any thread may call it.
  static void WaitUntilWritten();
  // The same for one file only, named as it was queued.
  static void WaitUntilWritten(const std::string& path);
};

}  // namespace engine
