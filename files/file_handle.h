// SPDX-License-Identifier: MIT
#pragma once
// One file of a drive opened by place rather than by number, for whole-file work: read whole,
// written at an offset, made durable. Every call raises the failure of the file-system seam
// (files/errors.h) with the errno value kept; the handle is closed when this goes out of scope.

#include <cstdint>
#include <string>
#include <string_view>

#include "files/drives.h"
#include "files/file_system.h"

namespace files {

class FileHandle {
 public:
  explicit FileHandle(FileSystem& fs) : fs_(fs) {}
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens the file at `place` `how` (an open one is closed first, so a step run again opens
  // afresh); failures as check_open.
  void open(const FilePlace& place, OpenHow how);
  // The whole content of the open file.
  std::string read_all();
  // Up to `count` bytes at `offset` of the open file (fewer at its end).
  std::string read(uint64_t offset, size_t count);
  // The open file's length in bytes.
  uint64_t size();
  // The first `size` bytes of the open file mapped for reading (FileSystem::map: only for a file
  // no program shortens meanwhile), until the file is closed or mapped again; empty when it
  // cannot be mapped, and the caller then reads it.
  std::string_view map(uint64_t size);
  // Writes all of `bytes` at `offset`.
  void write(uint64_t offset, std::string_view bytes);
  // Gives the open file the permission bits `mode`.
  void set_permissions(unsigned mode);
  // Makes what was written durable.
  void sync();
  // Closes the file; a failure of the close is raised (the handle is free either way).
  void close();

 private:
  // Ends the mapping that map made, if any.
  void unmap();

  FileSystem& fs_;
  int handle_ = -1;
  const char* mapped_ = nullptr;
  uint64_t mapped_size_ = 0;
};

// Removes the entry at `place` (a link itself, never what it leads to); nothing when there is
// none. Disk trouble as check_disk.
void remove_if_there(FileSystem& fs, const FilePlace& place);

// Writes `bytes` at `offset` of the file at `place` and makes it durable, without raising: false
// when any part failed. For putting bytes back after a failure that is reported already.
bool put_back(FileSystem& fs, const FilePlace& place, uint64_t offset, std::string_view bytes);

}  // namespace files
