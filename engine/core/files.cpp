// Whole-file reads and atomic writes over POSIX calls (fsync is what makes the rename safe).
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  return bytes;
}

namespace {

void (*writtenHook)(const std::string&) = nullptr;

FileResult Fail(const std::string& what, const std::string& path) {
  return {false, what + " " + path + ": " + std::strerror(errno)};
}

FileResult WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail("cannot create", temp);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FileResult r = Fail("cannot write", temp);
      ::close(fd);
      ::unlink(temp.c_str());
      return r;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    FileResult r = Fail("cannot flush", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return r;
  }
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
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  if (writtenHook) writtenHook(path);
  return {true, {}};
}

}  // namespace

FileResult WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteAll(path, bytes.data(), bytes.size());
}

FileResult WriteFileAtomic(const std::string& path, const std::string& text) {
  return WriteAll(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

FileResult KeepAside(const std::string& path, const std::string& suffix) {
  const std::string target = path + suffix;
  if (FileExists(target)) return {true, {}};
  std::string error;
  auto bytes = ReadFileBytes(path, &error);
  if (!bytes) return {false, error};
  return WriteFileAtomic(target, *bytes);
}

void SetFileWrittenHook(void (*hook)(const std::string& path)) { writtenHook = hook; }

bool EnsureFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

}  // namespace engine
