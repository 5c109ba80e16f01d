// The default file-system calls: stat, ftruncate and fsync of a folder on this machine.

#include "files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace files {

// Turns stat, ftruncate and fsync into calls that return 0 or the errno value. ftruncate and fsync
// are repeated when a signal interrupts them, so EINTR from either does not reach the caller.
int FileSystem::identity(const std::string& path, FileIdentity* identity) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return errno;
  identity->device = static_cast<uint64_t>(info.st_dev);
  identity->inode = static_cast<uint64_t>(info.st_ino);
  return 0;
}

int FileSystem::truncate(int handle, uint64_t size) {
  // A larger size would not survive the cast to off_t, so it is refused before the file is
  // touched.
  if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return EFBIG;
  int result;
  do {
    result = ::ftruncate(handle, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int FileSystem::sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  // The errno value is saved before close, which may overwrite it.
  const int status = result == 0 ? 0 : errno;
  ::close(fd);
  return status;
}

}  // namespace files
