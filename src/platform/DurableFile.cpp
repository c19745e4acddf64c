#include "platform/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/Platform.h"

namespace platform {
namespace {

// Past this many taken names something else is wrong with the folder.
constexpr int MAX_COPY_NAMES = 1000;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void describe(std::string* error, const char* step, const std::string& path) {
  if (!error) return;
  char buf[512];
  std::snprintf(buf, sizeof buf, "%s %s: %s", step, path.c_str(), std::strerror(errno));
  *error = buf;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -1;
  // Some file systems cannot flush a folder; the rename has happened all the same.
  const int result = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : -1;
  ::close(fd);
  return result;
}

// Copies source to a new file target and flushes it; fails with EEXIST when target exists.
bool copyToNewFile(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY);
  if (in < 0) return false;
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (out < 0) {
    const int saved = errno;
    ::close(in);
    errno = saved;
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!writeAll(out, buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (!ok) ::unlink(target.c_str());
  return ok;
}

}  // namespace

int writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string target = resolveDataPath(path);
  const std::string temporary = target + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    describe(error, "cannot create", temporary);
    return -1;
  }
  const char* step = nullptr;
  if (!writeAll(fd, bytes.data(), bytes.size()))
    step = "cannot write";
  else if (::fsync(fd) != 0)
    step = "cannot flush";
  if (::close(fd) != 0 && !step) step = "cannot close";
  if (!step && ::rename(temporary.c_str(), target.c_str()) != 0) step = "cannot rename";
  if (step) {
    describe(error, step, temporary);
    ::unlink(temporary.c_str());
    return -1;
  }
  // The new file is in place whether or not the folder could be flushed.
  syncFolder(folderOf(target));
  return 0;
}

std::string keepCopy(const std::string& path, const std::string& suffix) {
  const std::string source = resolveDataPath(path);
  for (int n = 1; n <= MAX_COPY_NAMES; ++n) {
    std::string target = source + suffix;
    if (n > 1) target += "-" + std::to_string(n);
    // A copy of its own, not a second name for the same bytes: whatever later writes the
    // original in place must not reach the kept copy.
    if (copyToNewFile(source, target)) {
      syncFolder(folderOf(target));
      return target;
    }
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

std::string fileTimeStamp() { return fileTimeStamp(static_cast<long long>(std::time(nullptr))); }

std::string fileTimeStamp(long long secondsSince1970) {
  const std::time_t when = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  localtime_r(&when, &local);
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return std::string(buf, n);
}

}  // namespace platform
