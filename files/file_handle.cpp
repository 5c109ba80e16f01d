// SPDX-License-Identifier: MIT
#include "files/file_handle.h"

#include <cerrno>
#include <cstdint>

#include "files/errors.h"

namespace files {

// Keeps at most one handle and one mapping, and turns a failed status into a raised failure except
// where cleanup or a fallback makes that pointless. A handle of -1 means no open file, and a null
// mapping means nothing is mapped. Both are reset before a status is checked, so this destructor
// does not release them a second time.
FileHandle::~FileHandle() {
  unmap();
  if (handle_ >= 0) fs_.close(handle_);
}

void FileHandle::open(const FilePlace& place, OpenHow how) {
  unmap();
  if (handle_ >= 0) fs_.close(handle_);
  handle_ = -1;
  // A local takes the new handle, so handle_ stays -1 when check_open raises.
  int handle = -1;
  check_open(fs_.open(place.folder, place.name, how, &handle), how);
  handle_ = handle;
}

std::string FileHandle::read_all() {
  std::string bytes;
  check_disk(fs_.read(handle_, 0, static_cast<size_t>(size()), &bytes));
  return bytes;
}

std::string FileHandle::read(uint64_t offset, size_t count) {
  std::string bytes;
  check_disk(fs_.read(handle_, offset, count, &bytes));
  return bytes;
}

uint64_t FileHandle::size() {
  uint64_t length = 0;
  check_disk(fs_.size(handle_, &length));
  return length;
}

std::string_view FileHandle::map(uint64_t size) {
  unmap();
  const char* data = nullptr;
  // Size 0 is turned away before fs_.map, which needs at least 1 byte; a size above SIZE_MAX would
  // be cut by the cast below.
  if (size == 0 || size > SIZE_MAX || fs_.map(handle_, size, &data) != 0) return {};
  mapped_ = data;
  mapped_size_ = size;
  return {data, static_cast<size_t>(size)};
}

void FileHandle::unmap() {
  if (mapped_ != nullptr) fs_.unmap(mapped_, mapped_size_);
  mapped_ = nullptr;
  mapped_size_ = 0;
}

void FileHandle::write(uint64_t offset, std::string_view bytes) {
  check_disk(fs_.write(handle_, offset, bytes));
}

void FileHandle::set_permissions(unsigned mode) {
  check_disk(fs_.set_permissions(handle_, mode));
}

void FileHandle::sync() {
  check_disk(fs_.sync(handle_));
}

void FileHandle::close() {
  unmap();
  const int status = fs_.close(handle_);
  handle_ = -1;
  check_disk(status);
}

void remove_if_there(FileSystem& fs, const FilePlace& place) {
  const int status = fs.remove(place.folder, place.name);
  if (status != ENOENT) check_disk(status);
}

bool put_back(FileSystem& fs, const FilePlace& place, uint64_t offset, std::string_view bytes) {
  int handle = -1;
  if (fs.open(place.folder, place.name, OpenHow::kReadWrite, &handle) != 0) return false;
  const bool written = fs.write(handle, offset, bytes) == 0 && fs.sync(handle) == 0;
  // close stands first in the condition so that it also runs after a failed write or sync.
  return fs.close(handle) == 0 && written;
}

}  // namespace files
