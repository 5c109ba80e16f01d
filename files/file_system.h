#pragma once
// The one narrow interface through which every file action goes: the real POSIX file system, or
// the fault-injecting wrapper of the tests. Calls return 0 or an errno value; files/errors.h maps
// errno values to the system's error numbers in one place.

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

// What makes a file itself, whatever names or links lead to it: its device and inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `path`; on success stores a handle in *handle.
  virtual int open(const std::string& path, OpenHow how, int* handle) = 0;
  // Reads up to `count` bytes at `offset` into *out (fewer at the end of the file).
  virtual int read(int handle, uint64_t offset, size_t count, std::string* out) = 0;
  // Writes all of `data` at `offset`, growing the file when needed.
  virtual int write(int handle, uint64_t offset, std::string_view data) = 0;
  // The file's length in bytes.
  virtual int size(int handle, uint64_t* size) = 0;
  // Makes the file's written data durable.
  virtual int sync(int handle) = 0;
  // Closes the handle (always frees it, even when an error is returned).
  virtual int close(int handle) = 0;
  // The names of the entries of `folder`, in no particular order.
  virtual int list(const std::string& folder, std::vector<std::string>* names) = 0;
  // What `path` is; the errno value when it cannot be told (kMissing is not an error).
  virtual int kind(const std::string& path, FileKind* kind) = 0;
  // Deletes the file `path`.
  virtual int remove(const std::string& path) = 0;

  // The calls below have defaults (file_system.cpp) that act on this machine directly; they serve
  // the real file system, whose handles are file descriptors, and a wrapper passes them on.

  // The identity of the file `path` leads to (links followed).
  virtual int identity(const std::string& path, FileIdentity* identity);
  // Cuts the file, or grows it with zeros, to `size` bytes.
  virtual int truncate(int handle, uint64_t size);
  // Makes the entries of `folder` (files created or removed there) durable.
  virtual int sync_folder(const std::string& folder);
};

// The real file system of this machine.
FileSystem& real_file_system();

}  // namespace files
