// Whole-file reads and atomic writes over POSIX calls (fsync is what makes the rename safe).
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "engine/core/file_writer.h"

namespace engine {
namespace {

// Reads whole files and replaces them through a temporary file and a rename. Reads and kind checks
// first wait for FileWriter's queue, so they see content that is still on its way to disk.
// WriteAll must not wait like that: the writer thread runs it while its own write counts as busy,
// and would wait for itself. Messages that quote errno are built before any clean-up call can
// change it.
std::string Limit(uint64_t bytes) {
  // Only exact multiples are shortened: 3145728 gives "3 MiB", while 1500000 stays "1500000
  // bytes".
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

PathKind KindOf(const std::string& path) {
  // A file still queued for writing is what the game has, as far as the game is concerned.
  if (FileWriter::Pending(path)) return PathKind::File;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool FileExists(const std::string& path) {
  return KindOf(path) == PathKind::File;
}

namespace {

struct OpenedFile {
  int fd = -1;  // -1 when `error` says why
  uint64_t size = 0;
  std::string error;
};

// Opens a regular file for reading, non-blocking so a pipe put where a file belongs cannot hang
// the open; anything else standing at `path` is named.
OpenedFile OpenRegularFile(const std::string& path) {
  OpenedFile f;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    f.error = "cannot open " + path + ": " + std::strerror(errno);
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    f.error = path + (folder ? " is a folder, not a file" : " is not a regular file");
    return f;
  }
  f.fd = fd;
  f.size = static_cast<uint64_t>(st.st_size);
  return f;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error,
                                                  uint64_t maxBytes) {
  const auto fail = [&](const std::string& text) -> std::optional<std::vector<uint8_t>> {
    if (error) *error = text;
    return std::nullopt;
  };
  if (std::vector<uint8_t> queued; FileWriter::Pending(path, &queued)) {
    if (maxBytes != 0 && queued.size() > maxBytes)
      return fail(path + " is " + std::to_string(queued.size()) + " bytes, more than " +
                  Limit(maxBytes));
    return queued;
  }
  const OpenedFile opened = OpenRegularFile(path);
  if (opened.fd < 0) return fail(opened.error);
  const int fd = opened.fd;
  const uint64_t size = opened.size;
  if (maxBytes != 0 && size > maxBytes) {
    ::close(fd);
    return fail(path + " is " + std::to_string(size) + " bytes, more than " + Limit(maxBytes));
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(size));
  uint8_t buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string text = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return fail(text);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
    // The file may grow while it is read; the limit holds for what is read, too.
    if (maxBytes != 0 && bytes.size() > maxBytes) {
      ::close(fd);
      return fail(path + " is more than " + Limit(maxBytes));
    }
  }
  ::close(fd);
  return bytes;
}

namespace {

void (*writtenHook)(const std::string&) = nullptr;

FileResult Fail(const std::string& what, const std::string& path) {
  return {false, what + " " + path + ": " + std::strerror(errno)};
}

// Follows links at `path` so the rename replaces the file they name, not the link.
std::string ResolveLinks(const std::string& path) {
  std::filesystem::path at(path);
  // The bound ends a ring of links. A relative target counts from the link's own folder:
  // "data/save" naming "../old/save" becomes "data/../old/save". A dangling link resolves to its
  // absent target, which the write then creates.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(at, ec)) break;
    const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
    if (ec) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return at.string();
}

FileResult WriteAll(const std::string& requested, const uint8_t* data, size_t size) {
  const std::string path = ResolveLinks(requested);
  // Beside the target means the same folder, since rename cannot cross file systems. mkostemp
  // fills in the X characters in place, so temp holds the real name afterwards.
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail("cannot create a temporary file beside", path);
  struct stat st {};
  // mkostemp makes the file private to its owner, so the replaced file's permissions are carried
  // over: 0100640 masked with 07777 gives 0640. A new file gets 0644.
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  const auto abandon = [&](const char* what, const std::string& name) {
    FileResult r = Fail(what, name);
    ::close(fd);
    ::unlink(temp.c_str());
    return r;
  };
  size_t done = 0;
  while (done < size) {
    // A write may take only part of the data; done moves on by what was accepted and the rest is
    // offered again.
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write", temp);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon("cannot flush", temp);
  // Not sent through abandon, which would close the descriptor a second time, when its number may
  // already belong to another thread's file.
  if (::close(fd) != 0) {
    FileResult r = Fail("cannot close", temp);
    ::unlink(temp.c_str());
    return r;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    FileResult r = Fail("cannot replace", path);
    ::unlink(temp.c_str());
    return r;
  }
  // Make the rename itself durable.
  const std::string dir = std::filesystem::path(path).parent_path().string();
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new content is already in place here, so a folder that cannot be opened or flushed does
  // not turn the result into a failure.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // Runs on the thread that did the write and gets the path with links resolved. For a queued
  // write that write still counts as busy, so a hook that calls KindOf or ReadFileBytes would wait
  // for itself.
  if (writtenHook) writtenHook(path);
  return {true, {}};
}

// An older content still queued would land after this one: it goes first.
FileResult WriteAfterQueued(const std::string& path, const uint8_t* data, size_t size) {
  if (FileWriter::Pending(path)) FileWriter::WaitUntilWritten();
  return WriteAll(path, data, size);
}

}  // namespace

FileResult WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteAfterQueued(path, bytes.data(), bytes.size());
}

FileResult WriteFileAtomic(const std::string& path, const std::string& text) {
  return WriteAfterQueued(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

FileResult WriteQueuedFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteAll(path, bytes.data(), bytes.size());
}

namespace {

bool NameTaken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void SyncFolderOf(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Copies `from` to the new name `to` in pieces, through a temporary name so a kill mid-copy
// leaves no half copy under a kept name.
FileResult CopyInPieces(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return Fail("cannot open", from);
  std::string temp = to + ".tmp-XXXXXX";
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    FileResult r = Fail("cannot create a copy beside", from);
    ::close(in);
    return r;
  }
  const auto abandon = [&](const char* what, const std::string& name) {
    FileResult r = Fail(what, name);
    ::close(in);
    ::close(out);
    ::unlink(temp.c_str());
    return r;
  };
  uint8_t buffer[65536];
  while (true) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon("cannot read", from);
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return abandon("cannot write", temp);
      done += w;
    }
  }
  if (::fsync(out) != 0) return abandon("cannot flush", temp);
  ::close(in);
  if (::close(out) != 0 || ::rename(temp.c_str(), to.c_str()) != 0) {
    FileResult r = Fail("cannot keep a copy as", to);
    ::unlink(temp.c_str());
    return r;
  }
  SyncFolderOf(to);
  return {true, {}};
}

}  // namespace

KeptCopy MoveAside(const std::string& requested, const std::string& suffix, int maxCopies) {
  FileWriter::WaitUntilWritten();
  KeptCopy result;
  // The link stays; what it names moves, beside itself, where a rename can reach.
  const std::string path = ResolveLinks(requested);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    result.error = "cannot look at " + path + ": " + std::strerror(errno);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.error =
        path + (S_ISDIR(st.st_mode) ? " is a folder, not a file" : " is not a regular file");
    return result;
  }
  for (int n = 0; n < maxCopies; ++n) {
    const std::string target = path + suffix + (n ? "." + std::to_string(n) : "");
    if (NameTaken(target)) continue;
    result.path = target;
    // The folder is locked, so the free name stays free until the rename.
    if (::rename(path.c_str(), target.c_str()) == 0) {
      SyncFolderOf(path);
      result.ok = true;
      result.moved = true;
      return result;
    }
    const std::string refused = std::strerror(errno);
    if (static_cast<uint64_t>(st.st_size) > kMaxKeptCopyBytes) {
      result.path.clear();
      result.error = "cannot move " + path + " aside (" + refused + "), and at " +
                     std::to_string(st.st_size) + " bytes it is more than the " +
                     Limit(kMaxKeptCopyBytes) + " a copy may take";
      return result;
    }
    const FileResult copied = CopyInPieces(path, target);
    if (!copied.ok) {
      result.path.clear();
      result.error = "cannot move " + path + " aside (" + refused + "): " + copied.error;
      return result;
    }
    result.ok = true;
    return result;
  }
  result.path.clear();
  result.error = std::to_string(maxCopies) + " earlier copies are kept already";
  return result;
}

std::optional<std::vector<uint8_t>> ReadFileHead(const std::string& path, std::string* error,
                                                 uint64_t maxBytes, bool* cut) {
  if (cut) *cut = false;
  const auto fail = [&](const std::string& text) -> std::optional<std::vector<uint8_t>> {
    if (error) *error = text;
    return std::nullopt;
  };
  if (std::vector<uint8_t> queued; FileWriter::Pending(path, &queued)) {
    if (queued.size() > maxBytes) {
      queued.resize(static_cast<size_t>(maxBytes));
      if (cut) *cut = true;
    }
    return queued;
  }
  const OpenedFile opened = OpenRegularFile(path);
  if (opened.fd < 0) return fail(opened.error);
  const int fd = opened.fd;
  std::vector<uint8_t> bytes(
      static_cast<size_t>(std::min<uint64_t>(maxBytes + 1, std::max<uint64_t>(opened.size, 1))));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string text = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return fail(text);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  if (bytes.size() > maxBytes) {
    bytes.resize(static_cast<size_t>(maxBytes));
    if (cut) *cut = true;
  }
  return bytes;
}

void SetFileWrittenHook(void (*hook)(const std::string& path)) {
  writtenHook = hook;
}

bool EnsureFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

}  // namespace engine
