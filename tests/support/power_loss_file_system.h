// SPDX-License-Identifier: MIT
#pragma once
// A FileSystem for tests that knows, beside the files as they are, what a power loss would leave
// of them: the durable state. A write or a change of length reaches the durable state when its
// file is synced; a new name, a rename or a removal when its folder is synced (sync_folder).
// Everything in the tracked folders at construction is durable.
//
// After a run (stopped or not) the test asks for the files as a power loss would leave them: only
// the durable state, or, for a seed, the durable state with a random subset of the changes that
// were not yet durable applied in their order, some writes torn after a whole number of sectors
// (a write inside one sector lands whole or not at all, as on a disk with atomic sector writes),
// and then puts that state into the folders for the checks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "tests/support/file_system_wrapper.h"

namespace testing_support {

// Folder -> file name -> bytes: the files of the tracked folders after a power loss.
using FolderImage = std::map<std::string, std::map<std::string, std::string>>;

class PowerLossFileSystem : public FileSystemWrapper {
 public:
  // Tracks the files directly in `folders` (others pass through untracked) from their state now,
  // all of it durable.
  PowerLossFileSystem(files::FileSystem& inner, const std::vector<std::string>& folders);
  ~PowerLossFileSystem() override;

  // The tracked folders as a power loss now would leave them. Seed 0: the durable state alone;
  // any other seed: the durable state with a seeded random part of what is not yet durable.
  FolderImage after_power_loss(uint32_t seed) const;
  // Sectors of this many bytes are written whole (512 unless set).
  void set_sector_bytes(uint64_t bytes) { sector_bytes_ = bytes; }

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override;
  int write(int handle, uint64_t offset, std::string_view data) override;
  int sync(int handle) override;
  int close(int handle) override;
  int duplicate(int handle, int* copy) override;
  int remove(const std::string& folder, const std::string& name) override;
  int set_size(int handle, uint64_t size) override;
  int rename(const std::string& folder, const std::string& from, const std::string& to) override;
  int sync_folder(const std::string& folder) override;

 private:
  struct Model;
  std::unique_ptr<Model> model_;
  uint64_t sector_bytes_ = 512;
};

// Makes the folders of `image` hold exactly its files: other files are removed, each file of the
// image is written with its bytes. No file of these folders may be open.
void put_image(const FolderImage& image);

}  // namespace testing_support
