// SPDX-License-Identifier: MIT
#include "files/drive_jail.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>

#include <cerrno>

namespace files::posix {

namespace {

constexpr int kMaxLinks = 40;     // links in a row before it counts as a loop, as in the kernel
constexpr int kMaxRetries = 100;  // openat2 answers EAGAIN when a rename races its check

// The arguments of openat2 (struct open_how of <linux/openat2.h>, which not every system has).
struct OpenHowArguments {
  uint64_t flags;
  uint64_t mode;
  uint64_t resolve;
};
constexpr uint64_t kResolveNoMagicLinks = 0x02;
constexpr uint64_t kResolveBeneath = 0x08;

// openat2 with RESOLVE_BENEATH: EXDEV for a way out of the folder; ENOSYS without openat2.
int openat2_beneath(int folder_fd, const std::string& name, int flags, int* fd) {
#ifdef SYS_openat2
  OpenHowArguments how{};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = (flags & O_CREAT) != 0 ? 0666 : 0;
  how.resolve = kResolveBeneath | kResolveNoMagicLinks;
  for (int tries = 0;; ++tries) {
    const long result = ::syscall(SYS_openat2, folder_fd, name.c_str(), &how, sizeof how);
    if (result >= 0) {
      *fd = static_cast<int>(result);
      return 0;
    }
    if (errno == EINTR || (errno == EAGAIN && tries < kMaxRetries)) continue;
    return errno;
  }
#else
  (void)folder_fd;
  (void)name;
  (void)flags;
  (void)fd;
  return ENOSYS;
#endif
}

// The same without openat2: each step opens one name of the folder without following a link;
// a link is read and followed only while it names another entry of the same folder. Stricter
// than openat2 (a link through a sub-folder counts as leading out), never outside the folder.
// With O_NOFOLLOW in `flags` no link is followed at all (ELOOP).
int open_by_hand(int folder_fd, std::string name, int flags, int* fd) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (!names_an_entry(name)) return EXDEV;
    int opened;
    do {
      opened = ::openat(folder_fd, name.c_str(), flags | O_NOFOLLOW, 0666);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0 && errno == ELOOP && (flags & O_NOFOLLOW) != 0) return ELOOP;
    if (opened < 0 && errno != ELOOP) return errno;
    if (opened >= 0) {
      if ((flags & O_PATH) == 0) {
        *fd = opened;
        return 0;
      }
      // O_PATH opens a link itself instead of refusing it.
      struct stat info;
      if (::fstat(opened, &info) != 0) {
        const int status = errno;
        ::close(opened);
        return status;
      }
      if (!S_ISLNK(info.st_mode)) {
        *fd = opened;
        return 0;
      }
      ::close(opened);
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder_fd, name.c_str(), target, sizeof target);
    if (length < 0) return errno == EINVAL ? ELOOP : errno;  // replaced meanwhile: no link now
    if (static_cast<size_t>(length) == sizeof target) return EXDEV;
    name.assign(target, static_cast<size_t>(length));
  }
  return ELOOP;
}

}  // namespace

// The folder itself, links followed (a drive may be reached by any path): the jail of the calls
// below.
int open_folder(const std::string& folder, int* fd) {
  do {
    *fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (*fd < 0 && errno == EINTR);
  return *fd < 0 ? errno : 0;
}

// A name that stays in the folder when no link is followed: no "/" and not "..".
bool names_an_entry(std::string_view name) {
  return name.find('/') == std::string_view::npos && name != "..";
}

// Opens `name` beneath `folder` with `flags`; EXDEV when it leads out of the folder.
int open_beneath(const std::string& folder, const std::string& name, int flags, int* fd) {
  Descriptor jail;
  if (const int status = open_folder(folder, &jail.fd); status != 0) return status;
  const int status = openat2_beneath(jail.fd, name, flags, fd);
  if (status != ENOSYS) return status;
  return open_by_hand(jail.fd, name, flags, fd);
}

// Sets a lock of `type` (F_RDLCK, F_WRLCK, F_UNLCK) on the whole file, whatever it grows to. Open
// file description locks: held by the handle, not by the process as classic fcntl locks are.
int set_whole_file_lock(int fd, short type, bool wait) {
  return set_range_lock(fd, type, 0, 0, wait);
}

int set_range_lock(int fd, short type, uint64_t start, uint64_t length, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return 0;
    if (errno == EINTR) continue;
    // Another holder in the way is EAGAIN or EACCES, by the system.
    return errno == EAGAIN || errno == EACCES ? EWOULDBLOCK : errno;
  }
}

int range_lock_in_way(int fd, short type, uint64_t start, uint64_t length, bool* in_way,
                      ByteRange* held) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  while (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  *in_way = lock.l_type != F_UNLCK;
  if (*in_way && held != nullptr) {
    held->start = static_cast<uint64_t>(lock.l_start);
    held->length = static_cast<uint64_t>(lock.l_len);
  }
  return 0;
}

// The folder that holds the entry `name` beneath `folder`, and the entry's own name in it; the
// entry itself is never followed. ENOENT for ".." or a folder that leads out.
int open_parent(const std::string& folder, const std::string& name, int* parent_fd,
                std::string* entry) {
  const size_t slash = name.rfind('/');
  *entry = slash == std::string::npos ? name : name.substr(slash + 1);
  if (*entry == ".." || entry->empty()) return ENOENT;
  const int status = slash == std::string::npos
                         ? open_folder(folder, parent_fd)
                         : open_beneath(folder, name.substr(0, slash),
                                        O_PATH | O_DIRECTORY | O_CLOEXEC, parent_fd);
  return status == EXDEV ? ENOENT : status;
}

// Whether the entry is itself a link, or a file that has other names: writing it would write
// into another file.
bool is_link_or_shared(const struct stat& info) {
  return S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1);
}

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kFile;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  return FileKind::kOther;
}

}  // namespace files::posix
