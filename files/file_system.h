// SPDX-License-Identifier: MIT
#pragma once
// The one narrow interface through which every file action goes: the real POSIX file system, or
// the fault-injecting wrapper of the tests. Calls return 0 or an errno value; files/errors.h maps
// errno values to the system's error numbers in one place.
//
// A drive folder is a jail: a file of a drive is named by its folder and a name in it, and is
// reached beneath that folder. A name or link that leads out of the folder ("..", an absolute
// path or link, a link to somewhere else) reaches nothing outside: it is a file that is not
// there (ENOENT, kMissing), and one that cannot be created (EEXIST, as for a name taken by
// something that is no file). Links that stay inside the folder are read through, never written
// through: a name that is a link, or a file that has other names (a hard link), does not open to
// be written (EEXIST, EMLINK), so that no write ever lands in another file.

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace files {

enum class OpenHow {
  kRead,         // existing file, reading only
  kReadWrite,    // existing file or a new empty one, reading and writing
  kCreateEmpty,  // a new empty file replacing any old one, reading and writing
};

enum class FileKind { kMissing, kFile, kFolder, kOther };

// A lock on a whole file: shared (readers, any number at once) or exclusive (one writer alone).
enum class LockKind { kShared, kExclusive };
// Whether taking a lock gives up at once when another holder is in the way, or waits for it.
enum class LockWait { kTry, kWait };

// What makes a file itself, whatever names or links lead to it: its device and inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What an open file is, told by its handle: checked there, it cannot have changed since.
struct FileFacts {
  FileIdentity identity;
  FileKind kind = FileKind::kMissing;
  uint64_t names = 0;  // its hard links: 1 for a file that no other name reaches
};

// Bytes of a file that a lock covers: `length` bytes from `start` (0: to whatever end the file
// grows to). A range lock need not lie within the file's bytes: it is a mark programs agree on.
struct ByteRange {
  uint64_t start = 0;
  uint64_t length = 0;
};

// Where a command's output named by a path goes (FileSystem::open_output).
struct OutputTarget {
  std::string folder;  // the folder that holds the file at the end of the path's links
  std::string name;    // that file's name in it: a plain name, no link
  FileKind kind = FileKind::kMissing;  // kMissing: no file of that name yet
  FileIdentity identity;               // of an existing file
  unsigned mode = 0;                   // the permission bits of an existing file
  int handle = -1;  // kOther (a pipe, terminal or device): open to be written in order
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `name` beneath `folder`; on success stores a handle in *handle.
  virtual int open(const std::string& folder, const std::string& name, OpenHow how,
                   int* handle) = 0;
  // Opens a file that is no file of a drive: one named by a path given on the command line,
  // relative to the working folder or absolute, of any length, links followed. EISDIR for a
  // folder.
  virtual int open_path(const std::string& path, OpenHow how, int* handle) = 0;
  // Where the output `path` (relative to the working folder or absolute) goes, links followed as
  // the shell's ">" follows them: *target. The file is first opened to write, which neither
  // creates nor empties it, so that one the user may not write is EACCES, as for ">"; a pipe,
  // terminal or device (kOther) stays open as target->handle, to be written in order and closed.
  // For a regular file (kFile, closed again: an output replaces it whole by a rename) or none yet
  // (kMissing), the links are followed by hand, a last one that leads to no file included, to the
  // folder and name of the file itself. EISDIR for a folder, ELOOP for links in a loop, EAGAIN
  // when the names change under the look.
  virtual int open_output(const std::string& path, OutputTarget* target) = 0;
  // Reads up to `count` bytes at `offset` into *out (fewer at the end of the file).
  virtual int read(int handle, uint64_t offset, size_t count, std::string* out) = 0;
  // Writes all of `data` at `offset`, growing the file when needed. A write that fails while it
  // grows the file (a full disk) leaves the file as it was: its old length and its old bytes.
  // A handle of a pipe, terminal or device is written in order: `offset` means nothing there.
  virtual int write(int handle, uint64_t offset, std::string_view data) = 0;
  // The file's length in bytes.
  virtual int size(int handle, uint64_t* size) = 0;
  // Makes the file's written data durable.
  virtual int sync(int handle) = 0;
  // Closes the handle (always frees it, even when an error is returned).
  virtual int close(int handle) = 0;
  // The names of the entries of `folder`, in no particular order.
  virtual int list(const std::string& folder, std::vector<std::string>* names) = 0;
  // What `path` is, links followed wherever they lead (a drive folder itself, a program file); the
  // errno value when it cannot be told (kMissing is not an error).
  virtual int kind(const std::string& path, FileKind* kind) = 0;
  // What `name` beneath `folder` is, reached as open reaches it: kMissing when it leads out.
  virtual int entry_kind(const std::string& folder, const std::string& name, FileKind* kind) = 0;
  // Deletes the entry `name` beneath `folder` (a link itself, never what it leads to).
  virtual int remove(const std::string& folder, const std::string& name) = 0;
  // The identity of the file `name` beneath `folder` leads to, reached as open reaches it: ENOENT
  // when there is none or it leads out.
  virtual int identity(const std::string& folder, const std::string& name,
                       FileIdentity* identity) = 0;
  // Whether the entry `name` beneath `folder` is a link (wherever it leads) or a file that has
  // other names: one that does not open to be written. False when there is no such entry.
  virtual int linked(const std::string& folder, const std::string& name, bool* linked) = 0;
  // The permission bits (0777 and the like) of the file `name` beneath `folder` leads to, reached
  // as open reaches it: ENOENT when there is none or it leads out.
  virtual int permissions(const std::string& folder, const std::string& name, unsigned* mode) = 0;
  // Gives the file of `handle` the permission bits `mode`, so that a file written to replace
  // another keeps what its owner allowed.
  virtual int set_permissions(int handle, unsigned mode) = 0;

  // Locks and lengths: what lets several programs share one database safely. A lock belongs to
  // the open handle, not to the program: two handles of one file conflict even in one program,
  // and closing another handle of the file leaves the lock alone. It is released by unlock, by
  // close, or when the program ends in whatever way. To replace a file another program may hold,
  // open it with kReadWrite (which never empties it), lock it exclusively, then set its size to 0.

  // Takes (or changes to) a lock of `kind` on the whole file of `handle`. kTry: EWOULDBLOCK when
  // another handle holds a lock in the way; kWait: waits until none does (never wait for a lock
  // this program holds through another handle: nothing would release it). A shared lock needs a
  // handle that reads, an exclusive one a handle that writes (EBADF otherwise). Changing a shared
  // lock to an exclusive one that fails keeps the shared one.
  virtual int lock(int handle, LockKind kind, LockWait wait) = 0;
  // Releases the lock of `handle`, if it holds one.
  virtual int unlock(int handle) = 0;
  // The same on the bytes `range` alone: locks of one handle on different ranges stand side by
  // side, and a whole-file lock of another handle meets every range.
  virtual int lock_range(int handle, ByteRange range, LockKind kind, LockWait wait) = 0;
  virtual int unlock_range(int handle, ByteRange range) = 0;
  // Whether another handle holds a lock on `range` that a lock of `kind` taken through `handle`
  // would meet, without taking one (*locked); *held, when given, is then the range of one such
  // lock (its start tells which of the range's bytes it is on). Which process holds it cannot be
  // told.
  virtual int range_locked(int handle, ByteRange range, LockKind kind, bool* locked,
                           ByteRange* held) = 0;

  // What the open file of `handle` is.
  virtual int describe(int handle, FileFacts* facts) = 0;
  // A second handle of the same open file: it reads and writes the same file and shares its
  // locks (they end when the last of its handles is closed).
  virtual int duplicate(int handle, int* copy) = 0;

  // Maps the first `size` bytes (at least 1) of the file of `handle` for reading: *data then
  // shows them, and the file's later changes, until unmap, without reading them into memory.
  // Only for a file that no program shortens meanwhile (one held under a lock that keeps writers
  // out): a mapped byte that the file no longer has ends the program (SIGBUS). An errno value
  // where the file cannot be mapped; the caller then reads it.
  virtual int map(int handle, uint64_t size, const char** data) = 0;
  // Ends a mapping that map made, of the same size.
  virtual int unmap(const char* data, uint64_t size) = 0;
  // Makes the file `size` bytes long: cut, or grown with bytes of value 0.
  virtual int set_size(int handle, uint64_t size) = 0;
  // Gives the entry `from` beneath `folder` the name `to` in the same folder in one step,
  // replacing an entry of that name; both are plain names of the folder (no "/", not ".."), and a
  // link is renamed itself, never what it leads to. ENOENT for a name that is not plain.
  virtual int rename(const std::string& folder, const std::string& from, const std::string& to) = 0;
  // Makes the entries of `folder` durable (after a create, rename or remove in it).
  virtual int sync_folder(const std::string& folder) = 0;

  // Starts watching the entries of `folder`: *watch becomes a descriptor that has something to
  // read (for poll) once an entry there is made, written, renamed or removed. An errno value where
  // the folder cannot be watched; ENOSYS from a file system that cannot watch at all.
  virtual int watch_folder(const std::string& folder, int* watch) {
    (void)folder;
    (void)watch;
    return ENOSYS;
  }
  // Appends to `names` the names of the entries changed since the last call, taking them from
  // `watch` without waiting (none when nothing changed).
  virtual int changed_entries(int watch, std::vector<std::string>* names) {
    (void)watch;
    (void)names;
    return ENOSYS;
  }
  // Ends a watch that watch_folder started.
  virtual int end_watch(int watch) {
    (void)watch;
    return ENOSYS;
  }
};

// The real file system of this machine.
FileSystem& real_file_system();

}  // namespace files
