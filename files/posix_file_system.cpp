// The real file system: POSIX calls on file descriptors; handles are the descriptors.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "files/file_system.h"

namespace files {

namespace {

constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

class PosixFileSystem : public FileSystem {
 public:
  int open(const std::string& path, OpenHow how, int* handle) override {
    // O_NONBLOCK: a fifo or device of that name must not hang the program; regular files ignore it.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (how) {
      case OpenHow::kRead:
        flags |= O_RDONLY;
        break;
      case OpenHow::kReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
      case OpenHow::kCreateEmpty:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    // A folder opens for reading on Linux; it is no file of ours.
    struct stat info;
    int status = 0;
    if (::fstat(fd, &info) != 0) {
      status = errno;
    } else if (S_ISDIR(info.st_mode)) {
      status = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
      status = EEXIST;  // the name is taken by something that is no file
    }
    if (status != 0) {
      ::close(fd);
      return status;
    }
    *handle = fd;
    return 0;
  }

  int read(int handle, uint64_t offset, size_t count, std::string* out) override {
    out->clear();
    if (offset > kMaxOffset) return 0;
    out->resize(count);
    size_t done = 0;
    while (done < count) {
      const ssize_t got =
          ::pread(handle, out->data() + done, count - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int status = errno;
        out->clear();
        return status;
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    out->resize(done);
    return 0;
  }

  int write(int handle, uint64_t offset, std::string_view data) override {
    if (offset > kMaxOffset || data.size() > kMaxOffset - offset) return EFBIG;
    struct stat before;
    if (::fstat(handle, &before) != 0) return errno;
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t put = ::pwrite(handle, data.data() + done, data.size() - done,
                                   static_cast<off_t>(offset + done));
      if (put < 0 && errno == EINTR) continue;
      const int status = put < 0 ? errno : put == 0 ? ENOSPC : 0;
      if (status != 0) {
        // A write that fails half way while growing the file (a full disk) takes its part back,
        // so what follows the old end is either all there or not there at all.
        if (offset + done > static_cast<uint64_t>(before.st_size)) {
          (void)::ftruncate(handle, before.st_size);
        }
        return status;
      }
      done += static_cast<size_t>(put);
    }
    return 0;
  }

  int size(int handle, uint64_t* size) override {
    struct stat info;
    if (::fstat(handle, &info) != 0) return errno;
    *size = static_cast<uint64_t>(info.st_size);
    return 0;
  }

  int sync(int handle) override {
    int result;
    do {
      result = ::fsync(handle);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
  }

  int close(int handle) override {
    // Linux frees the descriptor even when close reports EINTR; never close it twice.
    if (::close(handle) != 0 && errno != EINTR) return errno;
    return 0;
  }

  int list(const std::string& folder, std::vector<std::string>* names) override {
    names->clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return errno;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) break;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      names->emplace_back(name);
    }
    const int status = errno;
    ::closedir(dir);
    return status;
  }

  int kind(const std::string& path, FileKind* kind) override {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) {
        *kind = FileKind::kMissing;
        return 0;
      }
      return errno;
    }
    if (S_ISREG(info.st_mode)) {
      *kind = FileKind::kFile;
    } else if (S_ISDIR(info.st_mode)) {
      *kind = FileKind::kFolder;
    } else {
      *kind = FileKind::kOther;
    }
    return 0;
  }

  int remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int sync_folder(const std::string& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int status = sync(fd);
    ::close(fd);
    return status;
  }
};

}  // namespace

FileSystem& real_file_system() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace files
