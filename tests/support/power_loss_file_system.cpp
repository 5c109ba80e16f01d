// SPDX-License-Identifier: MIT
#include "tests/support/power_loss_file_system.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "tests/support/drive_fixture.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// A change of a file's contents since its last sync: a write, or a new length.
struct Change {
  bool is_write = true;
  uint64_t offset = 0;  // a new length: the length
  std::string data;
};

// One file, whatever names it has.
struct Inode {
  std::string durable;          // its bytes as a power loss would leave them
  // The order counts: a write followed by a shorter length gives other bytes than the two the
  // other way round.
  std::vector<Change> pending;  // what was done to it since, in order
};

// A name that came, went or moved since the folder's last sync.
struct NameChange {
  std::string name;
  int inode = -1;    // -1: the name was removed
  std::string from;  // a rename: the old name, gone in the same step
};

// `live` is what `durable` becomes when all of `pending` is applied in order. Each change of a
// name therefore has to go into both `live` and `pending`.
struct Folder {
  std::map<std::string, int> live;     // names as they are now
  std::map<std::string, int> durable;  // names as a power loss would leave them
  std::vector<NameChange> pending;     // in order
};

void apply_write(std::string& bytes, uint64_t offset, std::string_view data) {
  // A write beyond the end fills the gap with zero bytes: "xy" at 4 in a file of 2 bytes makes it
  // 6 long, with zeros at 2 and 3. It also keeps replace() from throwing on a start past the end.
  if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size(), '\0');
  bytes.replace(offset, data.size(), data);
}

void apply(std::string& bytes, const Change& change) {
  if (change.is_write) {
    apply_write(bytes, change.offset, change.data);
  } else {
    bytes.resize(change.offset, '\0');
  }
}

}  // namespace

// Keeps contents and names apart, as they become durable by different calls: sync() for an inode's
// bytes, sync_folder() for a folder's names. Inodes are never taken out of the vector, so the
// index held by names, handles and pending changes stays valid after a remove.
struct PowerLossFileSystem::Model {
  std::vector<Inode> inodes;
  std::map<std::string, Folder> folders;
  std::map<int, int> handles;  // handle -> inode, for files of tracked folders

  int new_inode(std::string durable) {
    inodes.push_back(Inode{std::move(durable), {}});
    return static_cast<int>(inodes.size()) - 1;
  }
  // A file that is there without the model knowing it is taken as it is: durable.
  void adopt(Folder& folder, const std::string& path, const std::string& name) {
    const int inode = new_inode(read_bytes(path + "/" + name));
    folder.live[name] = inode;
    folder.durable[name] = inode;
  }
  // Null for a handle of an untracked folder, which callers take as nothing to record. The pointer
  // holds only until the next new_inode(), which may move the vector.
  Inode* inode_of(int handle) {
    auto found = handles.find(handle);
    return found == handles.end() ? nullptr : &inodes[static_cast<size_t>(found->second)];
  }
};

// Folders are later found by exactly the text given here. One that cannot be listed is tracked all
// the same, starting with no files.
PowerLossFileSystem::PowerLossFileSystem(files::FileSystem& inner,
                                         const std::vector<std::string>& folders)
    : FileSystemWrapper(inner), model_(std::make_unique<Model>()) {
  for (const std::string& path : folders) {
    Folder& folder = model_->folders[path];
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
      if (entry.is_regular_file()) model_->adopt(folder, path, entry.path().filename().string());
    }
  }
}

PowerLossFileSystem::~PowerLossFileSystem() = default;

// Works on copies, so the model is unchanged and several seeds can be tried at the same point.
// Seed 0 gives the bare durable state; any other seed lets each pending change land or not by a
// draw, repeatably for the same seed.
FolderImage PowerLossFileSystem::after_power_loss(uint32_t seed) const {
  std::mt19937 random(seed);
  // Whether a change not yet durable made it to the disk anyway.
  auto landed = [&] { return seed != 0 && (random() & 1) == 1; };
  // Bytes are worked out once per inode, since one file can end up under two names and must read
  // the same under both. With A renamed to B and B to C, losing the first change and landing the
  // second leaves the file as A and as C.
  std::map<int, std::string> bytes_of;
  auto bytes = [&](int number) -> const std::string& {
    auto found = bytes_of.find(number);
    if (found != bytes_of.end()) return found->second;
    const Inode& inode = model_->inodes[static_cast<size_t>(number)];
    std::string result = inode.durable;
    for (const Change& change : inode.pending) {
      if (!landed()) continue;
      if (!change.is_write) {
        apply(result, change);
        continue;
      }
      // The sectors the write touches; now and then only the first few of them landed.
      const uint64_t first_sector = change.offset / sector_bytes_;
      const uint64_t end = change.offset + change.data.size();
      // With sectors of 512 bytes, 1000 bytes at 700 run from sector 1 to the end of sector 3:
      // (1700 + 511) / 512 - 1 = 3. A write within one sector is never torn.
      const uint64_t sectors = (end + sector_bytes_ - 1) / sector_bytes_ - first_sector;
      uint64_t kept = change.data.size();
      if (sectors > 1 && random() % 3 == 0) {
        const uint64_t whole = random() % sectors;  // 0 .. sectors - 1 sectors landed
        // In that example one whole sector keeps 2 * 512 - 700 = 324 bytes and two keep 836. Zero
        // is handled apart because the subtraction would wrap below zero when the write starts
        // inside a sector.
        kept = whole == 0 ? 0 : (first_sector + whole) * sector_bytes_ - change.offset;
      }
      // Without this test an empty write past the end would still lengthen the file up to its
      // offset.
      if (kept > 0)
        apply_write(result, change.offset, std::string_view(change.data).substr(0, kept));
    }
    return bytes_of.emplace(number, std::move(result)).first->second;
  };
  FolderImage image;
  for (const auto& [path, folder] : model_->folders) {
    // Names replay from the durable state in order. A rename drops the old name and sets the new
    // one in a single step, so it lands as a whole or not at all.
    std::map<std::string, int> names = folder.durable;
    for (const NameChange& change : folder.pending) {
      if (!landed()) continue;
      if (!change.from.empty()) names.erase(change.from);
      if (change.inode < 0) {
        names.erase(change.name);
      } else {
        names[change.name] = change.inode;
      }
    }
    // Creates the entry even when no name is left, so that put_image() empties such a folder.
    std::map<std::string, std::string>& files = image[path];
    for (const auto& [name, inode] : names) files[name] = bytes(inode);
  }
  return image;
}

int PowerLossFileSystem::open(const std::string& folder, const std::string& name,
                              files::OpenHow how, int* handle) {
  auto tracked = model_->folders.find(folder);
  if (tracked == model_->folders.end()) return inner_.open(folder, name, how, handle);
  Folder& place = tracked->second;
  // Has to come before the inner open: afterwards a file just created looks like one that was
  // there, and kCreateEmpty would have discarded the old bytes.
  if (!place.live.count(name)) {
    files::FileKind kind = files::FileKind::kMissing;
    if (inner_.entry_kind(folder, name, &kind) == 0 && kind == files::FileKind::kFile) {
      model_->adopt(place, folder, name);
    }
  }
  const int status = inner_.open(folder, name, how, handle);
  if (status != 0) return status;
  auto known = place.live.find(name);
  int inode = 0;
  if (known != place.live.end()) {
    inode = known->second;
    if (how == files::OpenHow::kCreateEmpty) {
      model_->inodes[static_cast<size_t>(inode)].pending.push_back({false, 0, {}});
    }
  } else {
    // The new name is pending as well as the contents, so even a synced file can vanish until its
    // folder is synced.
    inode = model_->new_inode({});
    place.live[name] = inode;
    place.pending.push_back({name, inode, {}});
  }
  model_->handles[*handle] = inode;
  return 0;
}

int PowerLossFileSystem::write(int handle, uint64_t offset, std::string_view data) {
  const int status = inner_.write(handle, offset, data);
  // Only changes the inner file system reported as done are recorded; set_size, remove and rename
  // keep to this too.
  if (status != 0) return status;
  if (Inode* inode = model_->inode_of(handle)) {
    inode->pending.push_back({true, offset, std::string(data)});
  }
  return 0;
}

int PowerLossFileSystem::set_size(int handle, uint64_t size) {
  const int status = inner_.set_size(handle, size);
  if (status != 0) return status;
  if (Inode* inode = model_->inode_of(handle)) inode->pending.push_back({false, size, {}});
  return 0;
}

int PowerLossFileSystem::sync(int handle) {
  const int status = inner_.sync(handle);
  if (status != 0) return status;
  if (Inode* inode = model_->inode_of(handle)) {
    for (const Change& change : inode->pending) apply(inode->durable, change);
    inode->pending.clear();
  }
  return 0;
}

int PowerLossFileSystem::duplicate(int handle, int* copy) {
  const int status = inner_.duplicate(handle, copy);
  if (status == 0 && model_->handles.count(handle) != 0) {
    // Both handles share the inode, so a sync through either makes the writes of both durable.
    model_->handles[*copy] = model_->handles[handle];
  }
  return status;
}

int PowerLossFileSystem::close(int handle) {
  // Only the handle is forgotten. What was written and not synced stays pending, as closing makes
  // nothing durable.
  model_->handles.erase(handle);
  return inner_.close(handle);
}

int PowerLossFileSystem::remove(const std::string& folder, const std::string& name) {
  const int status = inner_.remove(folder, name);
  if (status != 0) return status;
  auto tracked = model_->folders.find(folder);
  // The inode stays, because open handles may still write to it and a power loss may bring the
  // name back.
  if (tracked != model_->folders.end() && tracked->second.live.erase(name) > 0) {
    tracked->second.pending.push_back({name, -1, {}});
  }
  return 0;
}

int PowerLossFileSystem::rename(const std::string& folder, const std::string& from,
                                const std::string& to) {
  const int status = inner_.rename(folder, from, to);
  if (status != 0) return status;
  auto tracked = model_->folders.find(folder);
  if (tracked == model_->folders.end()) return 0;
  Folder& place = tracked->second;
  auto moved = place.live.find(from);
  if (moved == place.live.end() || from == to) return 0;
  const int inode = moved->second;
  place.live.erase(moved);
  // A file already named `to` loses its live name here, but stays in `durable` until the folder is
  // synced, so a power loss can show the old file again.
  place.live[to] = inode;
  place.pending.push_back({to, inode, from});
  return 0;
}

int PowerLossFileSystem::sync_folder(const std::string& folder) {
  const int status = inner_.sync_folder(folder);
  if (status != 0) return status;
  auto tracked = model_->folders.find(folder);
  if (tracked != model_->folders.end()) {
    // Names only: a file renamed into place without a sync of its own gets its new name for good
    // while its contents may still be lost.
    tracked->second.durable = tracked->second.live;
    tracked->second.pending.clear();
  }
  return 0;
}

// Makes the regular files of each folder match the image, removing those it does not name before
// writing the rest. Subfolders are left alone.
void put_image(const FolderImage& image) {
  for (const auto& [path, files] : image) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      if (!files.count(name)) fs::remove(entry.path(), error);
    }
    for (const auto& [name, bytes] : files) write_bytes(path + "/" + name, bytes);
  }
}

}  // namespace testing_support
