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
  // Gives the file `from` the name `to` in one step, replacing a file of that name.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Makes the entries of `folder` durable (after a create, rename or remove in it).
  virtual int sync_folder(const std::string& folder) = 0;
};

// The real file system of this machine.
FileSystem& real_file_system();

}  // namespace files
