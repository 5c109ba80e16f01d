// SPDX-License-Identifier: MIT
#pragma once
// The drive folder as a jail, for the real file system: every entry of a drive is opened beneath
// its folder, with openat2 and RESOLVE_BENEATH where the kernel has it, else one name at a time
// without following a link out of the folder; and the whole-file locks the database locks use.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "files/file_system.h"

namespace files::posix {

// A descriptor closed when it goes out of scope.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The folder itself, links followed (a drive may be reached by any path): the jail of the calls
// below.
int open_folder(const std::string& folder, int* fd);

// A name that stays in the folder when no link is followed: no "/" and not "..".
bool names_an_entry(std::string_view name);

// Opens `name` beneath `folder` with `flags`; EXDEV when it leads out of the folder.
int open_beneath(const std::string& folder, const std::string& name, int flags, int* fd);

// Sets a lock of `type` (F_RDLCK, F_WRLCK, F_UNLCK) on the whole file, whatever it grows to. Open
// file description locks: held by the handle, not by the process as classic fcntl locks are.
int set_whole_file_lock(int fd, short type, bool wait);
// The same on `length` bytes from `start` (0: to the end, whatever the file grows to).
int set_range_lock(int fd, short type, uint64_t start, uint64_t length, bool wait);
// Whether another open file holds a lock on the range that one of `type` would meet (F_OFD_GETLK),
// and the range of one such lock (when `held` is given).
int range_lock_in_way(int fd, short type, uint64_t start, uint64_t length, bool* in_way,
                      ByteRange* held);

// The folder that holds the entry `name` beneath `folder`, and the entry's own name in it; the
// entry itself is never followed. ENOENT for ".." or a folder that leads out.
int open_parent(const std::string& folder, const std::string& name, int* parent_fd,
                std::string* entry);

// Whether the entry is itself a link, or a file that has other names: writing it would write
// into another file.
bool is_link_or_shared(const struct stat& info);

// The kind of file a mode tells.
FileKind kind_of(mode_t mode);

}  // namespace files::posix
