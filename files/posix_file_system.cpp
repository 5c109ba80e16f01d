// SPDX-License-Identifier: MIT
// The real file system: POSIX calls on file descriptors; handles are the descriptors. A file of a
// drive is opened with openat2 and RESOLVE_BENEATH its folder. Where the kernel has no openat2,
// links are followed by hand, one name at a time, and only to other names of the same folder.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string_view>

#include "files/drive_jail.h"
#include "files/file_system.h"

namespace files {

namespace {

using namespace posix;

constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
constexpr int kMaxOutputLinks = 40;  // links in a row before they count as a loop, as in the kernel

// Writes all of `data` at `offset` of a file that was `old_size` long. A write that fails half way
// while growing the file (a full disk) takes its part back, so what follows the old end is either
// all there or not there at all. The errno value, or 0.
int write_at(int handle, uint64_t offset, std::string_view data, uint64_t old_size) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put =
        ::pwrite(handle, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    const int status = put < 0 ? errno : put == 0 ? ENOSPC : 0;
    if (status != 0) {
      if (offset + done > old_size) (void)::ftruncate(handle, static_cast<off_t>(old_size));
      return status;
    }
    done += static_cast<size_t>(put);
  }
  return 0;
}

// Writes all of `data` to a pipe, terminal or device, in order: such a file has no offsets.
int write_in_order(int handle, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(handle, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    data.remove_prefix(static_cast<size_t>(put));
  }
  return 0;
}

class PosixFileSystem : public FileSystem {
 public:
  int open(const std::string& folder, const std::string& name, OpenHow how, int* handle) override {
    // O_NONBLOCK: a fifo or device of that name must not hang the program; regular files ignore it.
    // A file is written only under a name of its own: no link is followed to write (O_NOFOLLOW),
    // and it is emptied only once it is known to have no other name.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (how) {
      case OpenHow::kRead:
        flags |= O_RDONLY;
        break;
      case OpenHow::kReadWrite:
      case OpenHow::kCreateEmpty:
        flags |= O_RDWR | O_CREAT | O_NOFOLLOW;
        break;
    }
    int fd = -1;
    if (const int status = open_beneath(folder, name, flags, &fd); status != 0) {
      // A way out of the folder finds no file to read; a file cannot be created there, as when
      // the name is taken by something that is no file. So is a link opened to be written.
      if (status == EXDEV) return how == OpenHow::kRead ? ENOENT : EEXIST;
      if (status == ELOOP && how != OpenHow::kRead) return EEXIST;
      return status;
    }
    // A folder opens for reading on Linux; it is no file of ours.
    struct stat info;
    int status = 0;
    if (::fstat(fd, &info) != 0) {
      status = errno;
    } else if (S_ISDIR(info.st_mode)) {
      status = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
      status = EEXIST;  // the name is taken by something that is no file
    } else if (how != OpenHow::kRead && is_link_or_shared(info)) {
      status = EMLINK;  // its writes would land in the file of another name
    } else if (how == OpenHow::kCreateEmpty && info.st_size != 0 && ::ftruncate(fd, 0) != 0) {
      status = errno;
    }
    if (status != 0) {
      ::close(fd);
      return status;
    }
    *handle = fd;
    return 0;
  }

  int open_path(const std::string& path, OpenHow how, int* handle) override {
    int flags = O_CLOEXEC;
    switch (how) {
      case OpenHow::kRead:
        flags |= O_RDONLY;
        break;
      case OpenHow::kReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
      case OpenHow::kCreateEmpty:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    }
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat info;
    int status = 0;
    if (::fstat(fd, &info) != 0) {
      status = errno;
    } else if (S_ISDIR(info.st_mode)) {
      status = EISDIR;
    }
    if (status != 0) {
      ::close(fd);
      return status;
    }
    *handle = fd;
    return 0;
  }

  int open_output(const std::string& path, OutputTarget* target) override {
    target->kind = FileKind::kMissing;
    target->handle = -1;
    // First the file the path opens, links followed as ">" follows them (/dev/stdout too): what
    // the user may do with it and what it is are told on the file itself. Nothing is created.
    struct stat opened;
    bool exists = false;
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != ENOENT) return errno;
    if (fd >= 0) {
      exists = true;
      const bool looked = ::fstat(fd, &opened) == 0;
      const int status = errno;
      if (looked && !S_ISREG(opened.st_mode)) {
        target->kind = FileKind::kOther;
        target->identity = {static_cast<uint64_t>(opened.st_dev),
                            static_cast<uint64_t>(opened.st_ino)};
        target->handle = fd;
        return 0;
      }
      ::close(fd);
      if (!looked) return status;
    }
    // A regular file, or none: the links are followed by hand, a last one that leads nowhere
    // included, to the name of the file itself, which the output replaces in its own folder.
    std::string at = path;
    struct stat info;
    bool named = true;
    for (int links = 0;; ++links) {
      if (::lstat(at.c_str(), &info) != 0) {
        if (errno != ENOENT) return errno;
        named = false;
        break;
      }
      if (!S_ISLNK(info.st_mode)) break;
      if (links == kMaxOutputLinks) return ELOOP;
      char link[PATH_MAX];
      const ssize_t length = ::readlink(at.c_str(), link, sizeof link);
      if (length < 0) return errno == EINVAL ? EAGAIN : errno;  // no link any more: a race
      if (static_cast<size_t>(length) == sizeof link) return ENAMETOOLONG;
      const std::string_view leads_to(link, static_cast<size_t>(length));
      const size_t slash = at.rfind('/');
      at = leads_to.starts_with('/') || slash == std::string::npos
               ? std::string(leads_to)
               : at.substr(0, slash + 1) + std::string(leads_to);
    }
    // The name found must be the file opened (or, for none, still none): else the names changed
    // meanwhile, and the output is not written.
    if (named != exists ||
        (exists && (info.st_dev != opened.st_dev || info.st_ino != opened.st_ino))) {
      return EAGAIN;
    }
    const size_t slash = at.rfind('/');
    target->folder = slash == std::string::npos ? "." : slash == 0 ? "/" : at.substr(0, slash);
    target->name = slash == std::string::npos ? at : at.substr(slash + 1);
    if (target->name.empty() || target->name == "." || target->name == "..") return EISDIR;
    if (!exists) return 0;
    target->kind = FileKind::kFile;
    target->identity = {static_cast<uint64_t>(opened.st_dev), static_cast<uint64_t>(opened.st_ino)};
    target->mode = static_cast<unsigned>(opened.st_mode) & 07777u;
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
    if (!S_ISREG(before.st_mode)) return write_in_order(handle, data);
    const auto old_size = static_cast<uint64_t>(before.st_size);
    if (offset >= old_size || data.size() <= old_size - offset) {
      return write_at(handle, offset, data, old_size);
    }
    // A write that starts before the old end and grows the file writes what grows it first: when
    // the disk fills, the old bytes it would have covered are still as they were.
    const auto inside = static_cast<size_t>(old_size - offset);
    if (const int status = write_at(handle, old_size, data.substr(inside), old_size); status != 0) {
      return status;
    }
    if (const int status = write_at(handle, offset, data.substr(0, inside), old_size);
        status != 0) {
      (void)::ftruncate(handle, static_cast<off_t>(old_size));  // what grew it goes again
      return status;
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
    *kind = kind_of(info.st_mode);
    return 0;
  }

  int entry_kind(const std::string& folder, const std::string& name, FileKind* kind) override {
    // An entry of the folder itself that is no link is what it is: one look, without following
    // anything. Links and longer names are resolved beneath the folder.
    if (name.find('/') == std::string::npos && name != "." && name != "..") {
      struct stat info;
      const std::string path = folder + "/" + name;
      if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return errno;
        *kind = FileKind::kMissing;
        return 0;
      }
      if (!S_ISLNK(info.st_mode)) {
        *kind = kind_of(info.st_mode);
        return 0;
      }
    }
    Descriptor entry;
    const int status = open_beneath(folder, name, O_PATH | O_CLOEXEC, &entry.fd);
    if (status == ENOENT || status == ENOTDIR || status == EXDEV) {
      *kind = FileKind::kMissing;
      return 0;
    }
    if (status != 0) return status;
    struct stat info;
    if (::fstat(entry.fd, &info) != 0) return errno;
    *kind = kind_of(info.st_mode);
    return 0;
  }

  int remove(const std::string& folder, const std::string& name) override {
    // The entry's own folder is reached beneath `folder`; the entry itself is never followed.
    Descriptor parent;
    std::string entry;
    if (const int status = open_parent(folder, name, &parent.fd, &entry); status != 0) {
      return status;
    }
    return ::unlinkat(parent.fd, entry.c_str(), 0) == 0 ? 0 : errno;
  }

  int linked(const std::string& folder, const std::string& name, bool* linked) override {
    *linked = false;
    struct stat info;
    // An entry of the folder itself: one look at the name, without following it.
    if (name.find('/') == std::string::npos && name != "." && name != ".." && !name.empty()) {
      const std::string path = folder + "/" + name;
      if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
      }
      *linked = is_link_or_shared(info);
      return 0;
    }
    Descriptor parent;
    std::string entry;
    if (const int status = open_parent(folder, name, &parent.fd, &entry); status != 0) {
      return status == ENOENT || status == ENOTDIR ? 0 : status;
    }
    if (::fstatat(parent.fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    }
    *linked = is_link_or_shared(info);
    return 0;
  }

  int lock(int handle, LockKind kind, LockWait wait) override {
    return set_whole_file_lock(handle, kind == LockKind::kShared ? F_RDLCK : F_WRLCK,
                               wait == LockWait::kWait);
  }

  int unlock(int handle) override { return set_whole_file_lock(handle, F_UNLCK, false); }

  int lock_range(int handle, ByteRange range, LockKind kind, LockWait wait) override {
    return set_range_lock(handle, kind == LockKind::kShared ? F_RDLCK : F_WRLCK, range.start,
                          range.length, wait == LockWait::kWait);
  }

  int unlock_range(int handle, ByteRange range) override {
    return set_range_lock(handle, F_UNLCK, range.start, range.length, false);
  }

  int range_locked(int handle, ByteRange range, LockKind kind, bool* locked,
                   ByteRange* held) override {
    return range_lock_in_way(handle, kind == LockKind::kShared ? F_RDLCK : F_WRLCK, range.start,
                             range.length, locked, held);
  }

  int describe(int handle, FileFacts* facts) override {
    struct stat info;
    if (::fstat(handle, &info) != 0) return errno;
    facts->identity.device = static_cast<uint64_t>(info.st_dev);
    facts->identity.inode = static_cast<uint64_t>(info.st_ino);
    facts->kind = kind_of(info.st_mode);
    facts->names = static_cast<uint64_t>(info.st_nlink);
    return 0;
  }

  int duplicate(int handle, int* copy) override {
    const int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return errno;
    *copy = fd;
    return 0;
  }

  int map(int handle, uint64_t size, const char** data) override {
    if (size == 0 || size > kMaxOffset) return EINVAL;
    // MAP_POPULATE: every page of the file is mapped at once, not page by page as it is read.
    void* mapped =
        ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED | MAP_POPULATE, handle, 0);
    if (mapped == MAP_FAILED) return errno;
    *data = static_cast<const char*>(mapped);
    return 0;
  }

  int unmap(const char* data, uint64_t size) override {
    return ::munmap(const_cast<char*>(data), static_cast<size_t>(size)) == 0 ? 0 : errno;
  }

  int identity(const std::string& folder, const std::string& name,
               FileIdentity* identity) override {
    // An entry of the folder itself that is no link is what it is: one look, without following
    // anything. Links and longer names are resolved beneath the folder.
    if (names_an_entry(name) && name != "." && !name.empty()) {
      struct stat info;
      const std::string path = folder + "/" + name;
      if (::lstat(path.c_str(), &info) != 0) return errno == ENOTDIR ? ENOENT : errno;
      if (!S_ISLNK(info.st_mode)) {
        identity->device = static_cast<uint64_t>(info.st_dev);
        identity->inode = static_cast<uint64_t>(info.st_ino);
        return 0;
      }
    }
    Descriptor entry;
    const int status = open_beneath(folder, name, O_PATH | O_CLOEXEC, &entry.fd);
    if (status == EXDEV || status == ENOTDIR) return ENOENT;
    if (status != 0) return status;
    struct stat info;
    if (::fstat(entry.fd, &info) != 0) return errno;
    identity->device = static_cast<uint64_t>(info.st_dev);
    identity->inode = static_cast<uint64_t>(info.st_ino);
    return 0;
  }

  int permissions(const std::string& folder, const std::string& name, unsigned* mode) override {
    Descriptor entry;
    const int status = open_beneath(folder, name, O_PATH | O_CLOEXEC, &entry.fd);
    if (status == EXDEV || status == ENOTDIR) return ENOENT;
    if (status != 0) return status;
    struct stat info;
    if (::fstat(entry.fd, &info) != 0) return errno;
    *mode = static_cast<unsigned>(info.st_mode) & 07777u;
    return 0;
  }

  int set_permissions(int handle, unsigned mode) override {
    return ::fchmod(handle, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }

  int set_size(int handle, uint64_t size) override {
    if (size > kMaxOffset) return EFBIG;
    int result;
    do {
      result = ::ftruncate(handle, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
  }

  int rename(const std::string& folder, const std::string& from, const std::string& to) override {
    // Both names are entries of the folder itself, reached through its descriptor: no link on
    // the way is followed, and the entry renamed is the link itself when it is one.
    if (!names_an_entry(from) || !names_an_entry(to)) return ENOENT;
    Descriptor jail;
    if (const int status = open_folder(folder, &jail.fd); status != 0) return status;
    return ::renameat(jail.fd, from.c_str(), jail.fd, to.c_str()) == 0 ? 0 : errno;
  }

  int sync_folder(const std::string& folder) override {
    Descriptor dir;
    do {
      dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (dir.fd < 0 && errno == EINTR);
    if (dir.fd < 0) return errno;
    return sync(dir.fd);
  }

  int watch_folder(const std::string& folder, int* watch) override {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return errno;
    // Writes in place, renames into place, removals: every way a program of the system changes a
    // database's files. Reads and opens are not seen.
    constexpr uint32_t kChanges =
        IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (::inotify_add_watch(fd, folder.c_str(), kChanges | IN_ONLYDIR) < 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    *watch = fd;
    return 0;
  }

  int changed_entries(int watch, std::vector<std::string>* names) override {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(watch, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno == EAGAIN ? 0 : errno;
      if (got == 0) return 0;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) names->emplace_back(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  int end_watch(int watch) override { return close(watch); }
};

}  // namespace

FileSystem& real_file_system() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace files
