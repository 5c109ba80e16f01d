// SPDX-License-Identifier: MIT
#include "manager/operations/plain_files.h"

namespace manager {

namespace {

constexpr size_t kReadBlock = 1 << 16;

}  // namespace

int read_path(files::FileSystem& fs, const std::string& path, std::string* bytes) {
  bytes->clear();
  int handle = -1;
  if (const int status = fs.open_path(path, files::OpenHow::kRead, &handle); status != 0) {
    return status;
  }
  uint64_t size = 0;
  int status = fs.size(handle, &size);
  if (status == 0) status = fs.read(handle, 0, static_cast<size_t>(size), bytes);
  // Read on to the end, whatever the length said: a device or a file that grows has more.
  std::string block;
  while (status == 0) {
    status = fs.read(handle, bytes->size(), kReadBlock, &block);
    if (status != 0 || block.empty()) break;
    bytes->append(block);
  }
  const int closed = fs.close(handle);
  return status != 0 ? status : closed;
}

}  // namespace manager
