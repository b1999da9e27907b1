/*
 * Reads whole files under a size cap, and replaces a file by writing a temporary beside it,
 * flushing it and renaming it over the target. A reader of the path finds the old contents or the
 * new, not a half-written mix. Only a successful write reports a change to PersistentStorage.
 */
#include "engine/services/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/persistent_storage.h"

namespace engine {

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // A failed tellg gives -1, so the sign is tested before the cast to unsigned. A file of exactly
  // maxBytes is still read.
  if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) return std::nullopt;
  in.seekg(0, std::ios::beg);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0 && !in.read(bytes.data(), size)) return std::nullopt;
  return bytes;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};  // tells apart temporaries of concurrent writers
  std::filesystem::path tmp = path;
  // The suffix keeps the temporary in the target's folder, because rename cannot cross file
  // systems. For "save", process 41 and count 0 it is "save.tmp41_0".
  tmp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Line("Cannot write ", path.string(), ": ", std::strerror(errno));
    return false;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Flushed before the rename; otherwise a power loss could leave the final name on incomplete
  // data.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    Log::Line("Cannot write ", path.string(), ": ", std::strerror(errno));
    std::remove(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  PersistentStorage::Changed();
  return true;
}

}  // namespace engine
